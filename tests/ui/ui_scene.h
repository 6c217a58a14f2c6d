/*
 * Gives UI tests a world that starts the same each time and moves only when told to. SetUp resets
 * the global variables, clock, input and haptics, Build then makes a new scene, and Frame advances
 * input, UI and scene together by 1/60 s. Press and Frames are built on Frame, and tests read the
 * outcome from the objects, the sound recorder and the haptics counter. The object pointers are
 * usable from Build until TearDown.
 */
#pragma once

// The shipped HUD and settings panel templates placed under a canvas beside a joystick, as the game's
// scene holds them, with a sound sink that records what was asked to play. Buttons are pressed through
// the UI input pass at their on-screen centres, so the templates' wiring is exercised too.

#include "actors/shipped_content.h"
#include "core/function.h"
#include "core/variable.h"
#include "flow/virtual_input.h"
#include "platform/haptics.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ui/hud.h"
#include "ui/settings_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

// Being both a component and a sound sink lets it sit on the object that Variable::AudioManager
// points to and receive the game's sound calls there.
class SoundRecorder : public bg::Component, public SoundSink {
public:
    static constexpr const char* kTypeName = "SoundRecorder";
    // The name is copied into a string because a view may not outlive the call. The two numbers
    // are dropped, so tests can check which sound played but not how.
    void SoundPlay(std::string_view name, float, float) override { played.emplace_back(name); }
    void SoundStop(std::string_view) override {}
    long Count(std::string_view name) const { return std::count(played.begin(), played.end(), name); }
    std::vector<std::string> played;
};

class UiSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest skips the test body after a fatal failure in SetUp, so Build never asks for
        // templates from content that failed to load.
        ASSERT_TRUE(Shipped().loaded) << Shipped().error;
        Variable::ResetToStartValues();
        // Switched on after the reset, so tests start from four known values whatever the reset
        // gives them.
        Variable::Sound = Variable::Music = Variable::Vibration = Variable::TargetVisibility = true;
        Variable::GameStateIndex = Variable::GameState::Play;
        // Clock and input are global and would otherwise carry time and pointer state over from
        // the test before.
        bg::GameTime() = bg::Time{};
        bg::GameInput() = bg::Input{};
        // Must follow the line that replaces the input, which would overwrite the size.
        bg::GameInput().screenSize = {720, 1280};
        bg::SetCurrentHaptics(&haptics);
    }
    void TearDown() override {
        // The global pointers are cleared before the scene goes, so nothing that runs during its
        // destruction can reach the recorder or haptics through them.
        Variable::AudioManager = nullptr;
        bg::SetCurrentHaptics(nullptr);
        scene.reset();
    }

    // Builds the scene; the first frame runs the start steps.
    void Build(Variable::GameType type = Variable::GameType::Dungeon) {
        Variable::GameTypeIndex = type;
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        bg::Object* audio = scene->CreateObject("AudioManager");
        sounds = audio->Add<SoundRecorder>();
        // Set before the templates are instantiated, so a sound played while they are being
        // created is recorded too.
        Variable::AudioManager = audio;
        bg::Object* canvas = scene->CreateObject("Canvas");
        canvas->Add<bg::UiCanvas>();
        analog = scene->CreateObject("Analog", canvas);
        analog->SetActive(false);  // wired before its activation runs
        auto* rest = analog->Add<bg::UiRect>();
        rest->anchorMin = rest->anchorMax = {0.5f, 0};
        rest->anchoredPosition = {0, 260};
        joystick = analog->Add<ScrVirtualInput>();
        joystick->Analog = analog;
        joystick->BackgroundTransform = scene->CreateObject("Base", analog)->Add<bg::UiRect>();
        joystick->ForegroundTransform = scene->CreateObject("Knob", analog)->Add<bg::UiRect>();
        analog->SetActive(true);
        const bg::Content& content = Shipped().game.content;
        hudObject = scene->Instantiate(*content.Template("Hud"), canvas);
        panelObject = scene->Instantiate(*content.Template("SettingsPanel"), canvas);
        panelObject->SetActive(false);  // as the scene places it
        hud = hudObject->Get<ScrHUD>();
        panel = panelObject->Get<ScrSettingsPanel>();
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(panel, nullptr);
        Frame();
    }

    void Frame(std::initializer_list<bg::InputEvent> events = {}) {
        bg::Input& in = bg::GameInput();
        in.BeginFrame();
        for (const auto& e : events)
            in.Apply(e);
        // UI input goes before the scene step, so what a button handler changes is seen by
        // components in the same frame.
        bg::ProcessUiInput(*scene, in);
        scene->RunFrame(1.0 / 60.0);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Presses and releases the button at this path below the HUD or panel, over two frames.
    void Press(bg::Object* root, std::string_view path) {
        bg::Object* button = root->FindChild(path);
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->ActiveInHierarchy()) << path << " is hidden";
        const bg::UiFrame f = button->Get<bg::UiRect>()->Frame();
        // The middle of the button's rectangle, mapped to the screen: corners (0, 0) and (200,
        // 100) give (100, 50) before the mapping.
        const bg::Vec2 centre = f.ToScreen((f.rectMin + f.rectMax) * 0.5f);
        // Down and up fall in separate frames, so one Press moves the game on by two frames; tests
        // that count frames must allow for that.
        Frame({{0, bg::InputEvent::Kind::Down, centre, ""}});
        Frame({{0, bg::InputEvent::Kind::Up, centre, ""}});
    }
    bg::Object* Child(bg::Object* root, std::string_view path) const {
        bg::Object* o = root->FindChild(path);
        // An ASSERT cannot be used in a function that returns a value, so a missing child is
        // recorded as a failure and null is returned.
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    std::string Text(bg::Object* root, std::string_view path) const {
        bg::Object* o = Child(root, path);
        return o && o->Get<bg::UiText>() ? o->Get<bg::UiText>()->text : "<none>";
    }

    // Owns the objects behind the raw pointers below, which dangle once TearDown resets it.
    std::unique_ptr<bg::Scene> scene;
    // GoogleTest makes a new fixture for each test, so the rumble count starts afresh.
    bg::NullHaptics haptics;
    SoundRecorder* sounds = nullptr;
    bg::Object* analog = nullptr;
    ScrVirtualInput* joystick = nullptr;
    bg::Object* hudObject = nullptr;
    bg::Object* panelObject = nullptr;
    ScrHUD* hud = nullptr;
    ScrSettingsPanel* panel = nullptr;
};

}  // namespace uitest
