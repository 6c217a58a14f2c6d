#include "flow/audio_manager.h"

#include "platform/audio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace {

using MS = ScrAudioManager::MusicState;

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        Variable::Sound = Variable::Music = true;
        Variable::DeltaTime = 1;
        bg::SetCurrentAudioDevice(&device);
        for (auto* clip : {&click, &tune}) {
            clip->SampleRate = 1000;
            clip->Samples.assign(1000, 0);  // one second
        }
        click.Name = "click";
        tune.Name = "tune";
        scene.MakeCurrent();
        bg::Object* root = scene.CreateObject("AudioManager");
        bg::Object* sounds = scene.CreateObject("Sounds", root);
        bg::Object* music = scene.CreateObject("Music", root);
        manager = root->Add<ScrAudioManager>();
        manager->SoundContainer = sounds;
        manager->MusicContainer = music;
        for (const char* name : {"ButtonSoft", "ButtonBig", "SndStep", "Buy"})
            manager->Sounds.push_back(Audio{name, nullptr, bg::ClipRef{&click}, false, 0.5f, 1});
        manager->Sounds.push_back(Audio{"", nullptr, bg::ClipRef{&click}, false, 0.5f, 1});  // named after its clip
        for (const char* name : {"World", "Dungeon", "RaceTrack"})
            manager->Tracks.push_back(Audio{name, nullptr, bg::ClipRef{&tune}, true, 0.5f, 1});
        Step();  // start builds the players
    }
    void TearDown() override { bg::SetCurrentAudioDevice(nullptr); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.RunFrame(1.0 / 60.0);
            bg::StartReadyAudioSources();
            device.Update(1.0 / 60.0);
        }
    }
    bg::AudioSource& Sound(size_t i) { return *manager->Sounds[i].Source; }
    bg::AudioSource& Track(size_t i) { return *manager->Tracks[i].Source; }

    bg::SilentAudioDevice device;
    bg::AudioClip click, tune;
    bg::Scene scene;
    ScrAudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, RequestsPlayEveryEntryContainingTheName) {
    EXPECT_EQ(manager->Sounds[4].Name, "click");
    manager->SoundPlay("Button", 0, Function::KeepPitch);
    EXPECT_TRUE(Sound(0).IsPlaying());
    EXPECT_TRUE(Sound(1).IsPlaying());
    EXPECT_FALSE(Sound(2).IsPlaying());
    manager->SoundPlay("button", 0, Function::KeepPitch);  // case matters
    EXPECT_FALSE(Sound(3).IsPlaying());
    manager->SoundStop("ButtonBig");
    EXPECT_TRUE(Sound(0).IsPlaying());
    EXPECT_FALSE(Sound(1).IsPlaying());
}

TEST_F(AudioManagerTest, SoundOffIgnoresRequestsButDoesNotCutPlayingSounds) {
    manager->SoundPlay("Buy", 0, Function::KeepPitch);
    Variable::Sound = false;
    manager->SoundPlay("SndStep", 0, Function::KeepPitch);
    manager->SoundStop("Buy");
    EXPECT_TRUE(Sound(3).IsPlaying());
    EXPECT_FALSE(Sound(2).IsPlaying());
}

TEST_F(AudioManagerTest, VolumeAndPitchStayOnThePlayer) {
    manager->SoundPlay("SndStep", 0, 0.93f);
    EXPECT_FLOAT_EQ(Sound(2).Pitch(), 0.93f);
    EXPECT_FLOAT_EQ(Sound(2).Volume(), 0.5f);
    manager->SoundPlay("SndStep", 0, Function::KeepPitch);
    EXPECT_FLOAT_EQ(Sound(2).Pitch(), 0.93f);
    manager->SoundPlay("SndStep", 0.2f, Function::KeepPitch);
    EXPECT_FLOAT_EQ(Sound(2).Volume(), 0.2f);
}

TEST_F(AudioManagerTest, MusicFadesInThenCrossFadesSequentially) {
    // Initialise -> PlayTrack on the first frame, play on the second.
    Step(2);
    EXPECT_EQ(manager->MusicStateIndex, MS::Playing);
    EXPECT_TRUE(Track(0).IsPlaying());
    EXPECT_NEAR(manager->Volume, 0.0025f, 1e-6);  // the first fade step came in the frame it started
    Step(99);
    EXPECT_NEAR(manager->Volume, 0.25f, 1e-4);
    Step(100);
    EXPECT_NEAR(manager->Volume, 0.5f, 1e-5);  // 200 frame steps to full volume 0.5
    Variable::GameTypeIndex = Variable::GameType::Dungeon;
    Step(1);
    EXPECT_EQ(manager->MusicStateIndex, MS::CrossFade);
    int fadeFrames = 0;
    while (manager->MusicStateIndex == MS::CrossFade && fadeFrames < 400) {
        Step(1);
        ++fadeFrames;
    }
    // 0.5 / 0.0025 steps, give or take one for float accumulation.
    EXPECT_NEAR(fadeFrames, 200, 1);
    EXPECT_EQ(manager->MusicStateIndex, MS::PlayTrack);
    Step(1);
    EXPECT_TRUE(Track(1).IsPlaying());
    EXPECT_FLOAT_EQ(Track(1).Volume(), 0.0f);
    EXPECT_TRUE(Track(0).IsPlaying());  // left running at volume 0, not stopped
    EXPECT_FLOAT_EQ(Track(0).Volume(), 0.0f);
    EXPECT_EQ(manager->TrackIndex, Variable::GameType::Dungeon);
}

