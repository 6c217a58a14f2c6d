/*
 * Covers the animation library and the animator: sampling, looping, cross-fades, events, and the
 * messages for faulty content. Two inline documents, a walk clip and a set that borrows it, feed
 * both the animator tests and the content loading tests. The animator tests step time by hand with
 * Advance, except for one that runs scene frames to fix the order of reading and advancing.
 * Animators find their set by name through a library installed as the current one, which each test
 * has to remove again before the library is destroyed.
 */
#include "platform/animation.h"
#include "platform/content.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using bg::Json;
using bg::Object;
using bg::Vec3;

// Declares the operations that animation events call and counts the calls.
struct Performer : bg::Component {
    static constexpr const char* kTypeName = "Performer";
    int Steps = 0;
    int Bombs = 0;
    void FootStepSound() { ++Steps; }
    void PlantBomb() { ++Bombs; }
    // Changes the state from inside an event, while the animator is still working through the step
    // that fired it.
    void SwitchToIdle() { Get<bg::Animator>()->Play("Idle"); }
    static void Describe(bg::FieldList<Performer>& f) {
        f.Add("Steps", &Performer::Steps);
        f.Operation("FootStepSound", &Performer::FootStepSound);
        f.Operation("PlantBomb", &Performer::PlantBomb);
        f.Operation("SwitchToIdle", &Performer::SwitchToIdle);
    }
};

// What the frame step sees of an animator.
struct Watcher : bg::Component {
    static constexpr const char* kTypeName = "Watcher";
    std::vector<float> seen;
    // Runs in the frame step, ahead of the late frame in which the animator advances, so it
    // records the time left by the frame before.
    void OnFrame() override { seen.push_back(Get<bg::Animator>()->NormalisedTime()); }
};

// A walk (a clip file that any set may name) and a set with clips of its own.
std::map<std::string, Json> Documents() {
    std::map<std::string, Json> docs;
    // The events are listed out of time order on purpose: firing must follow their times, while
    // error messages must still give their place in the file.
    docs["Walk"] = Json::parse(R"({
        "length": 1, "loop": true,
        "tracks": [
            { "path": "Body/ArmLeft", "property": "localEulerAngles",
              "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.5, "value": [40, 0, 0] },
                        { "time": 1, "value": [0, 0, 0] } ] },
            { "path": "Body", "property": "localPosition", "interpolation": "smooth",
              "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [0, 1, 0] } ] } ],
        "events": [ { "time": 0.75, "call": "FootStepSound" }, { "time": 0.25, "call": "FootStepSound" } ]
    })");
    // Key times are in seconds but event times are fractions of the clip, so the event at 0.5 in
    // the half-second bomb clip fires after 0.25 seconds. States may be a plain clip name or an
    // object, and Move takes its clip from the other document.
    docs["Hero"] = Json::parse(R"({
        "clips": {
            "bomb": { "length": 0.5,
                      "tracks": [ { "path": "Body", "property": "localScale",
                                    "keys": [ { "time": 0, "value": [1, 1, 1] },
                                              { "time": 0.5, "value": [2, 2, 2] } ] } ],
                      "events": [ { "time": 0.5, "call": "PlantBomb" } ] },
            "idle": { "length": 2, "loop": true,
                      "tracks": [ { "path": "Body/ArmLeft", "property": "localEulerAngles",
                                    "keys": [ { "time": 0, "value": [10, 0, 0] } ] } ] },
            "switch": { "length": 1,
                        "events": [ { "time": 0.25, "call": "SwitchToIdle" },
                                    { "time": 0.5, "call": "FootStepSound" } ] }
        },
        "states": { "Idle": "idle", "Move": { "clip": "Walk", "speed": 1 }, "Bomb": { "clip": "bomb" },
                    "Switch": "switch" },
        "default": "Idle"
    })");
    return docs;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        bg::ComponentRegistry::Register<Performer>();
        bg::ComponentRegistry::Register<bg::Animator>();
        bg::GameTime() = bg::Time{};
        std::string error;
        ASSERT_TRUE(library.Load(Documents(), &error)) << error;
        // The current library is a plain pointer to this member, so TearDown has to clear it
        // before the fixture is destroyed.
        bg::SetCurrentAnimationLibrary(&library);
        scene.MakeCurrent();
        hero = scene.CreateObject("Hero");
        body = scene.CreateObject("Body", hero);
        arm = scene.CreateObject("ArmLeft", body);
        performer = hero->Add<Performer>();
        animator = hero->Add<bg::Animator>();
        // Only the name is given; the animator has to find the set in the current library.
        animator->Controller.name = "Hero";
    }
    void TearDown() override { bg::SetCurrentAnimationLibrary(nullptr); }

    float ArmX() const { return arm->GetTransform().localEulerAngles.x; }
    float BodyY() const { return body->GetTransform().localPosition.y; }

    bg::AnimationLibrary library;
    bg::Scene scene;
    Object* hero = nullptr;
    Object* body = nullptr;
    Object* arm = nullptr;
    Performer* performer = nullptr;
    bg::Animator* animator = nullptr;
};

