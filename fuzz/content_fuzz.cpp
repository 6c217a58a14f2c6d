// Any bytes, read as JSON, go to the content loader as the scene document, with every component type
// of the game registered and the shipped templates, models, sprites, sounds and animations loaded. A
// document is loaded or refused with one line; it never crashes or hangs.

#include "app/game_content.h"
#include "app/register.h"
#include "platform/json_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

struct Shipped {
    app::GameContent game;
    std::map<std::string, bg::Json> templates;
};

Shipped& Load() {
    static std::unique_ptr<Shipped> shipped = [] {
        auto s = std::make_unique<Shipped>();
        app::RegisterGame();
        const char* dir = std::getenv("BLASTGRID_CONTENT");
        const std::filesystem::path content = dir ? dir : BLASTGRID_FUZZ_CONTENT;
        std::string error;
        if (!s->game.Load(content, &error)) {
            std::fprintf(stderr, "content_fuzz: the shipped content does not load: %s\n", error.c_str());
            std::abort();
        }
        for (const auto& entry : std::filesystem::directory_iterator(content / "templates")) {
            bg::Json j;
            const std::string name = entry.path().stem().string();
            if (!bg::ReadJsonFile(entry.path(), "templates/" + name + ".json", &j, &error)) std::abort();
            s->templates.emplace(name, std::move(j));
        }
        return s;
    }();
    return *shipped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Shipped& shipped = Load();
    const bg::Json scene = bg::Json::parse(data, data + size, nullptr, false);
    if (scene.is_discarded()) return 0;
    bg::Content content;
    std::string error;
    if (!content.LoadFromJson(scene, shipped.templates, &error) && error.empty()) __builtin_trap();
    if (error.find('\n') != std::string::npos) __builtin_trap();  // a refusal is one line
    return 0;
}
