/*
 * Turns a JSON sound recipe into a mono 16-bit clip in two stages. Parsing checks the recipe field
 * by field and throws a RecipeError at the first problem; ParseSoundRecipe catches it and turns it
 * into a message, so the renderer can rely on ranges checked here. An effect's voices carry their
 * own start times, while a music track's patterns are flattened into timed notes over one loop.
 * Both kinds add voices into a float Mix through RenderVoice, then run echo and reverb in place.
 * ToSamples scales the result to the recipe's peak, so gains in a recipe set relative levels.
 */
#include "platform/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <utility>

namespace bg {

namespace {

using nlohmann::json;

constexpr float kPi = 3.14159265358979f;
// Pitch, vibrato, slides and filter sweeps move at this many samples per step; the envelope is
// interpolated across it. Keeps tan/pow out of the per-sample loop.
constexpr int kControlBlock = 16;
// EnvelopeAt raises shorter attacks to this, so a note starts from zero level even with an attack
// of 0.
constexpr float kMinAttack = 0.001f;
// Shorter releases are raised to this in both EnvelopeAt and VoiceSeconds. EnvelopeAt divides by
// the release, so a plain 0 would give 0/0 at the end of the gate.
constexpr float kMinRelease = 0.002f;
// Limits a voice's start, its duration, and their sum with the release. The recipe's tail comes on
// top.
constexpr float kMaxEffectSeconds = 20.0f;
// Limits the mix buffer, which the ranges of the single fields do not: 8192 steps at 20 bpm and
// one step per beat would be 24576 seconds.
constexpr float kMaxLoopSeconds = 180.0f;

// ---- recipe parsing ----

struct RecipeError {
    std::string Path;
    std::string Message;
};

// Being noreturn lets functions such as PitchValue and ParseWave end on a call to it without
// returning a value.
[[noreturn]] void Fail(const std::string& path, std::string message) {
    throw RecipeError{path, std::move(message)};
}

// An empty path stands for the document itself, so a top-level field reads "bpm" and not ".bpm".
std::string Field(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// Stream output drops trailing zeros, so a limit prints as 0.95 where std::to_string would print
// 0.950000.
std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Refusing unknown keys catches a misspelled field, which would otherwise silently fall back to
// its default. A field added to a parser must also be added to the list it passes here, or recipes
// that use it are rejected.
void CheckObject(const json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
    if (!obj.is_object()) Fail(path, "expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Fail(path, "unknown field " + Quoted(it.key()));
    }
}

// The pointer refers into obj, so it is good only while the document lives unchanged. A key whose
// value is JSON null counts as present and then fails the caller's type check.
const json* Member(const json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// A missing key gives the fallback without a range check; lo and hi, both inclusive, apply to
// values from the recipe.
float ReadNumber(const json& obj, std::string_view key, const std::string& path, float fallback, float lo,
                 float hi) {
    const json* v = Member(obj, key);
    if (!v) return fallback;
    std::string field = Field(path, key);
    if (!v->is_number()) Fail(field, "expected a number");
    float x = v->get<float>();
    // Negating the whole range test makes a NaN fail too, since comparisons with NaN are false.
    if (!(x >= lo && x <= hi))
        Fail(field, "must be between " + Number(lo) + " and " + Number(hi) + ", not " + Number(x));
    return x;
}

// Checks presence first, so the 0 passed on as fallback is never the result.
float RequireNumber(const json& obj, std::string_view key, const std::string& path, float lo, float hi) {
    if (!Member(obj, key)) Fail(Field(path, key), "missing");
    return ReadNumber(obj, key, path, 0.0f, lo, hi);
}

// A pitch is Hz or a note name.
float PitchValue(const json& v, const std::string& field) {
    if (v.is_number()) {
        float hz = v.get<float>();
        if (!(hz > 0.0f && hz <= 20000.0f))
            Fail(field, "frequency must be in (0, 20000] Hz, not " + Number(hz));
        return hz;
    }
    // Note names cover MIDI 0 to 127, about 8.2 to 12544 Hz, which lies inside the range allowed
    // for plain numbers.
    if (v.is_string()) {
        int midi = 0;
        const std::string& text = v.get_ref<const std::string&>();
        if (!ParseNoteName(text, &midi)) Fail(field, "bad note " + Quoted(text));
        return NoteFrequency(midi);
    }
    Fail(field, "expected a frequency or a note name");
}

// Given pitches are above zero, so callers pass 0 or -1 as the fallback to mean "not given" and
// later test for > 0.
float ReadPitch(const json& obj, std::string_view key, const std::string& path, float fallback) {
    const json* v = Member(obj, key);
    return v ? PitchValue(*v, Field(path, key)) : fallback;
}

Waveform ParseWave(const json& obj, const std::string& path) {
    const json* v = Member(obj, "wave");
    std::string field = Field(path, "wave");
    if (!v) Fail(field, "missing");
    if (!v->is_string()) Fail(field, "expected a text");
    static const std::pair<const char*, Waveform> kWaves[] = {{"square", Waveform::Square},
                                                              {"triangle", Waveform::Triangle},
                                                              {"saw", Waveform::Saw},
                                                              {"sine", Waveform::Sine},
                                                              {"noise", Waveform::Noise}};
    const std::string& name = v->get_ref<const std::string&>();
    for (const auto& [text, wave] : kWaves)
        if (name == text) return wave;
    Fail(field, "unknown wave " + Quoted(name));
}

// Starts from the defaults of Envelope and overwrites what the recipe gives. Times are in seconds,
// and a 0 attack or release is accepted because EnvelopeAt raises it.
Envelope ParseEnvelope(const json& obj, const std::string& path) {
    CheckObject(obj, path, {"attack", "decay", "sustain", "release"});
    Envelope e;
    e.Attack = ReadNumber(obj, "attack", path, e.Attack, 0.0f, 10.0f);
    e.Decay = ReadNumber(obj, "decay", path, e.Decay, 0.0f, 10.0f);
    e.Sustain = ReadNumber(obj, "sustain", path, e.Sustain, 0.0f, 1.0f);
    e.Release = ReadNumber(obj, "release", path, e.Release, 0.0f, 10.0f);
    return e;
}

// Depth is in semitones, as RenderVoice divides it by 12 to get octaves; rate is in cycles per
// second and delay in seconds from the note's start.
Vibrato ParseVibrato(const json& obj, const std::string& path) {
    CheckObject(obj, path, {"rate", "depth", "delay"});
    Vibrato v;
    v.Rate = ReadNumber(obj, "rate", path, v.Rate, 0.0f, 50.0f);
    v.Depth = ReadNumber(obj, "depth", path, v.Depth, 0.0f, 12.0f);
    v.Delay = ReadNumber(obj, "delay", path, v.Delay, 0.0f, 10.0f);
    return v;
}

FilterSpec ParseFilter(const json& obj, const std::string& path) {
    CheckObject(obj, path, {"type", "cutoff", "cutoffEnd", "resonance"});
    FilterSpec f;
    // Set before looking for "type", so a filter object without one is a low-pass.
    f.Type = FilterType::LowPass;
    if (const json* t = Member(obj, "type")) {
        std::string field = Field(path, "type");
        if (!t->is_string()) Fail(field, "expected a text");
        const std::string& name = t->get_ref<const std::string&>();
        if (name == "lowpass")
            f.Type = FilterType::LowPass;
        else if (name == "highpass")
            f.Type = FilterType::HighPass;
        else if (name == "bandpass")
            f.Type = FilterType::BandPass;
        else
            Fail(field, "unknown filter " + Quoted(name));
    }
    // ReadPitch would quietly use the default for a missing cutoff, so its presence is checked by
    // hand.
    if (!Member(obj, "cutoff")) Fail(Field(path, "cutoff"), "missing");
    f.Cutoff = ReadPitch(obj, "cutoff", path, f.Cutoff);
    // Minus one means no sweep: RenderVoice sweeps the cutoff only when CutoffEnd is above zero.
    f.CutoffEnd = ReadPitch(obj, "cutoffEnd", path, -1.0f);
    // The limit below 1 keeps the damping in Svf::Tune, 2 - 2 * resonance, above zero: 0.95 leaves
    // 0.1. At zero damping the filter would ring on without dying away.
    f.Resonance = ReadNumber(obj, "resonance", path, f.Resonance, 0.0f, 0.95f);
    return f;
}

// Effects place each voice in time; music voices are instruments the patterns play.
VoiceSpec ParseVoice(const json& obj, const std::string& path, bool timed) {
    // The two lists differ only in start and duration, so a music voice that gives either is
    // rejected instead of having it ignored.
    if (timed) {
        CheckObject(obj, path,
                    {"wave", "pulseWidth", "freq", "slideTo", "slideSemitones", "slideTime", "arpeggio",
                     "arpeggioStep", "envelope", "vibrato", "filter", "gain", "seed", "start", "duration"});
    } else {
        CheckObject(obj, path,
                    {"wave", "pulseWidth", "freq", "slideTo", "slideSemitones", "slideTime", "arpeggio",
                     "arpeggioStep", "envelope", "vibrato", "filter", "gain", "seed"});
    }
    VoiceSpec v;
    v.Wave = ParseWave(obj, path);
    v.PulseWidth = ReadNumber(obj, "pulseWidth", path, v.PulseWidth, 0.05f, 0.95f);
    v.Freq = ReadPitch(obj, "freq", path, 0.0f);
    // Noise needs no freq: without one it draws a new value per sample, with one it holds a value
    // for a whole cycle. Music voices may also leave it out, because notes bring their own pitch;
    // ParseTrack checks the hits that do not.
    if (timed && v.Wave != Waveform::Noise && v.Freq <= 0.0f) Fail(Field(path, "freq"), "missing");
    v.SlideTo = ReadPitch(obj, "slideTo", path, 0.0f);
    v.SlideSemitones = ReadNumber(obj, "slideSemitones", path, 0.0f, -96.0f, 96.0f);
    // RenderVoice lets slideSemitones override slideTo, so a recipe with both would lose one
    // without notice.
    if (v.SlideTo > 0.0f && v.SlideSemitones != 0.0f)
        Fail(Field(path, "slideSemitones"), "use either slideTo or slideSemitones");
    if (v.SlideTo > 0.0f && v.Freq <= 0.0f) Fail(Field(path, "slideTo"), "needs a freq to slide from");
    // Zero, the default, makes the slide last as long as the note's gate.
    v.SlideTime = ReadNumber(obj, "slideTime", path, 0.0f, 0.0f, 20.0f);
    if (const json* arp = Member(obj, "arpeggio")) {
        std::string field = Field(path, "arpeggio");
        if (!arp->is_array() || arp->empty()) Fail(field, "expected a list of notes");
        if (v.Freq <= 0.0f) Fail(field, "needs a freq the notes are relative to");
        for (size_t i = 0; i < arp->size(); ++i) {
            float hz = PitchValue((*arp)[i], Index(field, i));
            // Stored as semitones above freq, so in music the figure moves along with the note
            // played. With freq 440, an entry of E5 (659.26 Hz) becomes 12 * log2(1.498), about 7.
            v.Arpeggio.push_back(12.0f * std::log2(hz / v.Freq));
        }
    }
    // The lower limit matters because RenderVoice divides the time by this step.
    v.ArpeggioStep = ReadNumber(obj, "arpeggioStep", path, v.ArpeggioStep, 0.005f, 10.0f);
    if (const json* e = Member(obj, "envelope")) v.Env = ParseEnvelope(*e, Field(path, "envelope"));
    if (const json* e = Member(obj, "vibrato")) v.Vib = ParseVibrato(*e, Field(path, "vibrato"));
    if (const json* e = Member(obj, "filter")) v.Filter = ParseFilter(*e, Field(path, "filter"));
    v.Gain = ReadNumber(obj, "gain", path, v.Gain, 0.0f, 4.0f);
    // Passing through a float loses nothing for whole numbers here: the limit of 1e6 is below
    // 2^24, up to which floats hold integers exactly. A fraction is dropped.
    v.Seed = uint32_t(ReadNumber(obj, "seed", path, float(v.Seed), 0.0f, 1e6f));
    if (timed) {
        v.Start = ReadNumber(obj, "start", path, 0.0f, 0.0f, kMaxEffectSeconds);
        v.Duration = ReadNumber(obj, "duration", path, v.Duration, 0.0f, kMaxEffectSeconds);
    }
    return v;
}

ReverbSpec ParseReverb(const json& obj, const std::string& path) {
    CheckObject(obj, path, {"mix", "room", "damping"});
    ReverbSpec r;
    // The fallback is a literal 0.3, so an empty reverb object is enough to switch the reverb on.
    r.Mix = ReadNumber(obj, "mix", path, 0.3f, 0.0f, 1.0f);
    r.Room = ReadNumber(obj, "room", path, r.Room, 0.0f, 1.0f);
    r.Damping = ReadNumber(obj, "damping", path, r.Damping, 0.0f, 1.0f);
    return r;
}

EchoSpec ParseEcho(const json& obj, const std::string& path) {
    CheckObject(obj, path, {"delay", "feedback", "mix"});
    EchoSpec e;
    if (!Member(obj, "delay")) Fail(Field(path, "delay"), "missing");
    e.Delay = ReadNumber(obj, "delay", path, e.Delay, 0.001f, 2.0f);
    // Staying below 1 makes the repeats fade; at 0.9 each is a tenth quieter than the one before.
    e.Feedback = ReadNumber(obj, "feedback", path, e.Feedback, 0.0f, 0.9f);
    e.Mix = ReadNumber(obj, "mix", path, e.Mix, 0.0f, 1.0f);
    return e;
}

// One token of a pattern. A Hold has no pitch of its own: it lengthens the Play before it when
// ParseTrack counts held steps.
struct Step {
    enum Kind { Rest, Hold, Play } Kind = Rest;
    std::vector<float> Freqs;  // empty with Play: a hit at the voice's freq
    float Velocity = 1.0f;
    std::string Where;  // field path, for messages about the flattened sequence
};

// Tokens are split at whitespace, so a bar line must stand apart from the notes; it takes no step
// and does not count in Where. "C4 - | . x" gives Play, Hold, Rest and a soft Play. An empty text
// gives no steps, which ParseTrack refuses only if the whole order adds up to none.
std::vector<Step> ParsePattern(const json& text, const std::string& path) {
    if (!text.is_string()) Fail(path, "expected a text of steps");
    std::vector<Step> steps;
    std::istringstream in(text.get<std::string>());
    std::string token;
    while (in >> token) {
        if (token == "|") continue;
        Step s;
        s.Where = Index(path, steps.size());
        if (token == ".") {
            s.Kind = Step::Rest;
        } else if (token == "-") {
            s.Kind = Step::Hold;
        } else if (token == "x" || token == "X") {
            s.Kind = Step::Play;
            s.Velocity = token == "x" ? 0.6f : 1.0f;
        } else {
            s.Kind = Step::Play;
            size_t begin = 0;
            // The <= lets a trailing plus sign be seen. "C4+" comes round once more with begin
            // equal to the size, takes an empty note and fails; "C4+E4" ends with begin one past
            // the size.
            while (begin <= token.size()) {
                size_t end = token.find('+', begin);
                if (end == std::string::npos) end = token.size();
                std::string note = token.substr(begin, end - begin);
                int midi = 0;
                if (!ParseNoteName(note, &midi)) Fail(s.Where, "bad note " + Quoted(note));
                s.Freqs.push_back(NoteFrequency(midi));
                begin = end + 1;
            }
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

// Flattens the track's order into exactly loopSteps steps, checks them in that final sequence, and
// turns Plays into NoteEvents. Checking after flattening matters because whether a hold is legal
// depends on the pattern that comes before it.
MusicTrack ParseTrack(const json& obj, const std::string& path, int loopSteps, float stepSeconds) {
    CheckObject(obj, path, {"name", "voice", "gain", "gate", "patterns", "order"});
    MusicTrack track;
    const json* voice = Member(obj, "voice");
    if (!voice) Fail(Field(path, "voice"), "missing");
    track.Voice = ParseVoice(*voice, Field(path, "voice"), false);
    track.Gain = ReadNumber(obj, "gain", path, 1.0f, 0.0f, 4.0f);
    // The share of a note's held time that sounds before its release begins.
    float gate = ReadNumber(obj, "gate", path, 0.9f, 0.05f, 1.0f);

    const json* patterns = Member(obj, "patterns");
    std::string patternsPath = Field(path, "patterns");
    if (!patterns) Fail(patternsPath, "missing");
    if (!patterns->is_object()) Fail(patternsPath, "expected an object of named patterns");
    // Patterns are parsed even if the order does not name them, so their mistakes are reported
    // too. The lists below keep pointers into this map's vectors, so it must not change after this
    // loop.
    std::map<std::string, std::vector<Step>> byName;
    for (auto it = patterns->begin(); it != patterns->end(); ++it)
        byName[it.key()] = ParsePattern(it.value(), Field(patternsPath, it.key()));

    const json* order = Member(obj, "order");
    std::string orderPath = Field(path, "order");
    if (!order) Fail(orderPath, "missing");
    if (!order->is_array() || order->empty()) Fail(orderPath, "expected a list of pattern names");
    std::vector<const std::vector<Step>*> sequence;
    size_t orderSteps = 0;
    for (size_t i = 0; i < order->size(); ++i) {
        const json& name = (*order)[i];
        if (!name.is_string()) Fail(Index(orderPath, i), "expected a pattern name");
        auto found = byName.find(name.get<std::string>());
        if (found == byName.end())
            Fail(Index(orderPath, i), "unknown pattern " + Quoted(name.get<std::string>()));
        sequence.push_back(&found->second);
        orderSteps += found->second.size();
    }
    // Without this check the filling loop below would run forever, since no pass would add a step.
    if (orderSteps == 0) Fail(orderPath, "the patterns have no steps");

    // The order repeats to fill the loop; the loop then repeats itself, so a note held over the end
    // carries on from the start.
    std::vector<const Step*> steps;
    steps.reserve(size_t(loopSteps));
    // Cuts the order off wherever the loop ends: one 16-step pattern in a 40-step loop plays twice
    // in full and then its first 8 steps.
    for (size_t i = 0; steps.size() < size_t(loopSteps); i = (i + 1) % sequence.size())
        for (const Step& s : *sequence[i])
            if (steps.size() < size_t(loopSteps)) steps.push_back(&s);

    bool anyNote = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = *steps[i];
        if (s.Kind == Step::Play) anyNote = true;
        // Step 0 looks back at the last step, because the loop joins there. Adding the size before
        // subtracting 1 keeps the unsigned index from going below zero.
        if (s.Kind == Step::Hold && steps[(i + steps.size() - 1) % steps.size()]->Kind == Step::Rest)
            Fail(s.Where, "\"-\" holds nothing: it follows a rest");
        if (s.Kind == Step::Play && s.Freqs.empty() && track.Voice.Freq <= 0.0f &&
            track.Voice.Wave != Waveform::Noise)
            Fail(s.Where, "a hit plays the voice's freq, which is missing");
    }
    // In a track made of holds alone, each follows another hold, so the check above passes it;
    // this one catches it.
    if (!anyNote) {
        for (const Step* s : steps)
            if (s->Kind == Step::Hold) Fail(s->Where, "\"-\" holds nothing: the track plays no note");
    }

    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = *steps[i];
        if (s.Kind != Step::Play) continue;
        size_t held = 1;
        // Counts holds across the loop's seam and stops after one full lap, which a single note
        // held all the way would otherwise exceed. In 16 steps, a note at 14 with holds at 15, 0
        // and 1 gets held = 4 and runs past the loop's end, where RenderMusic folds it back.
        while (held < steps.size() && steps[(i + held) % steps.size()]->Kind == Step::Hold)
            ++held;
        NoteEvent e;
        e.Start = float(i) * stepSeconds;
        // With steps of 0.125 s and a gate of 0.9, a note held for 4 steps sounds for 0.45 s
        // before its release.
        e.Duration = float(held) * stepSeconds * gate;
        e.Velocity = s.Velocity;
        // A hit takes the voice's freq. For noise that may be 0, which RenderVoice plays as unheld
        // noise.
        if (s.Freqs.empty()) {
            e.Freq = track.Voice.Freq;
            track.Notes.push_back(e);
        }
        // The notes of a chord become separate events that share start, length and velocity.
        for (float f : s.Freqs) {
            e.Freq = f;
            track.Notes.push_back(e);
        }
    }
    return track;
}

// The presence of "tracks" makes the recipe music and "voices" makes it an effect; exactly one
// must be there. The choice also sets the defaults for sample rate, peak and tail.
SoundRecipe ParseRecipe(const json& doc) {
    SoundRecipe r;
    if (!doc.is_object()) Fail("", "expected an object");
    bool music = doc.contains("tracks");
    if (music && doc.contains("voices")) Fail("", "has both \"voices\" and \"tracks\"");
    if (!music && !doc.contains("voices")) Fail("", "needs \"voices\" (an effect) or \"tracks\" (music)");
    if (music) {
        CheckObject(
            doc, "",
            {"sampleRate", "peakDb", "tail", "reverb", "echo", "bpm", "stepsPerBeat", "steps", "tracks"});
    } else {
        CheckObject(doc, "", {"sampleRate", "peakDb", "tail", "reverb", "echo", "voices"});
    }
    r.IsMusic = music;
    r.SampleRate = int(ReadNumber(doc, "sampleRate", "", music ? 22050.0f : 44100.0f, 8000.0f, 48000.0f));
    r.PeakDb = ReadNumber(doc, "peakDb", "", music ? -14.0f : -6.0f, -60.0f, 0.0f);
    r.Tail = ReadNumber(doc, "tail", "", music ? 2.5f : 0.1f, 0.0f, 10.0f);
    if (const json* v = Member(doc, "reverb")) r.Reverb = ParseReverb(*v, "reverb");
    if (const json* v = Member(doc, "echo")) r.Echo = ParseEcho(*v, "echo");

    if (!music) {
        const json& voices = doc["voices"];
        if (!voices.is_array() || voices.empty()) Fail("voices", "expected a list of voices");
        for (size_t i = 0; i < voices.size(); ++i) {
            VoiceSpec v = ParseVoice(voices[i], Index("voices", i), true);
            // Voices without a seed get their position as one, so two noise voices in an effect do
            // not play the same noise on top of each other.
            if (!Member(voices[i], "seed")) v.Seed = uint32_t(i + 1);
            if (v.Start + v.Duration + v.Env.Release > kMaxEffectSeconds)
                Fail(Index("voices", i), "ends after " + Number(kMaxEffectSeconds) + " s");
            r.Voices.push_back(std::move(v));
        }
        return r;
    }

    float bpm = RequireNumber(doc, "bpm", "", 20.0f, 300.0f);
    // The fraction is dropped here and for steps, so 4.5 counts as 4.
    int stepsPerBeat = int(ReadNumber(doc, "stepsPerBeat", "", 4.0f, 1.0f, 16.0f));
    int loopSteps = int(RequireNumber(doc, "steps", "", 1.0f, 8192.0f));
    // At 120 bpm with 4 steps per beat this is 60 / 120 / 4 = 0.125 s, so 64 steps make an 8
    // second loop.
    float stepSeconds = 60.0f / bpm / float(stepsPerBeat);
    r.LoopLength = float(loopSteps) * stepSeconds;
    if (r.LoopLength > kMaxLoopSeconds)
        Fail("steps", "the loop is longer than " + Number(kMaxLoopSeconds) + " s");
    const json& tracks = doc["tracks"];
    if (!tracks.is_array() || tracks.empty()) Fail("tracks", "expected a list of tracks");
    for (size_t i = 0; i < tracks.size(); ++i)
        r.Tracks.push_back(ParseTrack(tracks[i], Index("tracks", i), loopSteps, stepSeconds));
    return r;
}

// ---- rendering ----

// xorshift32: fixed algorithm, so noise is the same everywhere.
struct Noise {
    uint32_t State = 1;
    // Xorshift maps zero to zero, so a seed of 0 would give silence; it is swapped for a fixed
    // non-zero value. From a non-zero state it cannot reach zero.
    explicit Noise(uint32_t seed) : State(seed ? seed : 0x6D2B79F5u) {}
    float Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        // Reading the bits as a signed number and dividing by 2^31 gives a value from -1 to 1.
        return float(int32_t(State)) * (1.0f / 2147483648.0f);
    }
};

// Bhaskara-style parabola with one refinement; error about 1e-3, plenty for a voice.
float FastSin(float phase) {
    float x = phase * 2.0f * kPi - kPi;  // sin(2*pi*phase) == -sin(x)
    // Holds only for phases from 0 to 1, so callers wrap theirs first. At 0.25, x is -pi/2, the
    // parabola gives -2 + 1 = -1, the refinement leaves that alone and the result is 1.
    float y = (4.0f / kPi) * x - (4.0f / (kPi * kPi)) * x * std::fabs(x);
    y = 0.225f * (y * std::fabs(y) - y) + y;
    return -y;
}

// Removes the step of a naive saw/square at a phase wrap, which is what makes them fizz.
float PolyBlep(float t, float dt) {
    // t is the phase and dt its step per sample. The correction is non-zero only within one step
    // of the wrap, near +1 just before it and -1 at it, which pulls the jump of a saw or square to
    // the middle. With dt 0 neither branch is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Level at t seconds for a note let go at gate: a straight rise to 1, a squared fall to the
// sustain level, then a squared release to 0.
float EnvelopeAt(const Envelope& env, float gate, float t) {
    float attack = std::max(env.Attack, kMinAttack);
    float release = std::max(env.Release, kMinRelease);
    auto held = [&](float u) {
        if (u < attack) return u / attack;
        u -= attack;
        // With a decay of 0 this is false, which avoids the division and goes straight to the
        // sustain level.
        if (u < env.Decay) {
            float x = 1.0f - u / env.Decay;
            return env.Sustain + (1.0f - env.Sustain) * x * x;
        }
        return env.Sustain;
    };
    if (t < gate) return held(t);
    float x = (t - gate) / release;
    if (x >= 1.0f) return 0.0f;
    float y = 1.0f - x;
    // The release starts from the level reached at the gate, so a note let go early does not jump.
    // With an attack of 0.1 s and a gate of 0.05 s it falls from 0.5.
    return held(gate) * y * y;
}

// State-variable filter with its memory in Ic1 and Ic2 and its coefficients set by Tune. Tune
// leaves the memory alone, so a sweep can retune in mid-note without a break. It must be called
// before Run: with the initial zero coefficients a low-pass gives silence.
struct Svf {
    float Ic1 = 0.0f, Ic2 = 0.0f;
    float A1 = 0.0f, A2 = 0.0f, A3 = 0.0f, K = 2.0f;
    void Tune(float cutoff, float resonance, int sampleRate) {
        // The tangent below shoots up as the cutoff nears half the sample rate, so the cutoff
        // stops at 0.45 of the rate, 3600 Hz at 8000.
        float fc = std::clamp(cutoff, 20.0f, 0.45f * float(sampleRate));
        float g = std::tan(kPi * fc / float(sampleRate));
        K = 2.0f - 2.0f * resonance;
        A1 = 1.0f / (1.0f + g * (g + K));
        A2 = g * A1;
        A3 = g * A2;
    }
    float Run(float x, FilterType type) {
        float v3 = x - Ic2;
        float v1 = A1 * Ic1 + A2 * v3;
        float v2 = Ic2 + A2 * Ic1 + A3 * v3;
        // The memory is updated after v1 and v2 are worked out, since both need its old values.
        Ic1 = 2.0f * v1 - Ic1;
        Ic2 = 2.0f * v2 - Ic2;
        switch (type) {
            case FilterType::LowPass:
                return v2;
            case FilterType::HighPass:
                return x - K * v1 - v2;
            case FilterType::BandPass:
                return v1;
            case FilterType::None:
                return x;
        }
        return x;
    }
};

// Uses the same minimum release as EnvelopeAt, so the rendered length ends where the envelope
// reaches zero.
float VoiceSeconds(const VoiceSpec& v, float gate) {
    return gate + std::max(v.Env.Release, kMinRelease);
}

// What one note carries from block to block. RenderVoice makes a fresh one per note, so notes do
// not affect each other.
struct Oscillator {
    float Phase = 0.0f;
    float Held = 0.0f;  // sample-and-hold noise value
    float PulseWidth = 0.5f;
    Noise Rng{1};
    Svf Filter;
};

// The per-sample loop, one instance per wave and filter so the hot loop has no branches on either.
template <Waveform W, FilterType F, bool HoldNoise>
void RunSamples(Oscillator& o, float* out, size_t n, float dt, float env, float envStep, float gain) {
    float phase = o.Phase;
    for (size_t i = 0; i < n; ++i) {
        float s = 0.0f;
        if constexpr (W == Waveform::Square) {
            const float pw = o.PulseWidth;
            s = phase < pw ? 1.0f : -1.0f;
            s += PolyBlep(phase, dt);
            // Moves the falling edge at pw to the wrap point, where PolyBlep expects a jump. With
            // pw 0.25, phase 0.25 becomes 1.0 and then 0.
            float shifted = phase + 1.0f - pw;
            if (shifted >= 1.0f) shifted -= 1.0f;
            s -= PolyBlep(shifted, dt);
            // The wave's mean is pw - (1 - pw); at a width of 0.25 that is -0.5.
            s -= 2.0f * pw - 1.0f;  // a narrow pulse is not centred; keep it off DC
        } else if constexpr (W == Waveform::Saw) {
            s = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
        } else if constexpr (W == Waveform::Triangle) {
            // Needs no PolyBlep, because a triangle has corners but no jumps.
            s = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        } else if constexpr (W == Waveform::Sine) {
            s = FastSin(phase);
        } else if constexpr (HoldNoise) {
            s = o.Held;
        } else {
            s = o.Rng.Next();
        }
        phase += dt;
        // One subtraction is enough, as RenderVoice keeps dt at 0.5 or less.
        if (phase >= 1.0f) {
            phase -= 1.0f;
            // Drawing once per cycle makes the note's frequency set how coarse the noise sounds.
            if constexpr (HoldNoise) o.Held = o.Rng.Next();
        }
        if constexpr (F != FilterType::None) s = o.Filter.Run(s, F);
        // Adds to what is already there, so voices mix by being rendered into the same buffer. The
        // envelope comes after the filter, so a ringing filter still goes silent with the release.
        out[i] += s * env * gain;
        env += envStep;
    }
    o.Phase = phase;
}

using SampleLoop = void (*)(Oscillator&, float*, size_t, float, float, float, float);

// HoldNoise matters to the noise wave alone; the overload below passes false for the others, which
// avoids needless instances.
template <Waveform W, bool HoldNoise>
SampleLoop PickLoop(FilterType f) {
    switch (f) {
        case FilterType::None:
            return RunSamples<W, FilterType::None, HoldNoise>;
        case FilterType::LowPass:
            return RunSamples<W, FilterType::LowPass, HoldNoise>;
        case FilterType::HighPass:
            return RunSamples<W, FilterType::HighPass, HoldNoise>;
        case FilterType::BandPass:
            return RunSamples<W, FilterType::BandPass, HoldNoise>;
    }
    return RunSamples<W, FilterType::None, HoldNoise>;
}

SampleLoop PickLoop(Waveform w, FilterType f, bool holdNoise) {
    switch (w) {
        case Waveform::Square:
            return PickLoop<Waveform::Square, false>(f);
        case Waveform::Saw:
            return PickLoop<Waveform::Saw, false>(f);
        case Waveform::Triangle:
            return PickLoop<Waveform::Triangle, false>(f);
        case Waveform::Sine:
            return PickLoop<Waveform::Sine, false>(f);
        case Waveform::Noise:
            return holdNoise ? PickLoop<Waveform::Noise, true>(f) : PickLoop<Waveform::Noise, false>(f);
    }
    return PickLoop<Waveform::Sine, false>(f);
}

// Adds one note of the voice into mix, starting at sample `first`.
void RenderVoice(const VoiceSpec& v, float baseFreq, float gate, float gain, uint32_t seed, int sampleRate,
                 size_t first, std::span<float> mix) {
    const float sr = float(sampleRate);
    const float seconds = VoiceSeconds(v, gate);
    // Stops the note at the end of the mix; a start beyond the end gives a count of 0, where a
    // plain subtraction would wrap round.
    const size_t count =
        std::min(size_t(std::ceil(seconds * sr)), mix.size() > first ? mix.size() - first : 0);
    const bool holdNoise = v.Wave == Waveform::Noise && baseFreq > 0.0f;
    const SampleLoop loop = PickLoop(v.Wave, v.Filter.Type, holdNoise);

    float slideOctaves = 0.0f;
    // Slides are kept in octaves relative to the note played. With slideTo, different notes all
    // arrive at one pitch (440 to 220 is -1 octave); with slideSemitones they move by the same
    // interval.
    if (v.SlideTo > 0.0f && baseFreq > 0.0f) slideOctaves = std::log2(v.SlideTo / baseFreq);
    if (v.SlideSemitones != 0.0f) slideOctaves = v.SlideSemitones / 12.0f;
    // The floor avoids 0/0 when both the slide time and the gate are 0.
    const float slideTime = v.SlideTime > 0.0f ? v.SlideTime : std::max(gate, 1e-3f);
    const bool filtered = v.Filter.Type != FilterType::None;
    // Sweeping in octaves sounds even to the ear: 400 to 1600 Hz is 2 octaves, so halfway through
    // the cutoff is 800 Hz, not 1000.
    const float sweepOctaves =
        v.Filter.CutoffEnd > 0.0f ? std::log2(v.Filter.CutoffEnd / v.Filter.Cutoff) : 0.0f;

    Oscillator osc;
    osc.Rng = Noise(seed);
    // Must follow the seeding. Without this first draw, held noise would be silent until its first
    // phase wrap.
    osc.Held = osc.Rng.Next();
    osc.PulseWidth = v.PulseWidth;
    if (filtered) osc.Filter.Tune(v.Filter.Cutoff, v.Filter.Resonance, sampleRate);
    float env0 = EnvelopeAt(v.Env, gate, 0.0f);
    float* out = mix.data() + first;

    // Pitch and cutoff are taken at the block's start and stay fixed through it, while the
    // envelope runs in a straight line from env0 to env1.
    for (size_t block = 0; block < count; block += kControlBlock) {
        const size_t n = std::min(size_t(kControlBlock), count - block);
        const float t = float(block) / sr;
        const float tEnd = float(block + n) / sr;

        float octaves = 0.0f;
        if (!v.Arpeggio.empty()) {
            // The arpeggio runs once and stays on its last note. With three notes and a step of
            // 0.1 s, the index is 2 from 0.2 s onward.
            size_t note = std::min(size_t(t / v.ArpeggioStep), v.Arpeggio.size() - 1);
            octaves += v.Arpeggio[note] / 12.0f;
        }
        if (slideOctaves != 0.0f) octaves += slideOctaves * std::min(t / slideTime, 1.0f);
        if (v.Vib.Depth > 0.0f && t > v.Vib.Delay) {
            float since = t - v.Vib.Delay;
            float fadeIn = std::min(since / 0.15f, 1.0f);
            // The vibrato grows in over 0.15 s after its delay, so it does not set in abruptly.
            // The fmod keeps the phase in the range FastSin accepts.
            octaves += v.Vib.Depth * fadeIn * FastSin(std::fmod(since * v.Vib.Rate, 1.0f)) / 12.0f;
        }
        const float freq = octaves != 0.0f ? baseFreq * std::exp2(octaves) : baseFreq;
        // A step of 0.5 is half the sample rate, the highest pitch that can be represented; the
        // limit also lets RunSamples wrap the phase with one subtraction. Noise without a freq
        // gets 0 here and does not use the phase.
        const float dt = std::clamp(freq / sr, 0.0f, 0.5f);

        if (filtered && sweepOctaves != 0.0f) {
            // The sweep covers the whole sounding length, release included, not just the gate.
            float u = std::min(t / seconds, 1.0f);
            osc.Filter.Tune(v.Filter.Cutoff * std::exp2(sweepOctaves * u), v.Filter.Resonance, sampleRate);
        }
        const float env1 = EnvelopeAt(v.Env, gate, tEnd);
        loop(osc, out + block, n, dt, env0, (env1 - env0) / float(n), gain);
        env0 = env1;
    }
}

// The line is a ring as long as the delay, so the slot at pos holds what went in one delay ago.
// With feedback 0.5 and mix 0.4, a click of 1.0 comes back as 0.4, 0.2, 0.1 and so on.
void ApplyEcho(std::span<float> buf, const EchoSpec& echo, int sampleRate) {
    if (echo.Delay <= 0.0f || echo.Mix <= 0.0f) return;
    const size_t delay = std::max<size_t>(1, size_t(echo.Delay * float(sampleRate)));
    std::vector<float> line(delay, 0.0f);
    size_t pos = 0;
    for (float& x : buf) {
        float delayed = line[pos];
        // Must come before x is changed: the line takes the dry sample, and swapping the two would
        // feed the mixed output back in as well.
        line[pos] = x + delayed * echo.Feedback;
        x += delayed * echo.Mix;
        if (++pos == delay) pos = 0;
    }
}

// Four damped combs into two allpasses (Schroeder/Freeverb), mono, sample by sample in place: a wet
// copy of the buffer would be one more buffer as long as a track (~3.5 MB), made while the game runs.
// The delay lines together are a few kilobytes and stay in cache.
void ApplyReverb(std::span<float> buf, const ReverbSpec& reverb, int sampleRate) {
    if (reverb.Mix <= 0.0f) return;
    // The line lengths below are in samples at 44100 Hz; scaling keeps their times equal at other
    // rates, so 1116 becomes 558 at 22050.
    const float scale = float(sampleRate) / 44100.0f;
    struct Line {
        std::vector<float> Samples;
        size_t Pos = 0;
        float Store = 0.0f;
        // At least one sample long, so Head has an element to return.
        Line(int length, float scale) : Samples(size_t(std::max(1, int(float(length) * scale))), 0.0f) {}
        // The sample put in one length ago; the next one goes in its place.
        float& Head() { return Samples[Pos]; }
        void Advance() {
            if (++Pos == Samples.size()) Pos = 0;
        }
    };
    Line combs[4] = {{1116, scale}, {1188, scale}, {1277, scale}, {1356, scale}};
    Line allpasses[2] = {{556, scale}, {441, scale}};
    // Runs from 0.7 to 0.98 as room goes from 0 to 1; staying below 1 makes the ringing die out.
    const float feedback = 0.7f + 0.28f * reverb.Room;
    const float damp = 0.4f * reverb.Damping;
    const float level = reverb.Mix * 0.25f;
    for (float& x : buf) {
        float wet = 0.0f;
        for (Line& comb : combs) {
            const float y = comb.Head();
            // A one-pole low-pass inside the feedback path, so high tones fade faster than low
            // ones; more damping leans further on the previous value.
            comb.Store = y * (1.0f - damp) + comb.Store * damp;
            comb.Head() = x * 0.5f + comb.Store * feedback;
            comb.Advance();
            wet += y;
        }
        for (Line& allpass : allpasses) {
            const float y = allpass.Head();
            // Stores the incoming wet value before the next line replaces it with the output.
            allpass.Head() = wet + y * 0.5f;
            wet = y - wet;
            allpass.Advance();
        }
        // The dry sound stays at full level and the reverb is added on top.
        x += wet * level;
    }
}

float Peak(std::span<const float> buf) {
    float lo = 0.0f, hi = 0.0f;
    for (float x : buf) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return std::max(-lo, hi);
}

// A clip's samples while they are mixed, as floats in memory of their own: they become the clip's
// 16-bit samples in that same memory, which then gives back its second half, so a track (3.5 MB of
// floats) never has its floats and its samples (1.7 MB) apart at once while the game runs.
class Mix {
public:
    // The memory comes from the malloc family because ToSamples shrinks it with realloc, and
    // zeroed because voices are added into it. At least one float is asked for, since calloc may
    // return null for zero bytes, which would look like a failure.
    explicit Mix(size_t size)
        : Data(static_cast<float*>(std::calloc(std::max<size_t>(size, 1), sizeof(float)))), Size(size) {
        if (!Data) throw std::bad_alloc();
    }
    ~Mix() { std::free(Data); }
    // Leaves the source with a null pointer, which its destructor may free harmlessly.
    Mix(Mix&& other) noexcept : Data(std::exchange(other.Data, nullptr)), Size(std::exchange(other.Size, 0)) {}
    Mix(const Mix&) = delete;
    Mix& operator=(const Mix&) = delete;
    Mix& operator=(Mix&&) = delete;

    operator std::span<float>() { return {Data, Size}; }
    float* begin() { return Data; }
    float* end() { return Data + Size; }
    size_t size() const { return Size; }
    float& operator[](size_t i) { return Data[i]; }
    // Drops the samples from n on (the memory stays until ToSamples).
    void Shorten(size_t n) { Size = std::min(Size, n); }

    // Scaled so the loudest sample sits at peakDb, rounded to 16 bits.
    std::vector<int16_t> ToSamples(float peakDb) && {
        // Taken before the loop below, which overwrites the floats. The && on the method reflects
        // that: afterwards the Mix no longer holds a mix.
        const float peak = Peak({Data, Size});
        // A silent clip gives zeros of the same length; scaling it would divide by zero or blow up
        // rounding noise.
        if (peak < 1e-9f) return std::vector<int16_t>(Size, 0);
        // For a peak of -6 dB the factor is 0.501, so the loudest sample lands near 16422.
        const float scale = std::pow(10.0f, peakDb / 20.0f) * 32767.0f / peak;
        // Sample i is written over bytes 2i.. of floats already read (the float at i/2 <= i).
        char* bytes = reinterpret_cast<char*>(Data);
        for (size_t i = 0; i < Size; ++i) {
            const float y = std::clamp(Data[i] * scale, -32767.0f, 32767.0f);
            // Rounds halves away from zero on both sides, so positive and negative swings are
            // treated alike.
            const int16_t sample = int16_t(y >= 0.0f ? int(y + 0.5f) : -int(0.5f - y));
            std::memcpy(bytes + 2 * i, &sample, sizeof sample);
        }
        // If realloc fails, the old block is still valid with the samples at its front, so Data is
        // kept as it is.
        if (void* shrunk = std::realloc(Data, std::max<size_t>(Size, 1) * sizeof(int16_t)))
            Data = static_cast<float*>(shrunk);
        std::vector<int16_t> samples(Size);
        std::memcpy(samples.data(), Data, Size * sizeof(int16_t));
        return samples;
    }

private:
    float* Data;
    size_t Size;
};

Mix RenderEffect(const SoundRecipe& r) {
    const float sr = float(r.SampleRate);
    float end = 0.0f;
    for (const VoiceSpec& v : r.Voices)
        end = std::max(end, v.Start + VoiceSeconds(v, v.Duration));
    // The extra sample covers rounding: a start rounded up plus a length rounded up can end one
    // sample beyond the rounded-up total.
    Mix buf(size_t(std::ceil((end + r.Tail) * sr)) + 1);
    for (const VoiceSpec& v : r.Voices)
        RenderVoice(v, v.Freq, v.Duration, v.Gain, v.Seed, r.SampleRate, size_t(v.Start * sr + 0.5f), buf);
    // Echo runs before reverb, here and in RenderMusic, so the repeats get reverb too.
    ApplyEcho(buf, r.Echo, r.SampleRate);
    ApplyReverb(buf, r.Reverb, r.SampleRate);

    // DC blocker (~15 Hz): envelopes on asymmetric waves leave a slow offset.
    const float pole = 1.0f - 2.0f * kPi * 15.0f / sr;
    float lastIn = 0.0f, lastOut = 0.0f;
    for (float& x : buf) {
        // A constant input cancels out in x - lastIn, and what is left in lastOut leaks away
        // through the pole, which is slightly below 1.
        float y = x - lastIn + pole * lastOut;
        lastIn = x;
        lastOut = y;
        x = y;
    }
    // The reverb is cut at the clip's end; fade it so the cut does not click.
    const size_t fade = std::min(buf.size() / 4, size_t(0.03f * sr));
    // Counts back from the end, so the last sample becomes 0. The fade is 0.03 s or a quarter of
    // the clip, whichever is shorter.
    for (size_t i = 0; i < fade; ++i)
        buf[buf.size() - 1 - i] *= float(i) / float(fade);
    return buf;
}

// Returns exactly one loop of samples. Notes, echo and reverb are first rendered past the loop's
// end and then folded onto its start, so the clip repeats without a seam.
Mix RenderMusic(const SoundRecipe& r) {
    const float sr = float(r.SampleRate);
    const size_t loop = std::max<size_t>(1, size_t(std::lround(r.LoopLength * sr)));
    // A note near the end, or one held over the seam, may ring beyond the loop, so the buffer
    // reaches to the last release.
    float end = r.LoopLength;
    for (const MusicTrack& t : r.Tracks)
        for (const NoteEvent& e : t.Notes)
            end = std::max(end, e.Start + VoiceSeconds(t.Voice, e.Duration));
    const size_t tail = size_t(std::ceil(r.Tail * sr));
    Mix buf(size_t(std::ceil(end * sr)) + tail);

    // A loop plays the same few notes over and over, and a note depends only on its pitch and length
    // (velocity is a gain), so each distinct note is rendered once per track and mixed in at every use.
    // Repeated drum hits are thus identical, as a drum machine's are. One note is held at a time: a
    // track's pads together would be another ~1.5 MB beside the mix while the game runs.
    uint32_t trackIndex = 0;
    std::vector<float> note;
    for (const MusicTrack& t : r.Tracks) {
        ++trackIndex;
        // Each distinct note's uses, in the order the notes first sound.
        std::map<std::pair<float, float>, size_t> index;
        std::vector<std::vector<const NoteEvent*>> uses;
        for (const NoteEvent& e : t.Notes) {
            // Exact float keys work because equal steps go through the same arithmetic and give
            // identical values. A new key gets the current size of uses as its index, which is why
            // the list is extended right after.
            const auto [it, added] = index.try_emplace({e.Freq, e.Duration}, uses.size());
            if (added) uses.emplace_back();
            uses[it->second].push_back(&e);
        }
        for (size_t n = 0; n < uses.size(); ++n) {
            const NoteEvent& first = *uses[n].front();
            // Mixes the voice's seed, the track and the note's rank, so different notes get
            // different noise while the same recipe renders the same each time. The unsigned
            // products are meant to wrap.
            const uint32_t seed = t.Voice.Seed * 0x9E3779B1u + trackIndex * 0x85EBCA77u + uint32_t(n + 1);
            // Clears the reused buffer, since RenderVoice adds to what it finds.
            note.assign(size_t(std::ceil(VoiceSeconds(t.Voice, first.Duration) * sr)), 0.0f);
            RenderVoice(t.Voice, first.Freq, first.Duration, 1.0f, seed, r.SampleRate, 0, note);
            for (const NoteEvent* e : uses[n]) {
                const float gain = t.Voice.Gain * t.Gain * e->Velocity;
                const size_t at = size_t(e->Start * sr + 0.5f);
                // The inner min keeps the subtraction from going below zero when a start lies past
                // the end.
                const size_t count = std::min(note.size(), buf.size() - std::min(at, buf.size()));
                for (size_t i = 0; i < count; ++i)
                    buf[at + i] += note[i] * gain;
            }
        }
    }
    ApplyEcho(buf, r.Echo, r.SampleRate);
    ApplyReverb(buf, r.Reverb, r.SampleRate);

    // Only the echo and reverb's last ringing is cut here; fading it keeps the fold smooth.
    const size_t fade = std::min(tail, size_t(0.5f * sr));
    // The fade is no longer than the tail, which begins after the last note has ended, so no note
    // is touched.
    for (size_t i = 0; i < fade; ++i) {
        float u = float(i) / float(fade);
        buf[buf.size() - 1 - i] *= u * u;
    }
    // What rings past the loop's end is what the loop's start hears on every repeat after the first.
    for (size_t i = loop; i < buf.size(); ++i)
        buf[i % loop] += buf[i];
    // Shortening has to wait until the fold has read the samples past the loop. The modulo lets a
    // long tail wrap more than once: in a loop of 1000 samples, sample 2300 is added to sample
    // 300.
    buf.Shorten(loop);

    // A mean offset is periodic, so removing it keeps the seam intact (a DC filter would not).
    double mean = 0.0;
    // Summed as a double, because a float total over millions of samples would lose the small
    // ones.
    for (float x : buf)
        mean += x;
    mean /= double(buf.size());
    for (float& x : buf)
        x -= float(mean);
    return buf;
}

}  // namespace

// Accepts a capital letter A to G, an optional # or b, an optional minus and one digit. On failure
// it returns false and leaves *midi untouched.
bool ParseNoteName(std::string_view text, int* midi) {
    // Semitones above C, not A, because octave numbers change at C.
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    // Also makes it valid to read the second character below.
    if (text.size() < 2) return false;
    char letter = text[0];
    if (letter < 'A' || letter > 'G') return false;
    int semitone = kSemitones[letter - 'A'];
    size_t i = 1;
    if (text[i] == '#') {
        ++semitone;
        ++i;
    } else if (text[i] == 'b') {
        --semitone;
        ++i;
    }
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Exactly one character must remain, so "C" with an accidental but no octave fails, and so
    // does "C10".
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return false;
    int octave = (text[i] - '0') * (negative ? -1 : 1);
    // A4 gives 5 * 12 + 9 = 69 and C-1 gives 0. Cb4 gives 59, the same as B3.
    int note = (octave + 1) * 12 + semitone;
    if (note < 0 || note > 127) return false;
    *midi = note;
    return true;
}

// Equal temperament around A4, note 69, at 440 Hz; 12 notes up doubles it, so 81 gives 880.
float NoteFrequency(int midi) {
    return 440.0f * std::exp2(float(midi - 69) / 12.0f);
}

// ParseRecipe returns its result by value, so *out is assigned only when the whole recipe parsed.
// A null error pointer is allowed and drops the message.
bool ParseSoundRecipe(std::string_view jsonText, std::string_view label, SoundRecipe* out,
                      std::string* error) {
    json doc;
    try {
        doc = json::parse(jsonText.begin(), jsonText.end());
    } catch (const json::exception& e) {
        if (error) *error = std::string(label) + ": malformed JSON: " + e.what();
        return false;
    }
    try {
        *out = ParseRecipe(doc);
    } catch (const RecipeError& e) {
        // Builds messages such as "sfx/jump.json: voices[0].freq: missing"; the path is left out
        // when the problem is with the document itself.
        if (error) *error = std::string(label) + ": " + (e.Path.empty() ? "" : e.Path + ": ") + e.Message;
        return false;
    }
    return true;
}

bool LoadSoundRecipe(const std::filesystem::path& file, SoundRecipe* out, std::string* error) {
    // Keeps just the parent folder and the file name, with forward slashes on every platform, so
    // messages stay short and look the same.
    std::string label = (file.parent_path().filename() / file.filename()).generic_string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = label + ": cannot read the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSoundRecipe(text.str(), label, out, error);
}

// Expects a recipe whose values keep the parser's ranges, as the renderer does not check most of
// them again. ToSamples runs on the temporary Mix, so its float memory is freed once the samples
// are copied out.
AudioClip RenderSound(const SoundRecipe& recipe, std::string name) {
    AudioClip clip;
    clip.Name = std::move(name);
    clip.SampleRate = recipe.SampleRate;
    clip.Channels = 1;
    clip.Samples = (recipe.IsMusic ? RenderMusic(recipe) : RenderEffect(recipe)).ToSamples(recipe.PeakDb);
    return clip;
}

}  // namespace bg
