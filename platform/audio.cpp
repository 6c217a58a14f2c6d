#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/log.h"
#include "platform/synth.h"

namespace bg {

float AudioClip::Length() const {
    if (SampleRate <= 0) return 0.0f;
    return float(Frames()) / float(SampleRate);
}

float ClampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;  // also NaN
    return std::min(volume, 1.0f);
}

float ClampPitch(float pitch) {
    if (std::isnan(pitch)) return 1.0f;
    return std::clamp(pitch, MinPitch, MaxPitch);
}

float PlaybackRate(float pitch) {
    return std::max(ClampPitch(pitch), MinPlaybackRate);
}

// ---- clip library ----

struct ClipLibrary::Entry {
    SoundRecipe Recipe;
    std::unique_ptr<AudioClip> Clip;
};

ClipLibrary::ClipLibrary() = default;
ClipLibrary::~ClipLibrary() = default;

bool ClipLibrary::LoadFolder(const std::filesystem::path& folder, std::string* error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json") files.push_back(it->path());
    }
    if (ec) {
        if (error) *error = folder.generic_string() + ": cannot read the folder: " + ec.message();
        return false;
    }
    std::sort(files.begin(), files.end());

    bool ok = true;
    std::string problems;
    for (const auto& file : files) {
        auto entry = std::make_unique<Entry>();
        std::string problem;
        if (!LoadSoundRecipe(file, &entry->Recipe, &problem)) {
            if (!problems.empty()) problems += '\n';
            problems += problem;
            ok = false;
            continue;
        }
        Entries[file.stem().string()] = std::move(entry);
    }
    if (error) *error = problems;
    return ok;
}

const AudioClip* ClipLibrary::Find(std::string_view name) {
    auto it = Entries.find(name);
    if (it == Entries.end()) return nullptr;
    Entry& e = *it->second;
    if (!e.Clip) {
        e.Clip = std::make_unique<AudioClip>(RenderSound(e.Recipe, it->first));
        e.Recipe = SoundRecipe{};  // the clip is all that is needed from now on
    }
    return e.Clip.get();
}

void ClipLibrary::SynthesiseAll() {
    for (const auto& [name, entry] : Entries)
        Find(name);
}

std::vector<std::string> ClipLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : Entries)
        names.push_back(name);
    return names;
}

bool ClipLibrary::Contains(std::string_view name) const {
    return Entries.find(name) != Entries.end();
}

// ---- silent backend ----

SilentAudioDevice::Player* SilentAudioDevice::Find(PlayerId id) {
    auto it = Players.find(id);
    return it == Players.end() ? nullptr : &it->second;
}

const SilentAudioDevice::Player* SilentAudioDevice::Find(PlayerId id) const {
    auto it = Players.find(id);
    return it == Players.end() ? nullptr : &it->second;
}

PlayerId SilentAudioDevice::CreatePlayer() {
    PlayerId id = NextId++;
    Players[id] = Player{};
    return id;
}

void SilentAudioDevice::DestroyPlayer(PlayerId id) {
    Players.erase(id);
}

void SilentAudioDevice::SetClip(PlayerId id, const AudioClip* clip) {
    if (Player* p = Find(id)) {
        p->Clip = clip;
        p->Playing = false;
        p->Position = 0.0;
    }
}

void SilentAudioDevice::SetLoop(PlayerId id, bool loop) {
    if (Player* p = Find(id)) p->Loop = loop;
}

void SilentAudioDevice::SetVolume(PlayerId id, float volume) {
    if (Player* p = Find(id)) p->Volume = ClampVolume(volume);
}

void SilentAudioDevice::SetPitch(PlayerId id, float pitch) {
    if (Player* p = Find(id)) p->Pitch = ClampPitch(pitch);
}

void SilentAudioDevice::Play(PlayerId id) {
    if (Player* p = Find(id)) {
        p->Playing = p->Clip && p->Clip->Frames() > 0;
        p->Position = 0.0;
    }
}

void SilentAudioDevice::Stop(PlayerId id) {
    if (Player* p = Find(id)) {
        p->Playing = false;
        p->Position = 0.0;
    }
}

bool SilentAudioDevice::IsPlaying(PlayerId id) const {
    const Player* p = Find(id);
    return p && p->Playing;
}

float SilentAudioDevice::Volume(PlayerId id) const {
    const Player* p = Find(id);
    return p ? p->Volume : 1.0f;
}

float SilentAudioDevice::Pitch(PlayerId id) const {
    const Player* p = Find(id);
    return p ? p->Pitch : 1.0f;
}

bool SilentAudioDevice::Loop(PlayerId id) const {
    const Player* p = Find(id);
    return p && p->Loop;
}

const AudioClip* SilentAudioDevice::Clip(PlayerId id) const {
    const Player* p = Find(id);
    return p ? p->Clip : nullptr;
}

void SilentAudioDevice::Update(double seconds) {
    if (IsPaused || !(seconds > 0.0)) return;
    for (auto& [id, p] : Players) {
        if (!p.Playing) continue;
        const double length = p.Clip->Length();
        p.Position += seconds * PlaybackRate(p.Pitch);
        if (p.Position < length) continue;
        if (p.Loop) {
            p.Position = std::fmod(p.Position, length);
        } else {
            p.Playing = false;
            p.Position = 0.0;
        }
    }
}

std::unique_ptr<AudioDevice> CreateAudioDevice(bool headless) {
    if (headless) return std::make_unique<SilentAudioDevice>();
    std::string reason;
    if (auto device = CreateOpenAlAudioDevice(&reason)) return device;
    BG_LOG_WARN("audio", "no sound device (%s), playing silently", reason.c_str());
    return std::make_unique<SilentAudioDevice>();
}

}  // namespace bg
