#pragma once

#include "app/options.h"

namespace app {

// Runs the game with parsed options; returns the process exit status.
int Run(const Options& options);

}  // namespace app
