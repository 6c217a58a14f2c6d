#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/efx.h>)
#include <AL/efx.h>
#endif

#include <cstdlib>
#include <map>
#include <unordered_map>

#include "platform/audio.h"
#include "platform/log.h"

namespace bg {

namespace {

// One AL source per player; one AL buffer per clip, uploaded on first use and shared by every player
// of that clip. Several devices may live at once (tests), so each call makes its own context current.
class OpenAlAudioDevice final : public AudioDevice {
public:
    OpenAlAudioDevice(ALCdevice* device, ALCcontext* context) : Device(device), Context(context) {
        Bind();
        alDistanceModel(AL_NONE);
    }

    ~OpenAlAudioDevice() override {
        Bind();
        for (auto& [id, p] : Players)
            if (p.Source) alDeleteSources(1, &p.Source);
        for (auto& [clip, buffer] : Buffers)
            alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Context);
        alcCloseDevice(Device);
    }

    const char* BackendName() const override { return "openal"; }
    bool HasCopy(const AudioClip* clip) const override {
        auto it = Buffers.find(clip);
        return it != Buffers.end() && it->second != 0;
    }

    PlayerId CreatePlayer() override {
        Bind();
        PlayerId id = NextId++;
        Player& p = Players[id];
        alGetError();
        alGenSources(1, &p.Source);
        if (alGetError() != AL_NO_ERROR) {
            // Out of sources: the player keeps its state but stays mute.
            p.Source = 0;
            BG_LOG_WARN("audio", "no free sound source for player %u, it stays silent", id);
            return id;
        }
        // Mono clips play at the listener, unattenuated.
        alSourcei(p.Source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(p.Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(p.Source, AL_ROLLOFF_FACTOR, 0.0f);
        return id;
    }

    void DestroyPlayer(PlayerId id) override {
        auto it = Players.find(id);
        if (it == Players.end()) return;
        Bind();
        if (it->second.Source) {
            alSourceStop(it->second.Source);
            alDeleteSources(1, &it->second.Source);
        }
        Players.erase(it);
    }

    void SetClip(PlayerId id, const AudioClip* clip) override {
        Player* p = Find(id);
        if (!p) return;
        Bind();
        p->Clip = clip;
        p->HeldByPause = false;
        if (!p->Source) return;
        // AL refuses a new buffer on a playing source. The clip's buffer is attached at its first Play,
        // so clips that are only set (the tracks of other screens) never take a second copy in AL.
        alSourceStop(p->Source);
        alSourcei(p->Source, AL_BUFFER, 0);
        p->Attached = nullptr;
    }

    void SetLoop(PlayerId id, bool loop) override {
        Player* p = Find(id);
        if (!p) return;
        p->Loop = loop;
        if (!p->Source) return;
        Bind();
        alSourcei(p->Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }

    void SetVolume(PlayerId id, float volume) override {
        Player* p = Find(id);
        if (!p) return;
        p->Volume = ClampVolume(volume);
        if (!p->Source) return;
        Bind();
        alSourcef(p->Source, AL_GAIN, p->Volume);
    }

    void SetPitch(PlayerId id, float pitch) override {
        Player* p = Find(id);
        if (!p) return;
        p->Pitch = ClampPitch(pitch);
        if (!p->Source) return;
        Bind();
        // AL cannot play backwards; see MinPlaybackRate.
        alSourcef(p->Source, AL_PITCH, PlaybackRate(p->Pitch));
    }

    void Play(PlayerId id) override {
        Player* p = Find(id);
        if (!p || !p->Source) return;
        Bind();
        p->HeldByPause = false;
        const ALuint buffer = BufferFor(p->Clip);
        if (!buffer) {
            alSourceStop(p->Source);
            return;
        }
        if (p->Attached != p->Clip) {
            alSourceStop(p->Source);
            alSourcei(p->Source, AL_BUFFER, ALint(buffer));
            p->Attached = p->Clip;
        }
        // alSourcePlay resumes a paused source; rewinding makes it start over in every state.
        alSourceRewind(p->Source);
        alSourcePlay(p->Source);
        if (IsPaused) {
            alSourcePause(p->Source);
            p->HeldByPause = true;
        }
    }

    void Stop(PlayerId id) override {
        Player* p = Find(id);
        if (!p) return;
        p->HeldByPause = false;
        if (!p->Source) return;
        Bind();
        alSourceStop(p->Source);
    }

    bool IsPlaying(PlayerId id) const override {
        const Player* p = Find(id);
        if (!p || !p->Source) return false;
        Bind();
        ALint state = AL_STOPPED;
        alGetSourcei(p->Source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || (state == AL_PAUSED && p->HeldByPause);
    }

    float Volume(PlayerId id) const override {
        const Player* p = Find(id);
        return p ? p->Volume : 1.0f;
    }

    float Pitch(PlayerId id) const override {
        const Player* p = Find(id);
        return p ? p->Pitch : 1.0f;
    }

    bool Loop(PlayerId id) const override {
        const Player* p = Find(id);
        return p && p->Loop;
    }

    const AudioClip* Clip(PlayerId id) const override {
        const Player* p = Find(id);
        return p ? p->Clip : nullptr;
    }

    // Pausing the sources one by one (rather than the whole device) keeps AL's own state telling
    // which players were running, and works on every OpenAL Soft build.
    void SetPaused(bool paused) override {
        if (paused == IsPaused) return;
        IsPaused = paused;
        Bind();
        for (auto& [id, p] : Players) {
            if (!p.Source) continue;
            ALint state = AL_STOPPED;
            alGetSourcei(p.Source, AL_SOURCE_STATE, &state);
            if (paused && state == AL_PLAYING) {
                alSourcePause(p.Source);
                p.HeldByPause = true;
            } else if (!paused && state == AL_PAUSED && p.HeldByPause) {
                alSourcePlay(p.Source);
                p.HeldByPause = false;
            }
        }
    }

    bool Paused() const override { return IsPaused; }

    void Update(double) override {}

private:
    struct Player {
        ALuint Source = 0;
        const AudioClip* Clip = nullptr;
        const AudioClip* Attached = nullptr;  // the clip whose buffer the AL source holds
        bool Loop = false;
        float Volume = 1.0f;
        float Pitch = 1.0f;
        bool HeldByPause = false;  // paused by SetPaused, to be resumed by it
    };

    void Bind() const {
        if (alcGetCurrentContext() != Context) alcMakeContextCurrent(Context);
    }

    Player* Find(PlayerId id) {
        auto it = Players.find(id);
        return it == Players.end() ? nullptr : &it->second;
    }
    const Player* Find(PlayerId id) const {
        auto it = Players.find(id);
        return it == Players.end() ? nullptr : &it->second;
    }

    // 0 (no buffer) for a null or empty clip, or one AL will not take. Once uploaded, the clip's own
    // samples may be gone (HasCopy).
    ALuint BufferFor(const AudioClip* clip) {
        if (!clip) return 0;
        auto it = Buffers.find(clip);
        if (it != Buffers.end()) return it->second;
        if (clip->Frames() == 0) return 0;
        ALuint buffer = 0;
        if (clip->Channels != 1 && clip->Channels != 2) {
            BG_LOG_WARN("audio", "clip %s has %d channels; it stays silent", clip->Name.c_str(),
                        clip->Channels);
        } else {
            alGetError();
            alGenBuffers(1, &buffer);
            alBufferData(buffer, clip->Channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                         clip->Samples.data(), ALsizei(clip->Samples.size() * sizeof(int16_t)),
                         clip->SampleRate);
            if (alGetError() != AL_NO_ERROR) {
                BG_LOG_WARN("audio", "cannot upload clip %s; it stays silent", clip->Name.c_str());
                alDeleteBuffers(1, &buffer);
                buffer = 0;
            }
        }
        Buffers[clip] = buffer;
        return buffer;
    }

    ALCdevice* Device = nullptr;
    ALCcontext* Context = nullptr;
    std::map<PlayerId, Player> Players;
    std::unordered_map<const AudioClip*, ALuint> Buffers;
    PlayerId NextId = 1;
    bool IsPaused = false;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateOpenAlAudioDevice(std::string* error) {
    // OpenAL Soft reports a missing device in its own words too; the one "audio:" line is enough.
    // Read once, at the library's first call; a value the user set is kept.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (error) *error = "cannot open the default OpenAL device";
        return nullptr;
    }
#ifdef ALC_MAX_AUXILIARY_SENDS
    // The game uses no effect sends; each of AL's 256 voices would keep state for the default two.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#else
    const ALCint* attributes = nullptr;
#endif
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        if (error) *error = "cannot create an OpenAL context";
        alcCloseDevice(device);
        return nullptr;
    }
    if (!alcMakeContextCurrent(context)) {
        if (error) *error = "cannot make the OpenAL context current";
        alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlAudioDevice>(device, context);
}

}  // namespace bg
