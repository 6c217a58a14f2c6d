/*
 * Checks the sound synthesizer from note names up to the game's own clips. Recipe JSON is either
 * parsed and rendered directly, through the Render helper, or loaded from a folder by a
 * ClipLibrary, which makes samples when a clip is asked for or on a worker thread. The resulting
 * 16-bit samples are then measured for peak, length, silence, offset and the step at a loop's
 * seam. The content tests share one library built before the first of them runs, so a clip
 * synthesised for one check is reused by the next.
 */
#include "platform/synth.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace bg {
namespace {

// Peak level relative to 16-bit full scale: a peak of 16384 gives about -6.02 dB. Samples widen to
// int before abs, because -32768 has no positive int16_t counterpart.
double PeakDb(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.Samples)
        peak = std::max(peak, std::abs(int(s)));
    // The floor of 1 keeps log10 away from zero, so a silent or empty clip reads about -90.3 dB
    // instead of minus infinity.
    return 20.0 * std::log10(std::max(peak, 1) / 32767.0);
}

// The step a looping player makes from the last sample back to the first. The clip must hold at
// least one sample, since front() and back() are undefined on an empty vector.
int WrapJump(const AudioClip& clip) {
    return std::abs(int(clip.Samples.back()) - int(clip.Samples.front()));
}

// The adjacent-sample step that only a hundredth of the clip exceeds: a click at the seam stands
// well above it.
int TypicalLargeStep(const AudioClip& clip) {
    // Needs a clip of two samples or more, so that there is at least one step to pick from.
    std::vector<int> steps;
    for (size_t i = 1; i < clip.Samples.size(); ++i)
        steps.push_back(std::abs(int(clip.Samples[i]) - int(clip.Samples[i - 1])));
    // Only the element at this index has to land in its sorted place, so a full sort is not
    // needed. With 1000 steps the index is 990, leaving 9 steps ranked above it.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    return steps[steps.size() * 99 / 100];
}

// Parses and renders in one go for the tests that measure samples. The check is an EXPECT because
// ASSERT macros return void and cannot be used in a function that returns a value; after a parse
// failure the rendering still runs.
AudioClip Render(const std::string& json) {
    SoundRecipe recipe;
    std::string error;
    EXPECT_TRUE(ParseSoundRecipe(json, "test.json", &recipe, &error)) << error;
    return RenderSound(recipe, "test");
}

TEST(NoteName, ParsesNamesAndRejectsOthers) {
    // The octave number changes at C, so accidentals can cross it: Cb4 is 60 - 1 = 59 and B#3 is
    // 59 + 1 = 60. Cb-1 and G#9 are well formed but would be -1 and 128, just outside the range 0
    // to 127.
    const struct {
        const char* Text;
        int Midi;  // -1: not a note
    } cases[] = {
        {"C4", 60},  {"A4", 69},   {"Eb3", 51}, {"F#5", 78}, {"Cb4", 59}, {"B#3", 60},
        {"C-1", 0},  {"G9", 127},  {"H4", -1},  {"c4", -1},  {"C", -1},   {"C#", -1},
        {"C44", -1}, {"Cb-1", -1}, {"G#9", -1}, {"", -1},    {"E 4", -1},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a parse that returns true without writing its
        // result fails the comparison below.
        int midi = -100;
        bool ok = ParseNoteName(c.Text, &midi);
        EXPECT_EQ(ok, c.Midi >= 0) << c.Text;
        if (ok) {
            EXPECT_EQ(midi, c.Midi) << c.Text;
        }
    }
    // A4 is the tuning reference. Middle C lies nine semitones lower: 440 * 2^(-9/12) is about
    // 261.63.
    EXPECT_FLOAT_EQ(NoteFrequency(69), 440.0f);
    EXPECT_NEAR(NoteFrequency(60), 261.63f, 0.01f);
}

