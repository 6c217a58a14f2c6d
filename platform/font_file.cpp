// Font files on the desktop: whatever fontconfig matches for the pattern.

#include "platform/font_file.h"

#include <fontconfig/fontconfig.h>

namespace bg {

// Fontconfig returns its closest match, which may be another family when the one asked for is not
// installed. Both substitutions must come before the match, as they complete the pattern it
// compares.
std::string FindFontFile(const char* pattern) {
    std::string file;
    if (!FcInit()) return file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return file;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* path = nullptr;
        // The string belongs to match, so it is copied before match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return file;
}

}  // namespace bg
