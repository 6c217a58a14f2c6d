#pragma once

#include <string>

namespace bg {

// The font file for a fontconfig-style pattern ("DejaVu Sans:bold"); empty when there is none.
std::string FindFontFile(const char* pattern);

}  // namespace bg
