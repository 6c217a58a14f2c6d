// Font files in the browser: there is no fontconfig, so the page preloads the two faces the game asks for
// at their Debian paths (cmake/web.cmake), and the patterns map onto them here.

#include "platform/font_file.h"

#include <string_view>

namespace bg {

std::string FindFontFile(const char* pattern) {
    const std::string_view p(pattern ? pattern : "");
    const bool bold = p.find("bold") != std::string_view::npos || p.find("Bold") != std::string_view::npos;
    return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace bg
