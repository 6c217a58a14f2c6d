#pragma once

// Audio players and the clips they play.
//
// A player holds one clip, a loop flag, a volume and a pitch, and plays its clip from the start on
// request; the device mixes all players. Two backends keep the same observable state: OpenAL Soft for
// a real (or null) device, and a silent one that only keeps time, for headless runs and machines with
// no sound device. Everything here runs on the frame loop's thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

struct SoundRecipe;

struct AudioClip {
    std::string Name;
    int SampleRate = 44100;
    int Channels = 1;
    std::vector<int16_t> Samples;  // interleaved when Channels is 2

    // Seconds at pitch 1.
    float Length() const;
    size_t Frames() const { return Channels > 0 ? Samples.size() / size_t(Channels) : 0; }
};

// Every sound recipe of a content folder, keyed by file name without ".json". Recipes are read and
// checked when the folder loads, so content faults show at start; a clip is synthesised the first time
// Find asks for it and kept for the library's lifetime, so its address stays valid for the players.
//
// StartSynthesis makes the effects on a worker thread while the rest of the game loads; music tracks are
// left to be made when first played (each screen plays one of them, ~1.6 MB apiece). Content then holds
// Reserved clips, whose samples may still be in the making. Prepare, which AudioSource calls before a
// clip plays, never waits: it hands a clip not made yet to the worker, ahead of the effects still to
// make, and the player starts once it is ready (a track takes ~20 ms, more than a frame has). Ready
// waits for one, or makes it at once on the calling thread when the worker has not reached it. A clip's
// samples are written by the worker only before it is ready, and everything but the synthesis stays on
// the frame loop's thread. Without threads (the browser) both make the clip where they are called.
//
// Release drops the samples of a clip a device has copied (AudioDevice::HasCopy); Find, Ready and
// Prepare make them again, the same, should anything need them later.
class ClipLibrary {
public:
    // What makes a clip's samples from its recipe; a stand-in lets a test hold the worker back.
    using Synthesiser = std::function<AudioClip(const SoundRecipe& recipe, std::string name)>;

    ClipLibrary();
    explicit ClipLibrary(Synthesiser synthesiser);
    ~ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    // Reads every *.json in folder. A bad recipe is skipped and described in error (one line per bad
    // file, "sounds/SndStep.json: voices[0].wave: unknown wave \"sqare\""); the good ones stay usable.
    // Returns false when the folder cannot be read or any recipe was bad.
    bool LoadFolder(const std::filesystem::path& folder, std::string* error);

    // The clip of that exact name, synthesised on first use; nullptr when there is none.
    const AudioClip* Find(std::string_view name);
    // The clip of that name, not necessarily made yet: only its Name may be read before Ready.
    const AudioClip* Reserve(std::string_view name);
    // Makes sure a clip of this library is complete; clips of no library pass unchanged.
    void Ready(const AudioClip* clip);
    // True when the clip can play now (complete, or of no library); otherwise asks the worker for it, once
    // however often it is called, and answers false until it is made.
    bool Prepare(const AudioClip* clip);
    // Frees the samples of a complete clip of this library; others pass unchanged.
    void Release(const AudioClip* clip);
    // Synthesises the effects not made yet on a worker thread; the destructor stops and joins it.
    void StartSynthesis();

    // Synthesises every clip not made yet (a loading screen, or a benchmark).
    void SynthesiseAll();

    std::vector<std::string> Names() const;
    bool Contains(std::string_view name) const;

private:
    struct Entry;
    struct Worker;
    void Make(Entry& e);
    void MakeAgain(Entry& e);
    void Work(std::vector<Entry*> effects);
    Synthesiser Synthesise;
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> Entries;
    std::map<const AudioClip*, Entry*> ByClip;
    std::unique_ptr<Worker> Synthesis;
};

using PlayerId = uint32_t;
inline constexpr PlayerId NoPlayer = 0;

// Players accept a pitch of -3..3, as the game's audio entries do. Neither backend plays backwards, so a
// pitch at or below this rate plays forwards at this rate (in practice: held still and silent).
inline constexpr float MinPlaybackRate = 0.01f;
inline constexpr float MinPitch = -3.0f;
inline constexpr float MaxPitch = 3.0f;

