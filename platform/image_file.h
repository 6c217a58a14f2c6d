#pragma once

// Reading back pictures the game wrote (screenshots), for tools and tests that judge a rendered frame.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bg {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
};

// False with *error set when the file is missing or not a picture.
bool ReadImage(const std::filesystem::path& path, Picture* out, std::string* error);

// The largest fraction of the picture's pixels that share one exact colour (alpha ignored), and that colour.
float LargestColourShare(const Picture& image, uint32_t* rgb = nullptr);

}  // namespace bg