TEST(SoundRecipe, BadRecipesAreRejectedNamingFileAndField) {
    // Messages leave out the file path, which the loop puts in front. Indices count from 0, and
    // within a pattern they count steps: in "C4 . Q3 ." the bad note is step 2.
    const struct {
        const char* Json;
        const char* Message;
    } cases[] = {
        {R"({"voices": [{"wave": "sqare", "freq": 440}]})", R"(voices[0].wave: unknown wave "sqare")"},
        {R"({"voices": [{"wave": "square", "freq": "H4"}]})", R"(voices[0].freq: bad note "H4")"},
        {R"({"voices": [{"wave": "square"}]})", "voices[0].freq: missing"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "envelope": {"atack": 0.1}}]})",
         R"(voices[0].envelope: unknown field "atack")"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "envelope": {"sustain": 2}}]})",
         "voices[0].envelope.sustain: must be between 0 and 1, not 2"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "filter": {"type": "comb", "cutoff": 100}}]})",
         R"(voices[0].filter.type: unknown filter "comb")"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "gain": "loud"}]})",
         "voices[0].gain: expected a number"},
        {R"({"voices": []})", "voices: expected a list of voices"},
        {R"({"volume": 1})", R"(needs "voices" (an effect) or "tracks" (music))"},
        {R"({"voices": [{"wave": "sine", "freq": 440}], "loud": true})", R"(unknown field "loud")"},
        {R"({"bpm": 120, "steps": 4, "tracks": [{"voice": {"wave": "square"},
             "patterns": {"A": "C4 . Q3 ."}, "order": ["A"]}]})",
         R"(tracks[0].patterns.A[2]: bad note "Q3")"},
        {R"({"bpm": 120, "steps": 4, "tracks": [{"voice": {"wave": "square"},
             "patterns": {"A": "C4 . - ."}, "order": ["A"]}]})",
         R"(tracks[0].patterns.A[2]: "-" holds nothing: it follows a rest)"},
        {R"({"bpm": 120, "steps": 4, "tracks": [{"voice": {"wave": "square"},
             "patterns": {"A": "C4 . . ."}, "order": ["A", "B"]}]})",
         R"(tracks[0].order[1]: unknown pattern "B")"},
        {R"({"bpm": 120, "steps": 4, "tracks": [{"voice": {"wave": "sine"},
             "patterns": {"A": "x . . ."}, "order": ["A"]}]})",
         "tracks[0].patterns.A[0]: a hit plays the voice's freq, which is missing"},
        {R"({"steps": 4, "tracks": [{"voice": {"wave": "square"}, "patterns": {"A": "C4"}, "order": ["A"]}]})",
         "bpm: missing"},
    };
    for (const auto& c : cases) {
        // Fresh objects for each case, so neither a half-filled recipe nor an old message can
        // carry over into the next.
        SoundRecipe recipe;
        std::string error;
        EXPECT_FALSE(ParseSoundRecipe(c.Json, "sounds/SndStep.json", &recipe, &error)) << c.Json;
        EXPECT_EQ(error, std::string("sounds/SndStep.json: ") + c.Message) << c.Json;
    }

    SoundRecipe recipe;
    std::string error;
    EXPECT_FALSE(ParseSoundRecipe(R"({"voices": [)", "sounds/Broken.json", &recipe, &error));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. What follows the prefix is left open.
    EXPECT_EQ(error.rfind("sounds/Broken.json: malformed JSON: ", 0), 0u) << error;
}

class TempSoundsFolder : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side apart; rand() alone would not, as
    // an unseeded generator gives the same sequence in each.
    void SetUp() override {
        Root = std::filesystem::temp_directory_path() /
               ("blastgrid_synth_test_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
        // The expected error text begins with "sounds/", the name given to this folder.
        Folder = Root / "sounds";
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Root); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a library reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(Folder / name) << text; }

    std::filesystem::path Root;
    std::filesystem::path Folder;
};

