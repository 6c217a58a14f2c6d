/*
 * Checks that the silent and the OpenAL audio devices behave alike as seen through AudioDevice,
 * and then checks parts of the silent device alone. The Backends suite runs each of its tests once
 * per backend name, with a new device made in SetUp. One test drives a table of short call
 * sequences and compares the state that reads back; others check shared clips, clip endings,
 * pausing and clips whose samples move to the device. Time has to pass in two ways here, through
 * Update and through real sleeping, because the OpenAL device mixes by the clock. Clips are handed
 * over by pointer, so they must outlive their use by the device.
 */
#include "platform/audio.h"
#include "platform/audio_source.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace bg {
namespace {

// Makes a clip whose sample count is seconds times 22050, so Tone(0.1f) has 2205 samples. Tests
// choose the length to control how long playback lasts.
AudioClip Tone(float seconds, std::string name = "tone") {
    AudioClip clip;
    clip.Name = std::move(name);
    clip.SampleRate = 22050;
    clip.Samples.resize(size_t(seconds * float(clip.SampleRate)));
    // A rising ramp that repeats every 50 samples, from -10000 up to 49 * 400 - 10000 = 9600,
    // which stays inside int16_t.
    for (size_t i = 0; i < clip.Samples.size(); ++i)
        clip.Samples[i] = int16_t((i % 50) * 400 - 10000);
    return clip;
}

// Any name other than "silent" selects OpenAL. That branch can return null, with the reason in
// whyNot, so the caller must test the result.
std::unique_ptr<AudioDevice> MakeDevice(const std::string& backend, std::string* whyNot) {
    if (backend == "silent") return std::make_unique<SilentAudioDevice>();
    return CreateOpenAlAudioDevice(whyNot);
}

// The state a player is expected to report. The defaults are those of a new player, and a
// destroyed player must answer with the same values.
struct State {
    bool Playing = false;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    bool Loop = false;
    bool HasClip = false;
};

// One row of the table: Act performs the calls on a new player, and Expected is what the player
// must report after one short Update.
struct Case {
    const char* Name;
    // Clips are long enough that a device mixing in real time cannot finish them during a case.
    std::function<void(AudioDevice&, PlayerId, const AudioClip& clip, const AudioClip& other)> Act;
    State Expected;
};

// Expected values use designated initializers, so a field that is not named keeps its State
// default and is still checked. A row that sets just the volume thereby also proves that nothing
// started playing.
const Case kCases[] = {
    {"a new player is idle", [](AudioDevice&, PlayerId, const AudioClip&, const AudioClip&) {}, {}},
    {"play starts the clip",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.Play(p);
     },
     {.Playing = true, .HasClip = true}},
    {"stop stops it",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.Play(p);
         d.Stop(p);
     },
     {.HasClip = true}},
    {"play again after stop",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.Play(p);
         d.Stop(p);
         // The first Play restarts a stopped player, and the second is called on one that is
         // already playing; neither may leave it stopped.
         d.Play(p);
         d.Play(p);
     },
     {.Playing = true, .HasClip = true}},
    {"without a clip nothing plays",
     [](AudioDevice& d, PlayerId p, const AudioClip&, const AudioClip&) { d.Play(p); },
     {}},
    {"an empty clip does not play",
     [](AudioDevice& d, PlayerId p, const AudioClip&, const AudioClip&) {
         // Static, because the player still refers to this clip after the lambda has returned,
         // when the test asks for it.
         static const AudioClip empty;
         d.SetClip(p, &empty);
         d.Play(p);
     },
     {.HasClip = true}},
    {"changing the clip stops the player",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip& other) {
         d.SetClip(p, &c);
         d.Play(p);
         d.SetClip(p, &other);
     },
     {.HasClip = true}},
    {"a changed clip plays when played, and so does the first one again",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip& other) {
         d.SetClip(p, &c);
         d.Play(p);
         d.SetClip(p, &other);
         d.Play(p);
         d.SetClip(p, &c);
         d.Play(p);
     },
     {.Playing = true, .HasClip = true}},
    {"clearing the clip stops the player",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.Play(p);
         d.SetClip(p, nullptr);
         // With the clip cleared, this Play must do nothing; otherwise the player would read as
         // playing.
         d.Play(p);
     },
     {}},
    {"volume above one is clamped",
     [](AudioDevice& d, PlayerId p, const AudioClip&, const AudioClip&) { d.SetVolume(p, 1.7f); },
     {.Volume = 1.0f}},
    {"negative volume is clamped",
     [](AudioDevice& d, PlayerId p, const AudioClip&, const AudioClip&) { d.SetVolume(p, -0.5f); },
     {.Volume = 0.0f}},
    {"volume reads back",
     [](AudioDevice& d, PlayerId p, const AudioClip&, const AudioClip&) { d.SetVolume(p, 0.25f); },
     {.Volume = 0.25f}},
    {"pitch above three is clamped",
     [](AudioDevice& d, PlayerId p, const AudioClip&, const AudioClip&) { d.SetPitch(p, 5.0f); },
     {.Pitch = 3.0f}},
    {"pitch below minus three is clamped",
     [](AudioDevice& d, PlayerId p, const AudioClip&, const AudioClip&) { d.SetPitch(p, -7.0f); },
     {.Pitch = -3.0f}},
    {"a negative pitch reads back and still plays",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         // The pitch must read back as -1, not as the rate the device really advances at.
         d.SetPitch(p, -1.0f);
         d.Play(p);
     },
     {.Playing = true, .Pitch = -1.0f, .HasClip = true}},
    {"pitch 0.93 reads back",
     [](AudioDevice& d, PlayerId p, const AudioClip&, const AudioClip&) { d.SetPitch(p, 0.93f); },
     {.Pitch = 0.93f}},
    {"loop reads back",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.SetLoop(p, true);
         d.Play(p);
     },
     {.Playing = true, .Loop = true, .HasClip = true}},
    {"pausing keeps a playing player playing",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.Play(p);
         // Pausing applies to the whole device, not to one player, and this case leaves it paused.
         // The loop that runs the table unpauses before the next case.
         d.SetPaused(true);
     },
     {.Playing = true, .HasClip = true}},
    {"playing while paused counts as playing",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.SetPaused(true);
         d.Play(p);
     },
     {.Playing = true, .HasClip = true}},
    {"unpausing carries on",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.Play(p);
         d.SetPaused(true);
         d.SetPaused(false);
     },
     {.Playing = true, .HasClip = true}},
    {"stopped while paused stays stopped",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.Play(p);
         d.SetPaused(true);
         // Stop has to take effect during the pause, so that the unpause below does not start the
         // player again.
         d.Stop(p);
         d.SetPaused(false);
     },
     {.HasClip = true}},
    {"a destroyed player answers the defaults",
     [](AudioDevice& d, PlayerId p, const AudioClip& c, const AudioClip&) {
         d.SetClip(p, &c);
         d.SetVolume(p, 0.3f);
         d.SetLoop(p, true);
         d.Play(p);
         d.DestroyPlayer(p);
         // Calls on a destroyed id must be ignored. If they were not, the volume would read 0.3 or
         // 0.5 here instead of the default 1.0.
         d.Play(p);
         d.SetVolume(p, 0.5f);
     },
     {}},
};

