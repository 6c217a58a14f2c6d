/*
 * Loads a picture through stb_image and measures how much of it is one single colour.
 */
#include "platform/image_file.h"

#include <stb/stb_image.h>

#include <unordered_map>

namespace bg {

bool ReadImage(const std::filesystem::path& path, Picture* out, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the buffer is w * h * 4
    // bytes; channels receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        *error = "image: " + path.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
        return false;
    }
    out->width = w;
    out->height = h;
    out->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

float LargestColourShare(const Picture& image, uint32_t* rgb) {
    const size_t n = image.rgba.size() / 4;
    // An empty picture returns 0 and leaves *rgb untouched.
    if (n == 0) return 0;
    std::unordered_map<uint32_t, size_t> counts;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        // Packed as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
        ++counts[(uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]];
    }
    std::pair<uint32_t, size_t> best{0, 0};
    // On a tie the map's unspecified order picks the colour, but the share is the same.
    for (const auto& c : counts)
        if (c.second > best.second) best = c;
    if (rgb) *rgb = best.first;
    return static_cast<float>(best.second) / static_cast<float>(n);
}

}  // namespace bg