TEST_F(TempSoundsFolder, ABadFileIsReportedAndTheGoodOnesStillLoad) {
    Write("SndStep.json", R"({"voices": [{"wave": "sqare", "freq": 440}]})");
    Write("Good.json", R"({"voices": [{"wave": "sine", "freq": 440, "duration": 0.05}]})");
    // Must show up neither in the error, which is compared whole below, nor among the names.
    Write("notes.txt", "not a recipe");

    ClipLibrary library;
    std::string error;
    EXPECT_FALSE(library.LoadFolder(Folder, &error));
    EXPECT_EQ(error, R"(sounds/SndStep.json: voices[0].wave: unknown wave "sqare")");
    EXPECT_EQ(library.Names(), std::vector<std::string>{"Good"});
    const AudioClip* good = library.Find("Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->Name, "Good");
    EXPECT_EQ(library.Find("Good"), good) << "a clip is made once and keeps its address";
    EXPECT_EQ(library.Find("SndStep"), nullptr);
    EXPECT_EQ(library.Find("Goo"), nullptr) << "the library matches whole names";
}

// Made on the worker or, when asked for first, on the caller: the same samples either way, each clip made
// once, and a library torn down mid-synthesis stops its worker cleanly.
TEST(ClipLibrary, TheWorkerMakesTheSameClipsAsTheCaller) {
    const auto folder = std::filesystem::path(BLASTGRID_CONTENT_DIR) / "sounds";
    // The first library is the reference: its worker is not started, so its clips are made on this
    // thread by Find.
    ClipLibrary plain, worked;
    std::string error;
    ASSERT_TRUE(plain.LoadFolder(folder, &error)) << error;
    ASSERT_TRUE(worked.LoadFolder(folder, &error)) << error;
    // Reserve hands out a clip's address without making its samples, so the pointers can be
    // collected before the worker starts.
    std::vector<const AudioClip*> reserved;
    for (const std::string& name : worked.Names())
        reserved.push_back(worked.Reserve(name));
    worked.StartSynthesis();
    // Asked for from the end, so the caller and the worker meet in the middle.
    for (size_t i = reserved.size(); i-- > 0;) {
        const AudioClip* clip = reserved[i];
        // Has to come before the samples are read: until it returns, the worker may still be
        // filling them.
        worked.Ready(clip);
        EXPECT_EQ(worked.Find(clip->Name), clip) << "a reserved clip is the one Find answers";
        const AudioClip* expected = plain.Find(clip->Name);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(clip->SampleRate, expected->SampleRate) << clip->Name;
        EXPECT_TRUE(clip->Samples == expected->Samples) << clip->Name;
    }
    EXPECT_EQ(worked.Reserve("NoSuchSound"), nullptr);
    AudioClip stranger;
    worked.Ready(&stranger);  // a clip of no library passes unchanged
    EXPECT_TRUE(stranger.Samples.empty());

    // Nothing here waits for a clip, so the destructor runs right after the worker has started.
    // There is no value to check: a failure would be a crash or a hang.
    ClipLibrary abandoned;
    ASSERT_TRUE(abandoned.LoadFolder(folder, &error)) << error;
    abandoned.StartSynthesis();
}

// Each screen plays one track: the worker makes the effects only, and a track is made when asked for.
TEST(ClipLibrary, TheWorkerLeavesTheMusicToBeMadeWhenAskedFor) {
    ClipLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadFolder(std::filesystem::path(BLASTGRID_CONTENT_DIR) / "sounds", &error)) << error;
    const std::set<std::string> tracks = {"World", "Dungeon", "RaceTrack"};
    library.StartSynthesis();
    for (const std::string& name : library.Names())
        if (!tracks.count(name)) library.Ready(library.Reserve(name));  // waits for the worker
    for (const std::string& name : tracks) {
        // Reserve rather than Find, because Find would make the track and hide whether the worker
        // had done so.
        const AudioClip* track = library.Reserve(name);
        ASSERT_NE(track, nullptr) << name;
        EXPECT_TRUE(track->Samples.empty()) << name << " was made before it was asked for";
    }
    // Asking for one track makes that one alone; World, looked at through Reserve, must still be
    // empty.
    EXPECT_FALSE(library.Find("Dungeon")->Samples.empty());
    EXPECT_TRUE(library.Reserve("World")->Samples.empty());
}

TEST(ClipLibrary, AMissingFolderFailsWithAMessage) {
    ClipLibrary library;
    std::string error;
    EXPECT_FALSE(library.LoadFolder("/nonexistent/blastgrid/sounds", &error));
    EXPECT_NE(error.find("/nonexistent/blastgrid/sounds"), std::string::npos) << error;
    EXPECT_TRUE(library.Names().empty());
}

TEST(Synth, SameRecipeGivesIdenticalSamples) {
    // One effect and one piece of music, both with a noise voice: random state carried over from
    // the first rendering would make the second differ.
    const char* recipes[] = {
        R"({"reverb": {"mix": 0.3}, "echo": {"delay": 0.05}, "voices": [
             {"wave": "noise", "freq": 3000, "slideTo": 200, "filter": {"cutoff": 4000, "cutoffEnd": 200},
              "duration": 0.1},
             {"wave": "square", "pulseWidth": 0.3, "freq": "C5", "arpeggio": ["C5", "E5", "G5"],
              "vibrato": {"rate": 6, "depth": 0.5}, "duration": 0.2}]})",
        R"({"bpm": 140, "steps": 16, "reverb": {"mix": 0.2}, "tracks": [
             {"voice": {"wave": "noise", "filter": {"type": "highpass", "cutoff": 6000}},
              "patterns": {"A": "x x X x"}, "order": ["A"]},
             {"voice": {"wave": "saw", "filter": {"cutoff": 800, "resonance": 0.5}},
              "patterns": {"A": "A2 - E3 . | C3+E3 - - ."}, "order": ["A"]}]})",
    };
    for (const char* json : recipes) {
        AudioClip a = Render(json);
        AudioClip b = Render(json);
        // Two empty clips would compare equal and prove nothing.
        ASSERT_FALSE(a.Samples.empty());
        EXPECT_EQ(a.Samples, b.Samples) << json;
    }
}

