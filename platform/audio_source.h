#pragma once

// The audio player as a scene component: one player on the current audio device, holding a clip,
// loop flag, volume and pitch. Clips are named in content and resolved from the clip library.

#include "platform/audio.h"
#include "platform/fields.h"

namespace bg {

// The device and clip library the game plays through; set by the app before content loads.
AudioDevice* CurrentAudioDevice();
void SetCurrentAudioDevice(AudioDevice* device);
ClipLibrary* CurrentClipLibrary();
void SetCurrentClipLibrary(ClipLibrary* library);

// Starts the players asked to play while their clip was still in the making, once it is made. Once a
// frame, on the frame loop's thread, before the device's Update.
void StartReadyAudioSources();

// A clip named in content ("SndStep"), resolved through the clip library at load.
struct ClipRef {
    const AudioClip* clip = nullptr;
    const AudioClip* Get() const { return clip; }
    explicit operator bool() const { return clip != nullptr; }
};

template <>
struct FieldTraits<ClipRef> {
    static constexpr const char* kName = "audio clip";
    static bool Load(const Json& j, ClipRef& v, LoadContext& ctx);
    static Json Dump(const ClipRef& v) { return v.clip ? Json(v.clip->Name) : Json(nullptr); }
    static void Remap(ClipRef&, const RefMap&) {}
};

class AudioSource : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    void SetClip(const AudioClip* clip);
    const AudioClip* Clip() const { return clip_.clip; }
    void SetLoop(bool loop);
    bool Loop() const { return loop_; }
    void SetVolume(float volume);
    float Volume() const;
    void SetPitch(float pitch);
    float Pitch() const;
    // Plays the clip from its start; a clip still in the making starts from its start once it is made,
    // and the frame goes on meanwhile.
    void Play();
    void Stop();
    // Also while the clip it was asked to play is in the making.
    bool IsPlaying() const;
    // Asked to play, its clip not made yet.
    bool Starting() const { return starting_; }

    static void Describe(FieldList<AudioSource>& f);

private:
    friend void StartReadyAudioSources();
    PlayerId Player();
    void Start();
    void StopStarting();

    ClipRef clip_;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    PlayerId player_ = NoPlayer;
    AudioDevice* device_ = nullptr;
    bool starting_ = false;
};

}  // namespace bg
