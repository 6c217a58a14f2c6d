/*
 * Declares one audio entry and the manager that plays such entries by name through the SoundSink
 * interface. OnStart fills each entry's Source, which the play, stop and music steps then use.
 */
#pragma once

#include "core/function.h"
#include "core/variable.h"
#include "platform/audio_source.h"

#include <string>
#include <vector>

// One sound effect or music track of the audio manager.
struct Audio {
    std::string Name;
    // Filled by BuildPlayers at start, replacing whatever was set before.
    bg::Ref<bg::AudioSource> Source;
    bg::ClipRef Clip;
    bool Loop = false;
    // For a track this is also the level the fade in climbs to.
    float Volume = 0.5f;
    float Pitch = 1;

    static void Describe(bg::FieldList<Audio>& f) {
        f.Add("Name", &Audio::Name);
        f.Add("Source", &Audio::Source);
        f.Add("Clip", &Audio::Clip);
        f.Add("Loop", &Audio::Loop);
        f.Add("Volume", &Audio::Volume).Range(0.0f, 1.0f);
        f.Add("Pitch", &Audio::Pitch);
    }
};

// Plays sound effects by name and one music track per place, fading between them. Lives across reloads.
class ScrAudioManager : public bg::Component, public SoundSink {
public:
    static constexpr const char* kTypeName = "ScrAudioManager";
    enum class MusicState : int32_t { Initialise = 0, PlayTrack = 1, Playing = 2, Stop = 3, Stoped = 4, CrossFade = 5 };

    bg::ObjectRef SoundContainer;
    std::vector<Audio> Sounds;
    bg::ObjectRef MusicContainer;
    std::vector<Audio> Tracks;
    // Change of Volume per unit of Variable::DeltaTime: at 0.0025 a fade from 0 to 0.5 takes 200
    // units.
    float CrossFadeSpeed = 0.0025f;
    // Current music level, moved by the fades; sound effects do not use it.
    float Volume = 0;
    bg::Ref<bg::AudioSource> TrackSource;
    float TrackVolume = 0;
    // The place the current track was started for; once Variable::GameTypeIndex differs, Playing
    // moves on to the cross fade.
    Variable::GameType TrackIndex = Variable::GameType::World;
    MusicState MusicStateIndex = MusicState::Initialise;

    void OnStart() override;
    void OnFrame() override;
    void SoundPlay(std::string_view Name, float Volume, float Pitch) override;
    void SoundStop(std::string_view Name) override;

    static void Describe(bg::FieldList<ScrAudioManager>& f);

private:
    void SetTrack(std::string_view Name);
    void BuildPlayers(std::vector<Audio>& entries, bg::Object& container);
};

BG_ENUM_NAMES(ScrAudioManager::MusicState, {ScrAudioManager::MusicState::Initialise, "Initialise"},
              {ScrAudioManager::MusicState::PlayTrack, "PlayTrack"}, {ScrAudioManager::MusicState::Playing, "Playing"},
              {ScrAudioManager::MusicState::Stop, "Stop"}, {ScrAudioManager::MusicState::Stoped, "Stoped"},
              {ScrAudioManager::MusicState::CrossFade, "CrossFade"});
