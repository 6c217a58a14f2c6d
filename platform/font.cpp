/*
 * Bakes glyphs on demand into one shared distance-field atlas and reports their metrics in em
 * units. The first call that needs a face goes through Available, which loads both styles once.
 * Get then looks in the face's own cache; on a miss it renders the glyph with stb, asks Place for
 * room, copies the rows in and raises the revision. NextCodepoint turns UTF-8 text into the code
 * points that Get and Kerning take.
 */
#include "platform/font.h"

#include "platform/font_file.h"
#include "platform/log.h"

#include <stb/stb_truetype.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

namespace bg {

namespace {

// Glyphs are baked at this em size; the field scales to any size on screen.
constexpr float kBakeEm = 48;
constexpr int kPadding = 8;  // = kSpread * kBakeEm

// A font file's bytes, mapped rather than read: stb reads the tables and the outlines of the glyphs the
// game draws, a small part of each ~700 KB file, and only those pages come into memory (shared with the
// page cache). Read into memory where the file cannot be mapped.
class FontBytes {
public:
    explicit FontBytes(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            size_ = static_cast<size_t>(st.st_size);
            void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) mapped_ = static_cast<const unsigned char*>(p);
        }
        // A mapping outlives its descriptor, so the file can be closed whether or not mmap
        // succeeded.
        close(fd);
        if (mapped_) return;
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string bytes = s.str();
        read_.assign(bytes.begin(), bytes.end());
        // Replaces the size fstat gave before a failed mapping; 0 here is how Load learns that
        // nothing could be read.
        size_ = read_.size();
    }
    ~FontBytes() {
        if (mapped_) munmap(const_cast<unsigned char*>(mapped_), size_);
    }
    // A copy would unmap the same pages twice; faces share one instance through a shared_ptr
    // instead.
    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;
    const unsigned char* Data() const { return mapped_ ? mapped_ : read_.data(); }
    size_t Size() const { return size_; }

private:
    const unsigned char* mapped_ = nullptr;
    std::vector<unsigned char> read_;
    size_t size_ = 0;
};

}  // namespace

class FontFace {
public:
    bool Load(const std::string& path) {
        data_ = std::make_shared<const FontBytes>(path);
        if (data_->Size() == 0) return false;
        const int offset = stbtt_GetFontOffsetForIndex(data_->Data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info_, data_->Data(), offset)) return false;
        // Scale for an em of one pixel, so font units times emScale_ give em units: at 2048 units
        // per em, 1024 units become 0.5.
        emScale_ = stbtt_ScaleForMappingEmToPixels(&info_, 1.0f);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
        ascent_ = static_cast<float>(ascent) * emScale_;
        descent_ = static_cast<float>(descent) * emScale_;
        gap_ = static_cast<float>(gap) * emScale_;
        return true;
    }

    // Keeps raw pointers into data_'s bytes, so the two must be replaced and copied together.
    stbtt_fontinfo info_{};
    std::shared_ptr<const FontBytes> data_;  // shared by a face copied for a missing style
    float emScale_ = 1;
    float ascent_ = 0.9f, descent_ = -0.25f, gap_ = 0;
    // Keyed by the code point asked for. Entries are not erased, and the map does not move them
    // when it grows, so references returned by Get stay valid.
    std::unordered_map<uint32_t, Glyph> glyphs_;
};

Fonts::Fonts() = default;
Fonts::~Fonts() = default;

bool Fonts::Available() {
    if (tried_) return available_;
    // Set before loading, so a failure is remembered too and later calls neither search nor log
    // again.
    tried_ = true;
    const char* patterns[2] = {"DejaVu Sans:style=Book", "DejaVu Sans:bold"};
    for (int i = 0; i < 2; ++i) {
        const std::string file = FindFontFile(patterns[i]);
        auto face = std::make_unique<FontFace>();
        if (file.empty() || !face->Load(file)) {
            BG_LOG_ERROR("text", "cannot load a font for \"%s\" (is fonts-dejavu-core installed?)",
                         patterns[i]);
            continue;
        }
        faces_[i] = std::move(face);
    }
    // A missing style reads the other's bytes (its own glyph cache: they are baked apart).
    if (!faces_[0] && faces_[1]) faces_[0] = std::make_unique<FontFace>(*faces_[1]);
    if (!faces_[1] && faces_[0]) faces_[1] = std::make_unique<FontFace>(*faces_[0]);
    available_ = faces_[0] != nullptr;
    atlas_.assign(static_cast<size_t>(kAtlasWidth * kAtlasHeight), 0);
    // The atlas has just gone from empty to full size, so the revision changes here even before a
    // glyph is baked.
    ++revision_;
    return available_;
}