TEST_F(AnimationTest, SamplesKeysLinearAndSmoothAndWrapsLoops) {
    struct Case {
        const char* state;
        float seconds;
        float normalised, armX, bodyY, bodyScale;
    };
    // Normalised time counts whole loops and is not wrapped, so 2.5 is the middle of the third
    // pass. At a quarter of the walk the arm is half way to 40, while the smooth body track gives
    // 3 * 0.0625 - 2 * 0.015625 = 0.15625. The Bomb rows follow Idle, yet expect the arm at 0:
    // what a state does not animate goes back to rest.
    const Case cases[] = {
        {"Move", 0, 0, 0, 0, 1},
        {"Move", 0.25f, 0.25f, 20, 0.15625f, 1},  // smooth: 3u^2 - 2u^3
        {"Move", 0.5f, 0.5f, 40, 0.5f, 1},
        {"Move", 0.75f, 0.75f, 20, 0.84375f, 1},
        {"Move", 1.25f, 1.25f, 20, 0.15625f, 1},  // second loop
        {"Move", 2.5f, 2.5f, 40, 0.5f, 1},
        {"Idle", 3.0f, 1.5f, 10, 0, 1},  // a single key holds; what idle leaves alone rests
        {"Bomb", 0.25f, 0.5f, 0, 0, 1.5f},
        {"Bomb", 0.75f, 1.5f, 0, 0, 2},  // no loop: time runs on, the last frame holds
    };
    for (const Case& c : cases) {
        // Play starts the state from the beginning even when it is already playing, so consecutive
        // Move rows do not add up.
        animator->Play(c.state);
        animator->Advance(c.seconds);
        const std::string what = std::string(c.state) + " after " + std::to_string(c.seconds) + " s";
        EXPECT_EQ(animator->CurrentState(), c.state) << what;
        EXPECT_NEAR(animator->NormalisedTime(), c.normalised, 1e-5f) << what;
        EXPECT_NEAR(ArmX(), c.armX, 1e-4f) << what;
        EXPECT_NEAR(BodyY(), c.bodyY, 1e-5f) << what;
        EXPECT_NEAR(body->GetTransform().localScale.x, c.bodyScale, 1e-5f) << what;
    }
}

TEST_F(AnimationTest, PlayFromANormalisedTime) {
    animator->Play("Move", 0.5f);
    // A step of zero still applies the pose, which makes the starting point visible without moving
    // time.
    animator->Advance(0);
    EXPECT_NEAR(ArmX(), 40, 1e-4f);
    EXPECT_EQ(performer->Steps, 0) << "an event before the starting time does not fire";
    // From 0.5 to 0.8 the walk passes only the footstep at 0.75.
    animator->Advance(0.3f);
    EXPECT_EQ(performer->Steps, 1);
}

