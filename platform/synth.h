#pragma once

// A small deterministic synthesiser: a JSON recipe renders into an AudioClip at load.
//
// An effect recipe lists timed voices. A music recipe is a step sequencer: tracks of note patterns
// played by one voice each, rendered as a seamless loop (what rings past the loop's end is mixed back
// into its start). Both pass through an optional echo and reverb, then a peak normaliser.
//
//   effect: {"sampleRate": 44100, "peakDb": -6, "tail": 0.2, "reverb": {...}, "echo": {...},
//            "voices": [{"wave": "square", "freq": "A5", "start": 0, "duration": 0.1, ...}]}
//   music:  {"sampleRate": 22050, "peakDb": -14, "bpm": 100, "stepsPerBeat": 4, "steps": 256,
//            "tracks": [{"voice": {...}, "gain": 0.5, "gate": 0.9,
//                        "patterns": {"A": "C3 - - . G2 . | ..."}, "order": ["A", "A"]}]}
//
// Pattern steps: a note ("C4", "Eb3", "F#5"), a chord ("C4+E4+G4"), "-" holding the previous step's
// notes one step longer, "." a rest, "x"/"X" a soft/accented hit at the voice's own freq; "|" is ignored.
// A track's order repeats until the loop's steps are filled.
//
// Voice fields (all optional but a frequency for tonal waves; times in seconds, pitches in Hz or as
// note names): wave (square|triangle|saw|sine|noise), pulseWidth, freq, slideTo, slideSemitones,
// slideTime, arpeggio (list of notes), arpeggioStep, envelope {attack, decay, sustain, release},
// vibrato {rate, depth (semitones), delay}, filter {type (lowpass|highpass|bandpass), cutoff,
// cutoffEnd, resonance}, gain, seed, and for effects start and duration (the gate, before release).
// A noise voice with a freq is sample-and-hold noise at that rate, which sweeps with the pitch.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace bg {

enum class Waveform { Square, Triangle, Saw, Sine, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass };

struct Envelope {
    float Attack = 0.005f;
    float Decay = 0.1f;
    float Sustain = 0.7f;
    float Release = 0.05f;
};

struct Vibrato {
    float Rate = 0.0f;   // Hz
    float Depth = 0.0f;  // semitones either side
    float Delay = 0.0f;  // seconds after the note starts
};

struct FilterSpec {
    FilterType Type = FilterType::None;
    float Cutoff = 20000.0f;
    float CutoffEnd = -1.0f;  // swept to over the voice's whole sound; negative: no sweep
    float Resonance = 0.0f;   // 0..0.95
};

struct VoiceSpec {
    Waveform Wave = Waveform::Square;
    float PulseWidth = 0.5f;
    float Freq = 0.0f;            // Hz; 0 for white noise
    float SlideTo = 0.0f;         // Hz; 0: no slide unless SlideSemitones
    float SlideSemitones = 0.0f;  // relative slide, for voices played at many pitches
    float SlideTime = 0.0f;       // 0: over the gate
    std::vector<float> Arpeggio;  // semitones above Freq, one per ArpeggioStep, holding the last
    float ArpeggioStep = 0.06f;
    Envelope Env;
    Vibrato Vib;
    FilterSpec Filter;
    float Gain = 1.0f;
    uint32_t Seed = 1;
    float Start = 0.0f;
    float Duration = 0.1f;
};

struct ReverbSpec {
    float Mix = 0.0f;  // wet level; 0 bypasses
    float Room = 0.5f;
    float Damping = 0.5f;
};

struct EchoSpec {
    float Delay = 0.0f;  // seconds; 0 bypasses
    float Feedback = 0.3f;
    float Mix = 0.4f;
};

struct NoteEvent {
    float Freq = 0.0f;
    float Start = 0.0f;     // seconds
    float Duration = 0.0f;  // gate
    float Velocity = 1.0f;
};

struct MusicTrack {
    VoiceSpec Voice;
    float Gain = 1.0f;
    std::vector<NoteEvent> Notes;  // flattened from the patterns when parsed
};

struct SoundRecipe {
    int SampleRate = 44100;
    float PeakDb = -6.0f;
    float Tail = 0.1f;  // seconds after the last voice ends (effects) or rendered past the loop (music)
    ReverbSpec Reverb;
    EchoSpec Echo;
    std::vector<VoiceSpec> Voices;  // effects
    bool IsMusic = false;
    float LoopLength = 0.0f;  // seconds, music only
    std::vector<MusicTrack> Tracks;
};

// label names the recipe in messages ("sounds/SndStep.json"). On failure error holds
// "<label>: <field path>: <what is wrong>".
bool ParseSoundRecipe(std::string_view jsonText, std::string_view label, SoundRecipe* out,
                      std::string* error);
bool LoadSoundRecipe(const std::filesystem::path& file, SoundRecipe* out, std::string* error);

// Deterministic: the same recipe gives the same samples.
AudioClip RenderSound(const SoundRecipe& recipe, std::string name);

// MIDI-style note number of "C4", "Eb3", "F#5" (C4 = 60, A4 = 69 = 440 Hz); false when it is no note.
bool ParseNoteName(std::string_view text, int* midi);
float NoteFrequency(int midi);

}  // namespace bg
