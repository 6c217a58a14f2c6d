/*
 * Settles the picture quality before a frontend is created: the command line comes first, then the
 * settings file in the data folder, then "auto". The result goes into the view options as either a
 * fixed preset or the adaptive mode.
 */
#include "app/quality_setting.h"

#include "platform/log.h"

#include <fstream>

namespace app {

namespace {

// Dropping "\r" lets a file with Windows line ends match too.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::optional<std::string> SettingsLine(const std::filesystem::path& dataFolder) {
    const std::filesystem::path file = dataFolder / "settings.txt";
    std::ifstream in(file);
    std::optional<std::string> found;
    // A missing file yields no lines and so nullopt. The last valid quality line wins; a bad one
    // only warns and keeps the earlier find.
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos || Trim(line.substr(0, eq)) != "quality") continue;
        const std::string value = Trim(line.substr(eq + 1));
        if (value == "auto" || bg::ParseQualityPreset(value))
            found = value;
        else
            BG_LOG_WARN("settings", "%s: quality \"%s\" is not full, software, low or auto; ignored",
                        file.c_str(), value.c_str());
    }
    return found;
}

}  // namespace

void ChooseQuality(const std::optional<std::string>& option, const std::filesystem::path& dataFolder,
                   bg::FrontendOptions* view) {
    const std::string choice = option ? *option : SettingsLine(dataFolder).value_or("auto");
    view->preset = bg::ParseQualityPreset(choice);
    // No preset, as with "auto", means adaptive.
    view->adaptiveQuality = !view->preset;
}

}  // namespace app