TEST(Synth, EffectsArePlacedInTimeAndNormalisedToTheirPeak) {
    AudioClip clip = Render(R"({"peakDb": -12, "tail": 0.05, "voices": [
        {"wave": "triangle", "freq": 440, "start": 0.1, "duration": 0.2,
         "envelope": {"attack": 0.01, "decay": 0.0, "sustain": 1, "release": 0.1}}]})");
    EXPECT_EQ(clip.SampleRate, 44100);
    EXPECT_EQ(clip.Channels, 1);
    // Start, duration, release and tail add up to 0.45 s, so the release follows the duration
    // instead of being cut out of it. The note is held until 0.3 s and has faded by 0.4 s.
    EXPECT_NEAR(clip.Length(), 0.1 + 0.2 + 0.1 + 0.05, 0.002);
    EXPECT_NEAR(PeakDb(clip), -12.0, 0.01);

    // Root mean square of the samples from one time up to, but not including, another. The span
    // must lie inside the clip and hold at least one sample.
    auto rmsBetween = [&](double from, double to) {
        double sum = 0.0;
        size_t a = size_t(from * clip.SampleRate), b = size_t(to * clip.SampleRate);
        for (size_t i = a; i < b; ++i)
            sum += double(clip.Samples[i]) * clip.Samples[i];
        return std::sqrt(sum / double(b - a));
    };
    EXPECT_LT(rmsBetween(0.0, 0.095), 1.0) << "silence before the voice starts";
    // A peak of -12 dB is about 8231, and a triangle wave's RMS is its peak over the square root
    // of 3, about 4750, so the limit leaves ample room.
    EXPECT_GT(rmsBetween(0.12, 0.28), 3000.0) << "the held note";
    EXPECT_LT(rmsBetween(0.41, 0.45), 1.0) << "silence after the release";
}

TEST(Synth, MusicLoopJoinsWithoutAClick) {
    // A sustained low note held across the loop's end: cutting it there would jump by thousands.
    AudioClip clip = Render(R"({"bpm": 120, "steps": 8, "peakDb": -14, "reverb": {"mix": 0.4, "room": 0.8},
        "tracks": [{"voice": {"wave": "triangle", "envelope": {"attack": 0.01, "sustain": 1, "release": 0.3}},
                    "patterns": {"A": "- - . . E3 . C3 -"}, "order": ["A"]}]})");
    // Eight steps last 1 s at 120 bpm, so a step is a quarter of a beat, 0.125 s. Release and
    // reverb must not lengthen the clip, or the loop would drift off the beat.
    EXPECT_NEAR(clip.Length(), 1.0f, 1e-3f);
    EXPECT_NEAR(PeakDb(clip), -14.0, 0.01);
    int jump = WrapJump(clip);
    int largest = 0;
    for (size_t i = 1; i < clip.Samples.size(); ++i)
        largest = std::max(largest, std::abs(int(clip.Samples[i]) - int(clip.Samples[i - 1])));
    EXPECT_LE(jump, largest) << "the seam steps no further than the waveform itself does";
    // The held note sounds through the loop's first steps, where the pattern only holds it.
    double early = 0.0;
    // 0.2 s stays within steps 0 and 1, which end at 0.25 s.
    for (size_t i = 0; i < size_t(0.2 * clip.SampleRate); ++i)
        early = std::max(early, std::fabs(double(clip.Samples[i])));
    EXPECT_GT(early, 1000.0);
}

// Every content clip, synthesised once for all the checks below.
class ContentSounds : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The outcome is stored rather than checked here, and
    // EveryRecipeLoads reports it.
    static void SetUpTestSuite() {
        Library = new ClipLibrary;
        Loaded = Library->LoadFolder(std::filesystem::path(BLASTGRID_CONTENT_DIR) / "sounds", &Error);
    }
    static void TearDownTestSuite() {
        delete Library;
        Library = nullptr;
    }
    // Static because GoogleTest builds a new fixture object for each test; ordinary members would
    // not outlive one.
    static inline ClipLibrary* Library = nullptr;
    static inline bool Loaded = false;
    static inline std::string Error;

    // Together with Music this must name every recipe in the content folder: EveryRecipeLoads
    // compares the full list, so a recipe added or removed there needs the same change here.
    static inline const std::vector<std::string> Effects = {
        "Button",     "Buy",        "Cancel",      "Descend",      "WinFanfare",
        "SndCredit",  "SndDoor",    "SndEnemyHit", "SndExplosion", "SndPlayerHit",
        "SndPowerUp", "SndSoftHit", "SndStep",     "SndTakeBomb",  "SndPlantBomb"};
    static inline const std::vector<std::string> Music = {"World", "Dungeon", "RaceTrack"};
};