FontFace* Fonts::Face(bool bold) {
    if (!Available()) return nullptr;
    return faces_[bold ? 1 : 0].get();
}

// Packs left to right on shelves as high as their tallest glyph, with one free texel between
// neighbours. With shelfX_ 990 and w 40, 990 + 40 + 1 exceeds 1024, so a new shelf starts; if the
// old one was at 1 and 50 high, the new one is at 52. On false, x and y are not written.
bool Fonts::Place(int w, int h, int* x, int* y) {
    if (shelfX_ + w + 1 > kAtlasWidth) {
        shelfX_ = 1;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kAtlasHeight) return false;
    *x = shelfX_;
    *y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const Glyph& Fonts::Get(bool bold, uint32_t codepoint) {
    static const Glyph kEmpty;
    FontFace* face = Face(bold);
    if (!face) return kEmpty;
    auto it = face->glyphs_.find(codepoint);
    if (it != face->glyphs_.end()) return it->second;
    Glyph g;
    int index = stbtt_FindGlyphIndex(&face->info_, static_cast<int>(codepoint));
    // A character the font lacks is drawn as '?', but stays cached under its own code point.
    if (index == 0 && codepoint != ' ') index = stbtt_FindGlyphIndex(&face->info_, '?');
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info_, index, &advance, &lsb);
    g.advance = static_cast<float>(advance) * face->emScale_;
    const float scale = face->emScale_ * kBakeEm;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The outline lies at value 128 and each texel of distance changes it by 128 / 8 = 16, so the
    // field reaches 0 eight texels outside, just where the padding ends.
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&face->info_, scale, index, kPadding, 128, 128.0f / kPadding, &w, &h, &xoff, &yoff);
    int x = 0, y = 0;
    // A blank glyph such as the space has no bitmap: it keeps its advance and stays invisible.
    if (sdf && w > 0 && h > 0) {
        if (Place(w, h, &x, &y)) {
            // stb's rows run top-down; the atlas keeps a glyph's bottom row at its lowest v.
            for (int row = 0; row < h; ++row)
                std::copy_n(sdf + (h - 1 - row) * w, w,
                            &atlas_[static_cast<size_t>((y + row) * kAtlasWidth + x)]);
            g.visible = true;
            // stb measures yoff downwards from the baseline to the top row, so the signs flip:
            // yoff -40 with h 50 puts the bottom at -10/48 em and the top at 40/48.
            g.quadMin = Vec2(static_cast<float>(xoff), -static_cast<float>(yoff + h)) / kBakeEm;
            g.quadMax = Vec2(static_cast<float>(xoff + w), -static_cast<float>(yoff)) / kBakeEm;
            g.uv = {static_cast<float>(x) / kAtlasWidth, static_cast<float>(y) / kAtlasHeight,
                    static_cast<float>(x + w) / kAtlasWidth, static_cast<float>(y + h) / kAtlasHeight};
            ++revision_;
        } else if (!full_) {
            full_ = true;
            BG_LOG_WARN("text", "the glyph atlas is full; further characters are not drawn");
        }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    // Cached even when the atlas had no room, so the glyph is not rendered again on each call.
    return face->glyphs_.emplace(codepoint, g).first->second;
}

float Fonts::Kerning(bool bold, uint32_t a, uint32_t b) {
    FontFace* face = Face(bold);
    if (!face) return 0;
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&face->info_, static_cast<int>(a), static_cast<int>(b))) *
           face->emScale_;
}

float Fonts::Ascent(bool bold) {
    FontFace* f = Face(bold);
    return f ? f->ascent_ : 0.9f;
}
float Fonts::Descent(bool bold) {
    FontFace* f = Face(bold);
    return f ? f->descent_ : -0.25f;
}
float Fonts::LineGap(bool bold) {
    FontFace* f = Face(bold);
    return f ? f->gap_ : 0;
}

Fonts& GetFonts() {
    static Fonts fonts;
    return fonts;
}

// Needs *i < text.size(), as the lead byte is read unchecked. Each path advances *i by at least
// one, so a loop over the text ends. E2 82 AC starts with cp 2, becomes 130 after the second byte
// and 8364 (U+20AC) after the third.
uint32_t NextCodepoint(std::string_view text, size_t* i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(*i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++*i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // A continuation byte with no lead, or F8 and above, is skipped singly.
        ++*i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text consumes the rest as one U+FFFD.
    if (*i + static_cast<size_t>(extra) >= text.size()) {
        *i = text.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char n = byte(*i + static_cast<size_t>(k));
        // Stops at the offending byte without consuming it, so C3 41 reads as U+FFFD and then 'A'.
        if ((n & 0xC0) != 0x80) {
            *i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    *i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace bg
