// Numbers in the shipped content that passed the check and then overflowed, ran out of memory or hung
// a stage; each is now stopped by the declared range of its field, with the usual one-line message.

#include "app/game_content.h"
#include "app/game_run.h"
#include "app/register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using bg::Json;

// The first component of `type` anywhere under j.
Json* FindComponent(Json& j, const std::string& type) {
    // Depth first, and an object is tested before its children. The pointer leads into j itself,
    // so the caller edits the document in place; it is null when no object has the type.
    if (j.is_object() && j.contains("type") && j["type"] == type) return &j;
    if (j.is_object() || j.is_array()) {
        for (auto& child : j)
            if (Json* found = FindComponent(child, type)) return found;
    }
    return nullptr;
}

Json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// The loaded content and the patched copy are shared by the whole suite, so a test that changes a
// file must put it back before it ends.
class ContentRangesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app::RegisterGame();
        // The sounds, models and animations the templates name become the current libraries.
        shipped = new app::GameContent();
        std::string error;
        ASSERT_TRUE(shipped->Load(BLASTGRID_CONTENT_DIR, &error)) << error;
        // Tests write to this copy and never to the shipped folder.
        dir = fs::temp_directory_path() / ("bg_ranges_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(BLASTGRID_CONTENT_DIR, dir, fs::copy_options::recursive);
    }
    static void TearDownTestSuite() {
        fs::remove_all(dir);
        delete shipped;
        shipped = nullptr;
    }
    // Loads the copy with one file patched; returns the loader's message ("" when it loads).
    static std::string LoadPatched(const std::string& file, const std::function<void(Json&)>& patch) {
        // The patch is made on a second JSON value so the original can be written back after the
        // load. Each ofstream is a temporary that closes at the end of its statement, so the
        // loader sees a complete file. What comes back is the same JSON, though its spacing may
        // differ from the shipped file.
        const fs::path path = dir / file;
        const Json original = ReadJson(path);
        Json patched = original;
        patch(patched);
        std::ofstream(path) << patched.dump(1);
        bg::Content content;
        std::string error;
        content.Load(dir, &error);
        std::ofstream(path) << original.dump(1);
        return error;
    }
    // A pointer, so that the content is created and deleted with the suite and not with the
    // program's static objects.
    static inline app::GameContent* shipped = nullptr;
    static inline fs::path dir;
};

TEST_F(ContentRangesTest, NumbersOutsideTheirRangeStopTheLoad) {
    struct Case {
        std::string file, type;
        Json fields;
        std::string message;
    };
    // Fields not named in a case keep their shipped values. MinSize 9 with MaxSize 8 has both
    // numbers inside 3 to 15, so that case gets past the single ranges and reaches the rule that
    // compares the two. Where both are 1000, the message names MinSize.
    const Case cases[] = {
        {"scene.json", "ScrDungeon", {{"MaxSize", 2147483647}},
         "scene.json: Dungeon: ScrDungeon.MaxSize: 2147483647 is out of range (3 to 15)"},
        {"scene.json", "ScrDungeon", {{"MaxSize", 100000}},
         "scene.json: Dungeon: ScrDungeon.MaxSize: 100000 is out of range (3 to 15)"},
        {"scene.json", "ScrDungeon", {{"MinSize", 1000}, {"MaxSize", 1000}},
         "scene.json: Dungeon: ScrDungeon.MinSize: 1000 is out of range (3 to 15)"},
        {"scene.json", "ScrDungeon", {{"MinSize", 2}}, "scene.json: Dungeon: ScrDungeon.MinSize: 2 is out of range (3 to 15)"},
        {"scene.json", "ScrDungeon", {{"MinSize", 9}, {"MaxSize", 8}},
         "scene.json: Dungeon: ScrDungeon: MaxSize must not be below MinSize"},
        {"scene.json", "ScrDungeon", {{"WallCoverage", 1.5}},
         "scene.json: Dungeon: ScrDungeon.WallCoverage: 1.5 is out of range (0.0 to 1.0)"},
        {"scene.json", "Camera", {{"FieldOfView", 0}},
         "scene.json: ViewManager/Camera: Camera.FieldOfView: 0.0 is out of range (1.0 to 179.0)"},
        {"templates/Explosion.json", "ParticleEmitter", {{"MaxParticles", 1000000}},
         "templates/Explosion.json: Explosion/Origin: ParticleEmitter.MaxParticles: 1000000 is out of range (0 to "
         "4096)"},
        {"templates/ScreenTransition.json", "ScrScreenTransition", {{"Speed", 0}},
         "templates/ScreenTransition.json: ScreenTransition: ScrScreenTransition.Speed: 0.0 is not above 0.0"},
        {"templates/Bomb.json", "ScrBomb", {{"DetonationTimer", -1}},
         "templates/Bomb.json: Bomb: ScrBomb.DetonationTimer: -1.0 is below 0.0"},
    };
    for (const Case& c : cases) {
        const std::string message = LoadPatched(c.file, [&](Json& j) {
            Json* component = FindComponent(j, c.type);
            // ASSERT leaves only this lambda. If the type is missing, the load goes on with
            // unpatched content, and its message then fails the comparison below as well.
            ASSERT_NE(component, nullptr) << c.type;
            for (auto it = c.fields.begin(); it != c.fields.end(); ++it) (*component)[it.key()] = it.value();
        });
        EXPECT_EQ(message, c.message) << c.fields.dump();
    }
    // With no change the copy must load without a message. This shows that rewriting the file is
    // not itself a fault, and that the cases above left scene.json as they found it.
    EXPECT_EQ(LoadPatched("scene.json", [](Json&) {}), "");
}

TEST_F(ContentRangesTest, ASceneWithoutTheGameControllerRootIsAFault) {
    const fs::path path = dir / "scene.json";
    const Json original = ReadJson(path);
    Json patched = original;
    auto& roots = patched["roots"];
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if ((*it)["name"] == "GameController") {
            // Erasing invalidates the iterator, so the loop has to stop here.
            roots.erase(it);
            break;
        }
    }
    std::ofstream(path) << patched.dump(1);
    const game_run::Result r = game_run::Run("--check-content --content " + dir.string());
    // Restored before the checks, as the other test loads from the same folder.
    std::ofstream(path) << original.dump(1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "content: scene.json: no active root carries the ScrGameController\n");
}

}  // namespace