TEST_F(AnimationTest, CrossFadeBlendsFromTheShownPose) {
    animator->Play("Move");
    animator->Advance(0.5f);  // arm 40, body 0.5
    // Over a quarter of idle's 2 s: half way after 0.25 s.
    animator->CrossFade("Idle", 0.25f);
    // The new state is the current one from the moment the fade begins, with its own time at zero.
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_EQ(animator->NormalisedTime(), 0.0f);
    animator->Advance(0.25f);
    EXPECT_TRUE(animator->IsFading());
    // Half way between the arm's 40 and idle's 10 is 25. Idle has no body track, so the body goes
    // from 0.5 towards its rest value of 0.
    EXPECT_NEAR(ArmX(), 25, 1e-4f);
    EXPECT_NEAR(BodyY(), 0.25f, 1e-5f) << "towards the rest value";
    // Half a second has now passed, the whole length of the fade, and only idle's pose remains.
    animator->Advance(0.25f);
    EXPECT_FALSE(animator->IsFading());
    EXPECT_NEAR(ArmX(), 10, 1e-4f);
    EXPECT_NEAR(BodyY(), 0, 1e-5f);

    // Cross-fading to what already plays changes nothing; to another state with no duration cuts.
    animator->CrossFade("Idle", 0.5f);
    EXPECT_FALSE(animator->IsFading());
    // 0.5 of idle's 2 seconds have been played, and the repeated request must not restart them.
    EXPECT_NEAR(animator->NormalisedTime(), 0.25f, 1e-5f);
    animator->CrossFade("Move", 0);
    animator->Advance(0.5f);
    EXPECT_NEAR(ArmX(), 40, 1e-4f);
}

// Footsteps at 0.25 and 0.75 of each loop: after any run of advances up to time t, exactly the events
// before t have fired, however long the steps.
TEST_F(AnimationTest, EventsFireOncePerPassWhateverTheStep) {
    // Steps of 0.25 and 0.5 land exactly on event times, and 1.6 passes more than a whole loop at
    // once.
    const float steps[] = {0.1f, 0.25f, 0.3f, 0.5f, 0.9f, 1.0f, 1.6f};
    for (float step : steps) {
        performer->Steps = 0;
        animator->Play("Move");
        float t = 0;
        for (int i = 0; i < 8; ++i) {
            animator->Advance(step);
            t += step;
            int expected = 0;
            // An event exactly at t is not due yet; it fires with the next step. After one step of
            // 1.6 the events at 0.25, 0.75 and 1.25 give 3. The small margin keeps rounding in t
            // from counting an event that is only just reached.
            for (float at = 0.25f; at < t - 1e-6f; at += 0.5f)
                ++expected;
            EXPECT_EQ(performer->Steps, expected) << "step " << step << ", at " << t;
        }
    }
}

TEST_F(AnimationTest, EventsCallOperationsOnEveryComponentThatDeclaresThem) {
    // Both performers declare the operation, and one event has to reach each of them.
    Performer* second = hero->Add<Performer>();
    animator->Play("Bomb");
    // The event lies at 0.25 seconds: the first step stops short of it, and the second carries the
    // time to 0.3.
    animator->Advance(0.2f);
    EXPECT_EQ(performer->Bombs, 0);
    animator->Advance(0.1f);
    EXPECT_EQ(performer->Bombs, 1);
    EXPECT_EQ(second->Bombs, 1);
    animator->Advance(2.0f);
    EXPECT_EQ(performer->Bombs, 1) << "no loop, no second pass";

    // Called directly, without an animation: the result says whether the object has the named
    // operation, and again both performers run it.
    EXPECT_TRUE(bg::CallOperation(*hero, "PlantBomb"));
    EXPECT_EQ(second->Bombs, 2);
    EXPECT_FALSE(bg::CallOperation(*hero, "Jump"));
}

TEST_F(AnimationTest, AnEventThatChangesTheStateEndsTheOldStatesEvents) {
    animator->Play("Switch");
    // This one step covers both events, at 0.25 and 0.5. The first switches to Idle, so the
    // footstep that belonged to the old state must not sound.
    animator->Advance(0.9f);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_EQ(performer->Steps, 0);
}

