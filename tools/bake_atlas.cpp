// Draws the sprite atlas once, at build time, into the file the game reads back at start:
//   bake_atlas <content>/sprites <output folder>
// A first start in a fresh data folder then reads it instead of drawing every sprite.

#include "platform/sprite.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bake_atlas SPRITES_DIR OUTPUT_DIR\n");
        return 2;
    }
    bg::SpriteLibrary sprites;
    std::string error;
    if (!sprites.LoadDir(argv[1], &error)) {
        std::fprintf(stderr, "atlas: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // Drawn anew every time, so the file is always newer than the sprites it was made from.
    std::filesystem::remove(out / bg::SpriteLibrary::kAtlasFile, ec);
    sprites.SetCacheFolder(out);
    const bg::Image& atlas = sprites.Atlas();
    if (!std::filesystem::exists(out / bg::SpriteLibrary::kAtlasFile)) {
        std::fprintf(stderr, "atlas: cannot write %s\n", (out / bg::SpriteLibrary::kAtlasFile).c_str());
        return 1;
    }
    std::printf("atlas: %d x %d texels, %zu sprites\n", atlas.width, atlas.height, sprites.All().size());
    return 0;
}
