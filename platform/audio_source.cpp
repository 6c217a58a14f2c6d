#include "platform/audio_source.h"

#include <algorithm>

namespace bg {

namespace {
AudioDevice* gDevice = nullptr;
ClipLibrary* gLibrary = nullptr;
// The sources whose clip is in the making, in the order they were asked to play.
std::vector<AudioSource*> gStarting;
}  // namespace

AudioDevice* CurrentAudioDevice() {
    return gDevice;
}
void SetCurrentAudioDevice(AudioDevice* device) {
    gDevice = device;
}
ClipLibrary* CurrentClipLibrary() {
    return gLibrary;
}
void SetCurrentClipLibrary(ClipLibrary* library) {
    gLibrary = library;
}

bool FieldTraits<ClipRef>::Load(const Json& j, ClipRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = ClipRef{};
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a sound name or null, got " + JsonKind(j));
    const std::string name = j.get<std::string>();
    ClipLibrary* library = gLibrary;
    // Without a library (tools and tests that load no sounds) clips stay empty rather than failing.
    if (!library) return true;
    if (!library->Contains(name)) return ctx.Fail("no sound named \"" + name + "\" in sounds/");
    // Reserved, not made: the synthesis may still be running on its worker (AudioSource makes it ready).
    v.clip = library->Reserve(name);
    return true;
}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_),
      pitch_(other.pitch_) {}

AudioSource::~AudioSource() {
    StopStarting();
    if (player_ != NoPlayer && device_ && device_ == gDevice) device_->DestroyPlayer(player_);
}

PlayerId AudioSource::Player() {
    // The player is made on first use, so stored templates and objects that never sound cost nothing.
    if (player_ == NoPlayer && gDevice) {
        device_ = gDevice;
        player_ = device_->CreatePlayer();
        device_->SetClip(player_, clip_.clip);
        device_->SetLoop(player_, loop_);
        device_->SetVolume(player_, volume_);
        device_->SetPitch(player_, pitch_);
    }
    return player_;
}

void AudioSource::SetClip(const AudioClip* clip) {
    StopStarting();
    clip_.clip = clip;
    if (PlayerId p = Player()) device_->SetClip(p, clip);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (PlayerId p = Player()) device_->SetLoop(p, loop);
}

void AudioSource::SetVolume(float volume) {
    volume_ = ClampVolume(volume);
    if (PlayerId p = Player()) device_->SetVolume(p, volume_);
}

float AudioSource::Volume() const {
    return volume_;
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = ClampPitch(pitch);
    if (PlayerId p = Player()) device_->SetPitch(p, pitch_);
}

float AudioSource::Pitch() const {
    return pitch_;
}

void AudioSource::Play() {
    PlayerId p = Player();
    if (!p) return;
    // Made when first played rather than when set, so tracks of screens never shown are never made; one
    // whose samples were let go is made again for a device that has no copy of its own.
    if (gLibrary && !device_->HasCopy(clip_.clip) && !gLibrary->Prepare(clip_.clip)) {
        if (!starting_) gStarting.push_back(this);
        starting_ = true;
        return;
    }
    StopStarting();
    Start();
}

void AudioSource::Start() {
    device_->Play(player_);
    // Once the device has its copy, ours would only sit there (a music track is ~1.6 MB).
    if (gLibrary && device_->HasCopy(clip_.clip)) gLibrary->Release(clip_.clip);
}

void AudioSource::StopStarting() {
    if (!starting_) return;
    starting_ = false;
    gStarting.erase(std::find(gStarting.begin(), gStarting.end(), this));
}

void StartReadyAudioSources() {
    for (size_t i = 0; i < gStarting.size();) {
        AudioSource* source = gStarting[i];
        // A source of a device gone (a test's, or one replaced) has no player to start any more.
        const bool gone = source->device_ != gDevice;
        if (!gone && gLibrary && !gLibrary->Prepare(source->clip_.clip)) {
            ++i;
            continue;
        }
        source->starting_ = false;
        gStarting.erase(gStarting.begin() + std::ptrdiff_t(i));
        if (!gone) source->Start();
    }
}

void AudioSource::Stop() {
    StopStarting();
    if (PlayerId p = Player()) device_->Stop(p);
}

bool AudioSource::IsPlaying() const {
    return starting_ || (player_ != NoPlayer && device_ && device_->IsPlaying(player_));
}

void AudioSource::Describe(FieldList<AudioSource>& f) {
    f.Add("Clip", &AudioSource::clip_);
    f.Add("Loop", &AudioSource::loop_);
    f.Add("Volume", &AudioSource::volume_).Range(0.0f, 1.0f);
    f.Add("Pitch", &AudioSource::pitch_);
}

}  // namespace bg