TEST_F(AnimationTest, InTheSceneTheDefaultStateAdvancesInTheLateFrame) {
    Watcher* watcher = hero->Add<Watcher>();
    for (int i = 0; i < 3; ++i)
        scene.RunFrame(0.25);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // Idle lasts 2 s. The frame step reads what the previous late frame left: 0, then 0.125, then 0.25.
    EXPECT_EQ(watcher->seen, (std::vector<float>{0, 0.125f, 0.25f}));
    // The third late frame came after the last reading, so the animator is one step ahead of the
    // watcher: 3 * 0.25 / 2.
    EXPECT_NEAR(animator->NormalisedTime(), 0.375f, 1e-6f);
    EXPECT_NEAR(ArmX(), 10, 1e-4f);
}

TEST_F(AnimationTest, UnknownStatesAreLoggedOncePerNameAndIgnored) {
    EXPECT_TRUE(animator->HasState("Move")) << "before anything plays";
    animator->Play("Move");
    // Three failing calls follow but only two lines are expected, because the second request for
    // Jump stays silent even though it comes through CrossFade.
    testing::internal::CaptureStderr();
    animator->Play("Jump");
    animator->CrossFade("Jump", 0.1f);
    animator->Play("Fly");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "animation: Hero: no state \"Jump\"\nanimation: Hero: no state \"Fly\"\n");
    // The failed requests leave the walk playing.
    EXPECT_EQ(animator->CurrentState(), "Move");
    EXPECT_TRUE(animator->HasState("Bomb"));
    EXPECT_FALSE(animator->HasState("Jump"));
}

TEST(AnimationLibraryTest, ContentFaultsNameFileAndField) {
    struct Case {
        const char* name;  // the file's stem
        const char* json;
        const char* error;
    };
    // Each row carries one fault. The message begins with the file built from the stem and then
    // the path of the field, with array positions as they stand in the file. An empty track path
    // means the animated object itself, which is why the duplicate track message speaks of "the
    // object".
    const Case cases[] = {
        {"Player", R"({"states": {"Move": {"clip": "walk"}}})",
         R"(animations/Player.json: states.Move.clip: no clip "walk")"},
        {"Player", R"({"states": {"Idle": "nap"}})", R"(animations/Player.json: states.Idle: no clip "nap")"},
        {"Player", R"({"clips": {"a": {"length": 1}}, "states": {"Idle": "a"}, "default": "Jump"})",
         R"(animations/Player.json: default: no state "Jump")"},
        {"Player", R"({"clips": {"a": {"length": 0}}, "states": {"Idle": "a"}})",
         "animations/Player.json: clips.a.length: expected more than 0 seconds"},
        {"Player", R"({"states": {}})", "animations/Player.json: states: expected an object of named states"},
        {"Wave", R"({"length": 1, "tracks": [{"path": "", "property": "localScale",
                                               "keys": [{"time": 2, "value": [1, 1, 1]}]}]})",
         "animations/Wave.json: tracks[0].keys[0].time: expected a time within the clip's length, 0 to 1"},
        {"Wave", R"({"length": 1, "tracks": [{"path": "", "property": "localScale",
                                               "keys": [{"time": 0.5, "value": [1, 1, 1]},
                                                        {"time": 0.25, "value": [1, 1, 1]}]}]})",
         "animations/Wave.json: tracks[0].keys[1].time: keys must come in time order"},
        {"Wave", R"({"length": 1, "tracks": [{"path": "", "property": "localScale",
                                               "keys": [{"time": 0, "value": [1, 1]}]}]})",
         "animations/Wave.json: tracks[0].keys[0].value: expected an array of 3 numbers, got an array"},
        {"Wave", R"({"length": 1, "tracks": [{"path": "A", "property": "rotation",
                                               "keys": [{"time": 0, "value": [1, 1, 1]}]}]})",
         R"(animations/Wave.json: tracks[0].property: unknown value "rotation" (one of localPosition, )"
         R"(localEulerAngles, localScale))"},
        {"Wave", R"({"length": 1, "tracks": [{"path": "", "property": "localScale",
                                               "keys": [{"time": 0, "value": [1, 1, 1]}]},
                                              {"path": "", "property": "localScale",
                                               "keys": [{"time": 1, "value": [1, 1, 1]}]}]})",
         "animations/Wave.json: tracks[1]: a second track for the object localScale"},
        {"Wave", R"({"length": 1, "events": [{"time": 1.5, "call": "PlantBomb"}]})",
         "animations/Wave.json: events[0].time: expected a normalised time in [0, 1]"},
        {"Wave", R"({"length": 1, "lopp": true})", "animations/Wave.json: lopp: unknown key"},
        {"Wave", R"({})",
         R"(animations/Wave.json: expected a clip (with "length") or a set of states (with "states"))"},
    };
    for (const Case& c : cases) {
        // A new library for each row, so that a clip or state loaded by an earlier row cannot
        // satisfy a missing name.
        bg::AnimationLibrary library;
        std::string error;
        EXPECT_FALSE(library.Load({{c.name, Json::parse(c.json)}}, &error)) << c.json;
        EXPECT_EQ(error, c.error);
    }
}

