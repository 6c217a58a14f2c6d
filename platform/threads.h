#pragma once

namespace bg {

// False where the platform runs everything on one thread (the browser build has no threads): work the
// engine would hand to a worker then runs where it is first needed.
bool CanStartThreads();

}  // namespace bg