TEST_F(AudioManagerTest, MusicOffStopsAllTracksAndOnRestartsAtTheLastVolume) {
    Step(50);
    Variable::Music = false;
    Step(2);
    EXPECT_EQ(manager->MusicStateIndex, MS::Stoped);
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Track(i).IsPlaying());
    const float volume = manager->Volume;
    Variable::Music = true;
    Step(2);
    EXPECT_TRUE(Track(0).IsPlaying());
    EXPECT_FLOAT_EQ(Track(0).Volume(), volume);
}

// Makes each clip on the worker once the test lets it go. Asked on the test's own thread it answers at once, so a frame
// that made its track itself shows as a track already playing rather than as a hang; the wait is bounded
// so that a frame that waits for the worker fails instead of hanging.
class HeldSynthesiser {
public:
    bg::AudioClip Make(const std::string& name) {
        std::unique_lock lock(mutex_);
        if (std::this_thread::get_id() == frameThread_) {
            madeOnTheFrameThread_.insert(name);
        } else {
            asked_.insert(name);
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(30), [&] { return opened_.count(name) > 0; });
        }
        bg::AudioClip clip;
        clip.SampleRate = 1000;
        clip.Samples.assign(1000, 0);
        return clip;
    }
    // Once the worker is making it, lets it finish.
    void LetGo(const std::string& name) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::seconds(30), [&] { return asked_.count(name) > 0; });
            opened_.insert(name);
        }
        changed_.notify_all();
    }
    std::set<std::string> MadeOnTheFrameThread() {
        std::lock_guard lock(mutex_);
        return madeOnTheFrameThread_;
    }

private:
    const std::thread::id frameThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> asked_, opened_, madeOnTheFrameThread_;
};

// A track takes longer to make than a frame lasts: the frames go on (fading in) while the worker makes
// it, it starts in the frame after it is made, and one stopped while in the making stays silent.
TEST_F(AudioManagerTest, TheFramesGoOnWhileATrackIsMadeAndItStartsOnceMade) {
    const auto folder = std::filesystem::temp_directory_path() / ("bg_tracks_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"World", "Dungeon"})
        std::ofstream(folder / (std::string(name) + ".json"))
            << R"({"bpm": 140, "steps": 4, "tracks": [{"voice": {"wave": "saw"}, "patterns": {"A": "A2 - E3 ."},
                  "order": ["A"]}]})";
    HeldSynthesiser synthesiser;
    bg::ClipLibrary library([&](const bg::SoundRecipe&, std::string name) { return synthesiser.Make(name); });
    std::string error;
    ASSERT_TRUE(library.LoadFolder(folder, &error)) << error;
    std::filesystem::remove_all(folder);
    library.StartSynthesis();
    bg::SetCurrentClipLibrary(&library);
    const bg::AudioClip* world = library.Reserve("World");
    const bg::AudioClip* dungeon = library.Reserve("Dungeon");
    Track(0).SetClip(world);
    Track(1).SetClip(dungeon);

    Step(2);
    EXPECT_EQ(manager->MusicStateIndex, MS::Playing);
    EXPECT_TRUE(Track(0).Starting());
    Step(5);
    EXPECT_TRUE(Track(0).Starting()) << "started before its samples were made";
    EXPECT_TRUE(Track(0).IsPlaying()) << "asked to play, it counts as playing";
    EXPECT_NEAR(manager->Volume, 6 * 0.0025f, 1e-6) << "the fade went on meanwhile";
    synthesiser.LetGo("World");
    library.Ready(world);  // the worker has made it
    EXPECT_TRUE(Track(0).Starting()) << "a track starts in a frame, not from the worker";
    Step(1);
    EXPECT_FALSE(Track(0).Starting());
    EXPECT_TRUE(Track(0).IsPlaying());

    Variable::GameTypeIndex = Variable::GameType::Dungeon;
    for (int i = 0; i < 1000 && manager->TrackIndex != Variable::GameType::Dungeon; ++i) Step(1);
    ASSERT_EQ(manager->MusicStateIndex, MS::Playing);
    EXPECT_TRUE(Track(1).Starting());
    Variable::Music = false;
    Step(2);
    EXPECT_EQ(manager->MusicStateIndex, MS::Stoped);
    synthesiser.LetGo("Dungeon");
    library.Ready(dungeon);
    Step(3);
    EXPECT_FALSE(Track(1).Starting());
    EXPECT_FALSE(Track(1).IsPlaying()) << "stopped while in the making, it started anyway";
    EXPECT_TRUE(synthesiser.MadeOnTheFrameThread().empty());
    bg::SetCurrentClipLibrary(nullptr);
}

TEST_F(AudioManagerTest, ItSurvivesReloads) {
    EXPECT_TRUE(manager->GetObject().KeepAcrossReloads());
}

}  // namespace