TEST(AnimationLibraryTest, MalformedFilesAndMissingFolders) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bg_animation_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    bg::AnimationLibrary library;
    std::string error;
    EXPECT_TRUE(library.LoadFolder(dir, &error)) << "no folder, no animations";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the folder is read.
    std::ofstream(dir / "Bad.json") << "{ \"length\": 1, ";
    EXPECT_FALSE(library.LoadFolder(dir, &error));
    // Tests for a prefix only, because the rest of the message is the JSON parser's own wording.
    EXPECT_EQ(error.rfind("animations/Bad.json: malformed JSON: ", 0), 0u) << error;
    std::filesystem::remove_all(dir);
}

// Faults that need the animated object: a track path it lacks, an event no component of it declares, a
// set that does not exist.
TEST(AnimatorContentTest, FaultsFoundWhenContentLoads) {
    bg::ComponentRegistry::Register<Performer>();
    bg::ComponentRegistry::Register<bg::Animator>();
    bg::AnimationLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(Documents(), &error)) << error;
    bg::SetCurrentAnimationLibrary(&library);
    // Builds a scene with one hero whose arm and performer can be left out, so that each fault
    // below comes from a single missing piece.
    auto hero = [](const char* set, bool withArm, bool withPerformer) {
        Json components = {{{"type", "Animator"}, {"Controller", set}}};
        if (withPerformer) components.push_back({{"type", "Performer"}});
        Json body = {{"name", "Body"}};
        if (withArm) body["children"] = {{{"name", "ArmLeft"}}};
        return Json{{"roots", {{{"name", "Hero"}, {"components", components}, {"children", {body}}}}}};
    };
    struct Case {
        Json scene;
        std::string error;  // empty: loads
    };
    // The documents themselves load without error, so these faults depend on the object: clips are
    // checked against the children and operations of whatever carries the animator.
    const Case cases[] = {
        {hero("Hero", true, true), ""},
        {hero("Hero", false, true),
         R"(scene.json: Hero: Animator: animations/Hero.json: clips.idle.tracks[0].path: no child )"
         R"("Body/ArmLeft" under the animated object)"},
        // The walk's events, in time order: the footstep at 0.25 is the file's second.
        {hero("Hero", true, false),
         R"(scene.json: Hero: Animator: animations/Walk.json: events[1].call: no component on the animated )"
         R"(object has an operation "FootStepSound")"},
        {hero("Villain", true, true),
         R"(scene.json: Hero: Animator.Controller: no animation set "Villain" in animations/)"},
    };
    for (const Case& c : cases) {
        bg::Content content;
        const bool ok = content.LoadFromJson(c.scene, {}, &error);
        EXPECT_EQ(ok, c.error.empty()) << error;
        // The error text is shared by the rows, so it is compared only after a load that failed.
        if (!ok) {
            EXPECT_EQ(error, c.error);
        }
    }
    // The library is local to this test, so the global pointer to it must be cleared before it
    // goes out of scope.
    bg::SetCurrentAnimationLibrary(nullptr);
}

}  // namespace
