/*
 * Gives each listed sound and track its own AudioSource at start, then plays sounds on request and
 * steers the music with a small state machine. OnFrame starts the track for the current place,
 * raises Volume to the track's level and, when the place changes, lowers it to 0 before starting
 * the next track. Turning Variable::Music off stops the tracks, and turning it on again goes back
 * through PlayTrack. Names are matched as substrings.
 */
#include "flow/audio_manager.h"

#include "platform/log.h"

#include <algorithm>

namespace {
std::string_view TrackName(Variable::GameType type) {
    switch (type) {
        case Variable::GameType::World:
            return "World";
        case Variable::GameType::Dungeon:
            return "Dungeon";
        case Variable::GameType::RaceTrack:
            return "RaceTrack";
    }
    return "World";
}
}  // namespace

void ScrAudioManager::Describe(bg::FieldList<ScrAudioManager>& f) {
    f.Add("SoundContainer", &ScrAudioManager::SoundContainer).Required();
    f.Add("Sounds", &ScrAudioManager::Sounds);
    f.Add("MusicContainer", &ScrAudioManager::MusicContainer).Required();
    f.Add("Tracks", &ScrAudioManager::Tracks);
    // A zero here would leave a fade out stuck in CrossFade, as Volume would not come down.
    f.Add("CrossFadeSpeed", &ScrAudioManager::CrossFadeSpeed).Above(0.0f);
    f.Add("Volume", &ScrAudioManager::Volume);
    f.Add("TrackSource", &ScrAudioManager::TrackSource);
    f.Add("TrackVolume", &ScrAudioManager::TrackVolume);
    f.Add("TrackIndex", &ScrAudioManager::TrackIndex);
    f.Add("MusicStateIndex", &ScrAudioManager::MusicStateIndex);
}

void ScrAudioManager::OnStart() {
    GetObject().GetScene()->MarkKeepAcrossReloads(&GetObject());
    BuildPlayers(Sounds, *SoundContainer);
    BuildPlayers(Tracks, *MusicContainer);
}

void ScrAudioManager::BuildPlayers(std::vector<Audio>& entries, bg::Object& container) {
    for (Audio& entry : entries) {
        // An unnamed entry takes its clip's name, or the lookups by name could not find it.
        if (entry.Name.empty() && entry.Clip) entry.Name = entry.Clip.Get()->Name;
        auto* source = container.Add<bg::AudioSource>();
        source->SetClip(entry.Clip.Get());
        source->SetLoop(entry.Loop);
        source->SetVolume(entry.Volume);
        source->SetPitch(entry.Pitch);
        entry.Source = source;
    }
}

void ScrAudioManager::SetTrack(std::string_view Name) {
    for (Audio& track : Tracks) {
        // The search goes on after a match, so the last matching track wins; with no match the
        // earlier TrackSource stays.
        if (track.Name.find(Name) != std::string::npos) {
            TrackSource = track.Source;
            TrackVolume = track.Volume;
        }
    }
}

void ScrAudioManager::SoundPlay(std::string_view Name, float Volume_, float Pitch) {
    if (!Variable::Sound) return;
    // Headless runs have nothing to hear; this line is how a script sees what the game asked to play.
    BG_LOG_DEBUG("audio", "play \"%.*s\"", static_cast<int>(Name.size()), Name.data());
    for (Audio& sound : Sounds) {
        // Every sound whose name contains Name plays, so a request for "Step" would also start
        // "StepWater".
        if (sound.Name.find(Name) == std::string::npos || !sound.Source) continue;
        sound.Source->Play();
        // A Volume_ of 0 means leave the level alone, not silence. A level or pitch set here stays
        // on the source for later plays.
        if (Volume_ != 0) sound.Source->SetVolume(Volume_);
        if (Pitch != Function::KeepPitch) sound.Source->SetPitch(Pitch);
    }
}

void ScrAudioManager::SoundStop(std::string_view Name) {
    if (!Variable::Sound) return;
    for (Audio& sound : Sounds) {
        if (sound.Name.find(Name) != std::string::npos && sound.Source) sound.Source->Stop();
    }
}

void ScrAudioManager::OnFrame() {
    switch (MusicStateIndex) {
        case MusicState::Initialise:
            MusicStateIndex = Variable::Music ? MusicState::PlayTrack : MusicState::Stoped;
            break;
        case MusicState::PlayTrack:
            SetTrack(TrackName(Variable::GameTypeIndex));
            if (TrackSource) {
                TrackSource->Play();
                // Volume is 0 after a cross fade, so the new track fades in; after Stop it resumes
                // at the level it had.
                TrackSource->SetVolume(Volume);
            }
            TrackIndex = Variable::GameTypeIndex;
            MusicStateIndex = MusicState::Playing;
            break;
        case MusicState::Playing:
            if (Volume < TrackVolume) {
                Volume = std::clamp(Volume + CrossFadeSpeed * Variable::DeltaTime, 0.0f, TrackVolume);
                if (TrackSource) TrackSource->SetVolume(Volume);
            }
            if (TrackIndex != Variable::GameTypeIndex) MusicStateIndex = MusicState::CrossFade;
            // Comes after the place check, so that switching music off wins when both happen in
            // one frame.
            if (!Variable::Music) MusicStateIndex = MusicState::Stop;
            break;
        case MusicState::Stop:
            // A cross fade only lowers a track's volume, so tracks other than the current one may
            // still be running.
            for (Audio& track : Tracks) {
                if (track.Source) track.Source->Stop();
            }
            MusicStateIndex = MusicState::Stoped;
            break;
        case MusicState::Stoped:
            if (Variable::Music) MusicStateIndex = MusicState::PlayTrack;
            break;
        case MusicState::CrossFade:
            Volume = std::clamp(Volume - CrossFadeSpeed * Variable::DeltaTime, 0.0f, TrackVolume);
            if (TrackSource) TrackSource->SetVolume(Volume);
            if (Volume <= 0) MusicStateIndex = MusicState::PlayTrack;
            break;
    }
}