// Parameterized by backend name. GoogleTest builds a new fixture for each test, so no players or
// pause state carry over between tests.
class Backends : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string whyNot;
        Device = MakeDevice(GetParam(), &whyNot);
        // Skipping in SetUp also keeps the test body from running, so the tests may use Device
        // without a null check.
        if (!Device) GTEST_SKIP() << "no OpenAL device (" << whyNot << "); ALSOFT_DRIVERS=null provides one";
    }
    std::unique_ptr<AudioDevice> Device;
};

TEST_P(Backends, PlayerStateReadsBackAlike) {
    const AudioClip clip = Tone(20.0f, "long");
    const AudioClip other = Tone(20.0f, "other");
    for (const Case& c : kCases) {
        // A previous case may have left the shared device paused.
        Device->SetPaused(false);
        PlayerId id = Device->CreatePlayer();
        ASSERT_NE(id, NoPlayer);
        c.Act(*Device, id, clip, other);
        // Lets the backend process the calls before the state is read. The step is tiny beside the
        // 20 second clips, so no clip can end because of it.
        Device->Update(0.02);
        EXPECT_EQ(Device->IsPlaying(id), c.Expected.Playing) << c.Name;
        EXPECT_FLOAT_EQ(Device->Volume(id), c.Expected.Volume) << c.Name;
        EXPECT_FLOAT_EQ(Device->Pitch(id), c.Expected.Pitch) << c.Name;
        EXPECT_EQ(Device->Loop(id), c.Expected.Loop) << c.Name;
        EXPECT_EQ(Device->Clip(id) != nullptr, c.Expected.HasClip) << c.Name;
        // For the case that already destroyed its player, this is a second destroy of the same id,
        // which has to be harmless.
        Device->DestroyPlayer(id);
    }
}

