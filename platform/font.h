#pragma once

// Text for the UI and the overlay: DejaVu Sans (regular and bold, found with fontconfig) drawn from
// signed-distance glyphs, baked on first use into one shared single-channel atlas so that any size,
// outline and shadow come from the same texture.

#include "platform/math.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace bg {

struct Glyph {
    // In em units (multiply by the font size in pixels): pen advance, and the quad's corners relative to
    // the pen on the baseline, y up.
    float advance = 0;
    Vec2 quadMin{0, 0};
    Vec2 quadMax{0, 0};
    Vec4 uv{0, 0, 0, 0};  // u0, v0 (bottom), u1, v1 (top)
    bool visible = false;
};

class FontFace;

class Fonts {
public:
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kAtlasHeight = 1024;
    // How far the distance field reaches beyond a glyph's edge, in em: the widest outline.
    static constexpr float kSpread = 8.0f / 48.0f;

    // False (after one "text: ..." line on stderr) when no font file could be loaded; text then draws
    // nothing.
    bool Available();
    const Glyph& Get(bool bold, uint32_t codepoint);
    float Kerning(bool bold, uint32_t a, uint32_t b);
    // In em units.
    float Ascent(bool bold);
    float Descent(bool bold);  // negative
    float LineGap(bool bold);

    // The atlas, one byte per texel, first row at v = 0; the revision changes whenever a glyph is added.
    const std::vector<uint8_t>& Atlas() const { return atlas_; }
    int Revision() const { return revision_; }

    Fonts();
    ~Fonts();

private:
    FontFace* Face(bool bold);
    bool Place(int w, int h, int* x, int* y);

    std::unique_ptr<FontFace> faces_[2];
    bool tried_ = false;
    bool available_ = false;
    std::vector<uint8_t> atlas_;
    int revision_ = 0;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    bool full_ = false;
};

Fonts& GetFonts();

// Decodes one UTF-8 code point at text[*i] and advances *i; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t* i);

}  // namespace bg
