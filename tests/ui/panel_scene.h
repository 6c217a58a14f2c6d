#pragma once

// The shipped shop, home upgrade panel and home placed in a scene as the game holds them, with a sound
// recorder and a save folder of the test's own. Panels open as the controller opens them (their object
// activated with the game state set) and buttons are pressed through the UI input pass at their centres.

#include "core/game.h"
#include "ui_scene.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace uitest {

class PanelSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Shipped().loaded) << Shipped().error;
        Variable::ResetToStartValues();
        folder = std::filesystem::temp_directory_path() /
                 ("bg_panels_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Game::SetDataFolder(folder);
        Game::Initialise();
        Variable::Sound = true;
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::GameTypeIndex = Variable::GameType::World;
        bg::GameTime() = bg::Time{};
        bg::GameInput() = bg::Input{};
        bg::GameInput().screenSize = {720, 1280};
    }
    void TearDown() override {
        Variable::AudioManager = nullptr;
        scene.reset();
        std::filesystem::remove_all(folder);
    }

    // The save file holds the values set so far, as after the game's first load.
    void Build() {
        ASSERT_TRUE(Game::Save());
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        bg::Object* audio = scene->CreateObject("AudioManager");
        sounds = audio->Add<SoundRecorder>();
        Variable::AudioManager = audio;
        const bg::Content& content = Shipped().game.content;
        home = scene->Instantiate(*content.Template("Hub")->FindChild("Home"));
        bg::Object* canvas = scene->CreateObject("Canvas");
        canvas->Add<bg::UiCanvas>();
        for (const char* name : {"ShopMenu", "HomeUpgrade"}) {
            bg::Object* panel = scene->Instantiate(*content.Template(name), canvas);
            panel->SetActive(false);  // as the scene places it
            (std::string(name) == "ShopMenu" ? shop : upgrade) = panel;
        }
        Frame();
    }
    void Open(bg::Object* panel, Variable::GameState state) {
        Variable::GameStateIndex = state;
        panel->SetActive(true);
    }
    void Frame(std::initializer_list<bg::InputEvent> events = {}) {
        bg::Input& in = bg::GameInput();
        in.BeginFrame();
        for (const auto& e : events) in.Apply(e);
        bg::ProcessUiInput(*scene, in);
        // The controller's frame step, which the panels read.
        Variable::DeltaTime = 1;
        scene->RunFrame(1.0 / 60.0);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bg::Vec2 Centre(bg::Object* root, std::string_view path) {
        bg::Object* o = root->FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return {0, 0};
        const bg::UiFrame f = o->Get<bg::UiRect>()->Frame();
        return f.ToScreen((f.rectMin + f.rectMax) * 0.5f);
    }
    void Press(bg::Object* root, std::string_view path) {
        const bg::Vec2 at = Centre(root, path);
        Frame({{0, bg::InputEvent::Kind::Down, at, ""}});
        Frame({{0, bg::InputEvent::Kind::Up, at, ""}});
    }
    bool Shown(bg::Object* root, std::string_view path) {
        bg::Object* o = root->FindChild(path);
        return o && o->ActiveInHierarchy();
    }
    std::string Text(bg::Object* root, std::string_view path) {
        bg::Object* o = root->FindChild(path);
        return o && o->Get<bg::UiText>() ? o->Get<bg::UiText>()->text : "<none>";
    }
    // What the save file holds now.
    static SaveData Saved() {
        std::ifstream in(Game::SavePath(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        const auto d = Game::Decode(bytes, &error);
        EXPECT_TRUE(d.has_value()) << error;
        return d.value_or(SaveData{});
    }

    std::filesystem::path folder;
    std::unique_ptr<bg::Scene> scene;
    SoundRecorder* sounds = nullptr;
    bg::Object* home = nullptr;
    bg::Object* shop = nullptr;
    bg::Object* upgrade = nullptr;
};

}  // namespace uitest
