#pragma once

// --record: every input event the run applies (window, timeline or bot) written as an --input timeline,
// with the frame step and the save it started from in a header comment, so the run replays with
// `--input FILE --fixed-dt S`.

#include "platform/input.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace app {

class InputRecorder {
public:
    // False (with *error set) when the file cannot be written.
    bool Open(const std::string& path, double frameStep, const std::filesystem::path& saveFile, std::string* error);
    void Add(int64_t frame, const bg::InputEvent& e);
    // False when a write failed on the way.
    bool Close();

private:
    std::ofstream out_;
};

// "Save.dat at <path>: <n> bytes, FNV-1a <hex>" or "no Save.dat at <path> (a fresh start)".
std::string DescribeSave(const std::filesystem::path& saveFile);

}  // namespace app
