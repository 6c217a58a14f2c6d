#pragma once

#include "platform/frontend.h"

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// The render quality a run starts with: --quality wins; else a "quality = NAME" line (NAME a preset or
// "auto") in <data dir>/settings.txt, the player's own override that outlives a run; else auto. A line
// that names no quality is reported with a "settings:" prefix and ignored.
void ChooseQuality(const std::optional<std::string>& option, const std::filesystem::path& dataFolder,
                   bg::FrontendOptions* view);

}  // namespace app