// Calls with an unknown or destroyed id do nothing and getters answer the defaults (not playing,
// volume 1, pitch 1, no loop, no clip), so teardown order never matters. Clips are not owned: a clip
// must outlive every player it was given to, and the device that cached it.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual const char* BackendName() const = 0;
    // True when the device holds a copy of the clip's samples of its own (made at the clip's first Play)
    // and plays it from that, so the library need not keep them.
    virtual bool HasCopy(const AudioClip* /*clip*/) const { return false; }

    virtual PlayerId CreatePlayer() = 0;
    virtual void DestroyPlayer(PlayerId id) = 0;

    // Changing the clip stops the player. A null clip, or one without samples, never plays.
    virtual void SetClip(PlayerId id, const AudioClip* clip) = 0;
    virtual void SetLoop(PlayerId id, bool loop) = 0;
    // Clamped to 0..1.
    virtual void SetVolume(PlayerId id, float volume) = 0;
    // Clamped to MinPitch..MaxPitch; reads back as set, plays at max(pitch, MinPlaybackRate).
    virtual void SetPitch(PlayerId id, float pitch) = 0;

    // Plays the clip from its start, also when it is already playing.
    virtual void Play(PlayerId id) = 0;
    virtual void Stop(PlayerId id) = 0;
    // True from Play until the clip ends (never, when looping) or Stop; stays true while the device is
    // paused, since the player will carry on.
    virtual bool IsPlaying(PlayerId id) const = 0;

    virtual float Volume(PlayerId id) const = 0;
    virtual float Pitch(PlayerId id) const = 0;
    virtual bool Loop(PlayerId id) const = 0;
    virtual const AudioClip* Clip(PlayerId id) const = 0;

    // Freezes every player where it is (focus loss) and lets them carry on when unpaused. Players
    // started while paused start frozen at their beginning.
    virtual void SetPaused(bool paused) = 0;
    virtual bool Paused() const = 0;

    // Once per frame with the frame's unscaled time.
    virtual void Update(double seconds) = 0;
};

// Keeps the players' state and play positions without making a sound.
class SilentAudioDevice final : public AudioDevice {
public:
    const char* BackendName() const override { return "silent"; }

    PlayerId CreatePlayer() override;
    void DestroyPlayer(PlayerId id) override;

    void SetClip(PlayerId id, const AudioClip* clip) override;
    void SetLoop(PlayerId id, bool loop) override;
    void SetVolume(PlayerId id, float volume) override;
    void SetPitch(PlayerId id, float pitch) override;

    void Play(PlayerId id) override;
    void Stop(PlayerId id) override;
    bool IsPlaying(PlayerId id) const override;

    float Volume(PlayerId id) const override;
    float Pitch(PlayerId id) const override;
    bool Loop(PlayerId id) const override;
    const AudioClip* Clip(PlayerId id) const override;

    void SetPaused(bool paused) override { IsPaused = paused; }
    bool Paused() const override { return IsPaused; }

    void Update(double seconds) override;

private:
    struct Player {
        const AudioClip* Clip = nullptr;
        bool Loop = false;
        float Volume = 1.0f;
        float Pitch = 1.0f;
        bool Playing = false;
        double Position = 0.0;  // seconds into the clip at pitch 1
    };
    Player* Find(PlayerId id);
    const Player* Find(PlayerId id) const;

    std::map<PlayerId, Player> Players;
    PlayerId NextId = 1;
    bool IsPaused = false;
};

// The OpenAL Soft backend on the default device, or nullptr with the reason in error.
std::unique_ptr<AudioDevice> CreateOpenAlAudioDevice(std::string* error);

// headless: the silent backend. Otherwise the OpenAL backend, falling back to the silent one (with one
// "audio: no sound device (...), playing silently" line on stderr) when no device opens.
std::unique_ptr<AudioDevice> CreateAudioDevice(bool headless);

// The clamps both backends apply, so their state reads back alike.
float ClampVolume(float volume);
float ClampPitch(float pitch);
float PlaybackRate(float pitch);

}  // namespace bg
