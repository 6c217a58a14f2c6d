#pragma once

#include <optional>
#include <string>

namespace app {

struct Options {
    bool help = false;
    bool headless = false;
    long frames = -1;  // -1: until the window closes (or forever, headless)
    std::optional<double> fixedDt;
    int width = 0, height = 0;  // 0: the mode's default
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    bool checkContent = false;
    std::optional<std::string> exportAudio;
    std::optional<std::string> inputFile;
    std::optional<std::string> recordFile;
    bool autoplay = false;
    bool printState = false;
    std::optional<std::string> dumpScene;
    std::optional<std::string> screenshot;
    bool stats = false;
    std::optional<std::string> quality;  // a preset name or "auto"
    bool debug = false;
    long saveEvery = 0;  // 0: never; the crash-safety harness saves in a loop through this
    std::string logLevel = "info";
};

// Parses argv; on a bad option returns nullopt with a one-line message in *error.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);
const char* Usage();

}  // namespace app