TEST_F(ContentSounds, EveryRecipeLoads) {
    EXPECT_TRUE(Loaded) << Error;
    EXPECT_EQ(Error, "");
    std::vector<std::string> expected = Effects;
    expected.insert(expected.end(), Music.begin(), Music.end());
    // Names() is compared in sorted order, while the lists above are grouped by kind.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Library->Names(), expected);
}

// Requests match entries by substring, so each must land on exactly its own entry.
TEST_F(ContentSounds, EachRequestedNameMatchesOnlyItsIntendedEntry) {
    // "Win" is the one request that differs from its entry's name; it reaches WinFanfare as a part
    // of it.
    const struct {
        const char* Request;
        const char* Entry;
    } cases[] = {
        {"Button", "Button"},
        {"Buy", "Buy"},
        {"Cancel", "Cancel"},
        {"Descend", "Descend"},
        {"Win", "WinFanfare"},
        {"SndCredit", "SndCredit"},
        {"SndDoor", "SndDoor"},
        {"SndEnemyHit", "SndEnemyHit"},
        {"SndExplosion", "SndExplosion"},
        {"SndPlayerHit", "SndPlayerHit"},
        {"SndPowerUp", "SndPowerUp"},
        {"SndSoftHit", "SndSoftHit"},
        {"SndStep", "SndStep"},
        {"SndTakeBomb", "SndTakeBomb"},
        {"SndPlantBomb", "SndPlantBomb"},
        {"World", "World"},
        {"Dungeon", "Dungeon"},
        {"RaceTrack", "RaceTrack"},
    };
    for (const auto& c : cases) {
        // Collecting all matches catches both faults, no entry and too many: an entry called
        // "SndDoorOpen", say, would also answer "SndDoor".
        std::set<std::string> matches;
        for (const std::string& name : Library->Names())
            if (name.find(c.Request) != std::string::npos) matches.insert(name);
        EXPECT_EQ(matches, std::set<std::string>{c.Entry}) << "request " << c.Request;
    }
}

TEST_F(ContentSounds, EffectsPeakNearMinusSixWithoutClippingOrOffset) {
    for (const std::string& name : Effects) {
        const AudioClip* clip = Library->Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_LE(PeakDb(*clip), -5.5) << name;
        EXPECT_GE(PeakDb(*clip), -12.0) << name << " is too quiet to hear over the music";
        EXPECT_GT(clip->Length(), 0.02f) << name;
        EXPECT_LT(clip->Length(), 3.0f) << name;
        double mean = 0.0;
        for (int16_t s : clip->Samples)
            mean += s;
        mean /= double(clip->Samples.size());
        // The mean may stray by at most about 164 of 32767 from zero.
        EXPECT_LT(std::fabs(mean), 0.005 * 32767) << name << " has a DC offset";
        // Playback falls to silence after the last sample, so any other value there would be heard
        // as a click.
        EXPECT_EQ(clip->Samples.back(), 0) << name << " ends on a step";
    }
}

TEST_F(ContentSounds, MusicLoopsAreLongQuieterThanEffectsAndSeamless) {
    // Starts at full scale, 0 dB, and is lowered to the smallest peak among the effects; each
    // track must then peak below even that one.
    double quietestEffect = 0.0;
    for (const std::string& name : Effects)
        quietestEffect = std::min(quietestEffect, PeakDb(*Library->Find(name)));
    for (const std::string& name : Music) {
        const AudioClip* clip = Library->Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GE(clip->Length(), 30.0f) << name;
        EXPECT_LT(PeakDb(*clip), quietestEffect) << name;
        // 2 MiB holds 1,048,576 samples, under 24 s of one channel at 44100 Hz. With the 30 s
        // minimum above, a single-channel track must therefore use a rate below about 35,000 Hz.
        EXPECT_LE(clip->Samples.size() * sizeof(int16_t), 2u << 20) << name << " takes too much memory";
        // Stricter than comparing with the largest step: a track with a few sharp attacks could
        // otherwise hide a click of the same size at its seam.
        EXPECT_LE(WrapJump(*clip), TypicalLargeStep(*clip)) << name << " clicks at its seam";
    }
}

}  // namespace
}  // namespace bg