// Two players hold the same clip pointer, so volume, playback and destruction of one must not show
// up in the other.
TEST_P(Backends, PlayersAreIndependentAndShareClips) {
    const AudioClip clip = Tone(20.0f);
    PlayerId a = Device->CreatePlayer();
    PlayerId b = Device->CreatePlayer();
    EXPECT_NE(a, b);
    Device->SetClip(a, &clip);
    Device->SetClip(b, &clip);
    Device->SetVolume(a, 0.2f);
    Device->Play(a);
    Device->Play(b);
    Device->Stop(b);
    EXPECT_TRUE(Device->IsPlaying(a));
    EXPECT_FALSE(Device->IsPlaying(b));
    EXPECT_FLOAT_EQ(Device->Volume(a), 0.2f);
    EXPECT_FLOAT_EQ(Device->Volume(b), 1.0f);
    EXPECT_EQ(Device->Clip(a), &clip);
    EXPECT_EQ(Device->Clip(b), &clip);
    Device->DestroyPlayer(a);
    EXPECT_FALSE(Device->IsPlaying(a));
    Device->Play(b);
    EXPECT_TRUE(Device->IsPlaying(b)) << "destroying one player leaves the shared clip playable";
}

// Moves both kinds of device forward by about the same time: Update advances the silent one, and
// the sleep gives OpenAL real time to mix. A sleep can last longer than asked, so real time may
// run ahead of the time passed to Update.
void RunFor(AudioDevice& device, double seconds) {
    for (double t = 0.0; t < seconds; t += 0.01) {
        device.Update(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The OpenAL backend mixes in real time, so its clips end by the clock; wait for them with a
// generous bound instead of a frame count.
bool BecomesFalse(AudioDevice& device, const std::function<bool()>& condition, double seconds) {
    // The steady clock is not affected by changes to the system time, so the limit holds.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Update comes before the check, since without it the silent device would never reach the
        // end of a clip.
        device.Update(0.01);
        if (!condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Three players share a 0.1 second clip: one plays to its end, one loops throughout, and one is
// started during a pause.
TEST_P(Backends, ClipsEndLoopsCarryOnAndPauseFreezes) {
    const AudioClip shortClip = Tone(0.1f);
    PlayerId once = Device->CreatePlayer();
    PlayerId looped = Device->CreatePlayer();
    PlayerId paused = Device->CreatePlayer();
    for (PlayerId p : {once, looped, paused})
        Device->SetClip(p, &shortClip);
    Device->SetLoop(looped, true);
    // At double pitch the clip lasts 0.05 seconds, far below the 3 second limit used for the wait.
    Device->SetPitch(once, 2.0f);
    Device->Play(once);
    Device->Play(looped);
    EXPECT_TRUE(BecomesFalse(
        *Device, [&] { return Device->IsPlaying(once); }, 3.0));
    EXPECT_TRUE(Device->IsPlaying(looped));

    Device->SetPaused(true);
    Device->Play(paused);
    // Three times the clip's length, so a player that kept running during the pause would have
    // finished by now.
    RunFor(*Device, 0.3);
    EXPECT_TRUE(Device->IsPlaying(paused)) << "a paused device does not run its clips out";
    EXPECT_TRUE(Device->IsPlaying(looped));
    Device->SetPaused(false);
    EXPECT_TRUE(BecomesFalse(
        *Device, [&] { return Device->IsPlaying(paused); }, 3.0));
    EXPECT_TRUE(Device->IsPlaying(looped));
}

// The lengths tell a restart from a resume. After 0.45 seconds of a 0.6 second clip, a resumed
// player would end 0.15 seconds later, within the final 0.3 seconds, whereas a restarted one still
// has about 0.3 seconds left.
TEST_P(Backends, PlayStartsOverEvenWhilePaused) {
    const AudioClip clip = Tone(0.6f);
    PlayerId p = Device->CreatePlayer();
    Device->SetClip(p, &clip);
    Device->Play(p);
    RunFor(*Device, 0.45);
    Device->SetPaused(true);
    Device->Play(p);
    Device->SetPaused(false);
    RunFor(*Device, 0.3);
    EXPECT_TRUE(Device->IsPlaying(p)) << "resumed where it was paused instead of starting over";
}

// The library lets a clip's samples go once the device holds a copy of its own: the clip still plays,
// again and again, and a device without a copy gets the same samples made again.
TEST_P(Backends, ALibraryClipPlaysAgainAfterItsSamplesWentToTheDevice) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("bg_clips_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the library reads it.
    std::ofstream(folder / "Hum.json") << R"({"voices": [{"wave": "sine", "freq": 220, "duration": 5}]})";
    ClipLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadFolder(folder, &error)) << error;
    // With the folder gone, samples needed later have to come from what the library already holds,
    // not from the file.
    std::filesystem::remove_all(folder);
    const AudioClip* clip = library.Find("Hum");
    ASSERT_NE(clip, nullptr);
    // A copy, because playing may empty the clip's own vector; it serves as the reference for the
    // comparison at the end.
    const std::vector<int16_t> made = clip->Samples;
    ASSERT_FALSE(made.empty());
    SetCurrentClipLibrary(&library);
    SetCurrentAudioDevice(Device.get());
    {
        // The inner scope destroys the source while its device is still the current one.
        AudioSource source;
        source.SetClip(clip);
        for (int play = 0; play < 3; ++play) {
            source.Play();
            EXPECT_TRUE(source.IsPlaying()) << "play " << play;
            // The samples must be gone exactly when the device has its own copy. A backend that
            // keeps no copy must leave them in place.
            EXPECT_EQ(clip->Samples.empty(), Device->HasCopy(clip)) << "play " << play;
            source.Stop();
        }
    }
    SilentAudioDevice withoutCopies;
    SetCurrentAudioDevice(&withoutCopies);
    {
        AudioSource source;
        source.SetClip(clip);
        // If the earlier device took the samples, this Play has to bring them back, because the
        // new device holds no copy.
        source.Play();
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_TRUE(clip->Samples == made) << "made again, the same";
    }
    // The current device and library are locals of this test, so the global pointers must be
    // cleared before they go out of scope.
    SetCurrentAudioDevice(nullptr);
    SetCurrentClipLibrary(nullptr);
}

// Supplies the last part of the test name, so a run reads as
// Audio/Backends.PlayerStateReadsBackAlike/silent rather than ending in an index.
std::string BackendLabel(const ::testing::TestParamInfo<const char*>& backend) {
    return backend.param;
}

INSTANTIATE_TEST_SUITE_P(Audio, Backends, ::testing::Values("silent", "openal"), BackendLabel);

// The silent device advances by Update alone, so the end of a clip can be checked without
// sleeping. The expected end is the length divided by the rate: 1 second at pitch 2 gives 0.5.
// Zero and negative pitches advance at MinPlaybackRate.
TEST(SilentAudioDevice, KeepsTimeByClipLengthAndPitch) {
    const AudioClip clip = Tone(1.0f);
    const struct {
        float Pitch;
        bool Loop;
        double PlayingUntil;  // seconds of Update after which the player has stopped; <0: never
    } cases[] = {
        {1.0f, false, 1.0},
        {2.0f, false, 0.5},
        {0.5f, false, 2.0},
        {3.0f, false, 1.0 / 3.0},
        {1.0f, true, -1.0},
        {0.0f, false, 1.0 / MinPlaybackRate},
        {-2.0f, false, 1.0 / MinPlaybackRate},
    };
    for (const auto& c : cases) {
        SilentAudioDevice device;
        PlayerId p = device.CreatePlayer();
        device.SetClip(p, &clip);
        device.SetPitch(p, c.Pitch);
        device.SetLoop(p, c.Loop);
        device.Play(p);
        double end = c.PlayingUntil < 0 ? 1000.0 : c.PlayingUntil;
        // Stops just short of the end, then steps just past it. At pitch 2 the two checks fall at
        // 0.495 and 0.505 seconds, which leaves room for rounding.
        device.Update(end * 0.99);
        EXPECT_TRUE(device.IsPlaying(p)) << "pitch " << c.Pitch;
        device.Update(end * 0.02);
        EXPECT_EQ(device.IsPlaying(p), c.PlayingUntil < 0) << "pitch " << c.Pitch;
    }
}

// Follows one position through the test. Without the restart, two steps of 0.8 would pass the 1
// second end; with it the position is 0.8. The 5 paused seconds add nothing, then 0.15 leads to
// 0.95, still playing, and 0.1 more to 1.05, past the end.
TEST(SilentAudioDevice, PlayRestartsAndPauseHoldsThePosition) {
    const AudioClip clip = Tone(1.0f);
    SilentAudioDevice device;
    PlayerId p = device.CreatePlayer();
    device.SetClip(p, &clip);
    device.Play(p);
    device.Update(0.8);
    device.Play(p);
    device.Update(0.8);
    EXPECT_TRUE(device.IsPlaying(p)) << "playing again starts from the beginning";

    device.SetPaused(true);
    EXPECT_TRUE(device.Paused());
    device.Update(5.0);
    EXPECT_TRUE(device.IsPlaying(p));
    device.SetPaused(false);
    device.Update(0.15);
    EXPECT_TRUE(device.IsPlaying(p));
    device.Update(0.1);
    EXPECT_FALSE(device.IsPlaying(p));
}

TEST(AudioDevice, FactoryPicksTheBackend) {
    EXPECT_STREQ(CreateAudioDevice(true)->BackendName(), "silent");
    // Under ALSOFT_DRIVERS=null the default device opens; on a machine with no device at all the
    // factory still answers, with the silent backend.
    std::string backend = CreateAudioDevice(false)->BackendName();
    EXPECT_TRUE(backend == "openal" || backend == "silent") << backend;
}

}  // namespace
}  // namespace bg
