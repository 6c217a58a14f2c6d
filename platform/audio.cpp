/*
 * Turns sound recipes into playable clips and runs a set of players that keep time without output.
 * LoadFolder fills Entries, ByClip leads from a clip pointer back to its entry, and an atomic
 * state per entry settles which thread makes the samples. StartSynthesis lists the effects and
 * starts one worker; from then on Prepare queues requests for it, while Find and Ready make a
 * sound on the calling thread or wait for the one in progress. SilentAudioDevice looks players up
 * by id and advances their positions in Update.
 */
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/log.h"
#include "platform/threads.h"
#include "platform/synth.h"

namespace bg {

float AudioClip::Length() const {
    if (SampleRate <= 0) return 0.0f;
    // Counts frames, not samples: 44100 interleaved stereo samples are 22050 frames, 0.5 s at
    // 44100 Hz.
    return float(Frames()) / float(SampleRate);
}

float ClampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;  // also NaN
    return std::min(volume, 1.0f);
}

float ClampPitch(float pitch) {
    // NaN would pass through std::clamp unchanged, since its comparisons are all false.
    if (std::isnan(pitch)) return 1.0f;
    return std::clamp(pitch, MinPitch, MaxPitch);
}

float PlaybackRate(float pitch) {
    // A pitch of 2 plays at 2, 5 is clamped to 3, and -3 or 0 end up at 0.01.
    return std::max(ClampPitch(pitch), MinPlaybackRate);
}

// ---- clip library ----

struct ClipLibrary::Entry {
    SoundRecipe Recipe;
    AudioClip Clip;
    // Released: made, then its samples dropped; only the frame loop's thread moves it from or to it.
    enum : int { Waiting, Making, Made, Released };
    // Storing Made with release and loading it with acquire is what lets another thread read the
    // clip's fields without a lock. The order of the values matters too: Make waits for anything
    // from Made upwards.
    std::atomic<int> State{Waiting};
    bool Asked = false;  // in the worker's queue; under the worker's mutex
};

struct ClipLibrary::Worker {
    std::thread Thread;
    // Guards Stop, Requests and each entry's Asked. Synthesis itself runs outside it, so Prepare
    // is not held up by a sound in the making.
    std::mutex Mutex;
    bool Stop = false;
    std::deque<Entry*> Requests;  // what Prepare asked for, before the effects still to make
    std::condition_variable MadeOne;
    std::condition_variable Asked;
};

ClipLibrary::ClipLibrary() : ClipLibrary(RenderSound) {}

ClipLibrary::ClipLibrary(Synthesiser synthesiser) : Synthesise(std::move(synthesiser)) {}

ClipLibrary::~ClipLibrary() {
    if (!Synthesis) return;
    {
        std::lock_guard lock(Synthesis->Mutex);
        // Set under the mutex, so the worker cannot test Stop, miss the notification and then
        // sleep forever.
        Synthesis->Stop = true;
    }
    Synthesis->Asked.notify_all();
    // The worker looks at Stop only between sounds, so this waits for the one it is making. The
    // join must come before the members go, as the worker uses the entries and the Worker itself.
    Synthesis->Thread.join();
}

// Whoever moves the entry from Waiting to Making makes it; anyone else who needs it waits.
void ClipLibrary::Make(Entry& e) {
    int expected = Entry::Waiting;
    if (e.State.compare_exchange_strong(expected, Entry::Making, std::memory_order_acq_rel)) {
        AudioClip made = Synthesise(e.Recipe, e.Clip.Name);
        // The name was set at load and may be read meanwhile; only the rest is written here.
        e.Clip.SampleRate = made.SampleRate;
        e.Clip.Channels = made.Channels;
        e.Clip.Samples = std::move(made.Samples);
        if (!Synthesis) {
            e.State.store(Entry::Made, std::memory_order_release);
            return;
        }
        {
            // Under the lock, so a waiter cannot check the state and then miss the wake-up.
            std::lock_guard lock(Synthesis->Mutex);
            e.State.store(Entry::Made, std::memory_order_release);
        }
        Synthesis->MadeOne.notify_all();
        return;
    }
    // A failed exchange leaves the state it found in expected. Made and Released need nothing
    // here; what remains is Making, so another thread is at work and this one waits for it.
    if (expected == Entry::Made || expected == Entry::Released) return;
    std::unique_lock lock(Synthesis->Mutex);
    Synthesis->MadeOne.wait(lock, [&] { return e.State.load(std::memory_order_acquire) >= Entry::Made; });
}

// The worker never touches a released entry, so this needs no lock.
void ClipLibrary::MakeAgain(Entry& e) {
    if (e.State.load(std::memory_order_acquire) != Entry::Released) return Make(e);
    // Release dropped only the samples, so the rate and channel count still stand.
    e.Clip.Samples = Synthesise(e.Recipe, e.Clip.Name).Samples;
    e.State.store(Entry::Made, std::memory_order_release);
}

void ClipLibrary::Release(const AudioClip* clip) {
    auto it = ByClip.find(clip);
    // An entry still waiting or in the making is left alone, since its samples may be being
    // written by the worker.
    if (it == ByClip.end() || it->second->State.load(std::memory_order_acquire) != Entry::Made) return;
    it->second->State.store(Entry::Released, std::memory_order_release);
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    // Callers must know that no device still needs the samples: SilentAudioDevice has no copy and
    // reads the clip in Play and Update.
    std::vector<int16_t>().swap(it->second->Clip.Samples);
}

void ClipLibrary::StartSynthesis() {
    // Without a worker each sound is made the first time it is asked for.
    if (Synthesis || !CanStartThreads()) return;
    // Must exist before the thread starts, because Work reaches its mutex and queue through
    // Synthesis.
    Synthesis = std::make_unique<Worker>();
    std::vector<Entry*> effects;
    for (const auto& [name, entry] : Entries)
        if (!entry->Recipe.IsMusic) effects.push_back(entry.get());
    // The list is copied into the thread, so the worker never walks Entries, which belongs to the
    // frame loop's thread.
    Synthesis->Thread = std::thread([this, effects] { Work(effects); });
}

// The effects first, as the start-up needs them, each request taken before the next of them; then it
// waits for requests until the library goes.
void ClipLibrary::Work(std::vector<Entry*> effects) {
    size_t next = 0;
    for (;;) {
        Entry* e = nullptr;
        {
            std::unique_lock lock(Synthesis->Mutex);
            Synthesis->Asked.wait(lock, [&] {
                return Synthesis->Stop || !Synthesis->Requests.empty() || next < effects.size();
            });
            if (Synthesis->Stop) return;
            // With effects A, B, C and a request for C arriving while A is made, the order is A,
            // C, B; when C's own turn comes, Make finds it done and returns.
            if (!Synthesis->Requests.empty()) {
                e = Synthesis->Requests.front();
                Synthesis->Requests.pop_front();
                // Cleared when taken, not when made, so a Prepare during the synthesis queues the
                // entry once more. That costs little, as Make then returns at once.
                e->Asked = false;
            } else {
                e = effects[next++];
            }
        }
        // Called without the lock: Make takes the same mutex to publish the result and would
        // deadlock.
        Make(*e);
    }
}

bool ClipLibrary::Prepare(const AudioClip* clip) {
    auto it = ByClip.find(clip);
    if (it == ByClip.end()) return true;
    Entry& e = *it->second;
    const int state = e.State.load(std::memory_order_acquire);
    if (state == Entry::Made) return true;
    if (!Synthesis) {
        MakeAgain(e);
        return true;
    }
    // The worker never touches a released entry; once it is waiting again it may make it.
    if (state == Entry::Released) e.State.store(Entry::Waiting, std::memory_order_release);
    {
        std::lock_guard lock(Synthesis->Mutex);
        if (e.Asked) return false;
        e.Asked = true;
        Synthesis->Requests.push_back(&e);
    }
    // One wake-up is enough, as the single worker is the only thread waiting on Asked.
    Synthesis->Asked.notify_one();
    return false;
}

bool ClipLibrary::LoadFolder(const std::filesystem::path& folder, std::string* error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code forms keep a failing directory read from throwing; a failure partway also
    // ends the loop, and nothing is loaded.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json") files.push_back(it->path());
    }
    if (ec) {
        if (error) *error = folder.generic_string() + ": cannot read the folder: " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting makes the problem lines come out in the same order
    // each time.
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
        entry->Clip.Name = file.stem().string();
        // Done before the move below empties entry. The clip's address stays valid, since only the
        // pointer moves, not the Entry.
        ByClip[&entry->Clip] = entry.get();
        Entries[file.stem().string()] = std::move(entry);
    }
    if (error) *error = problems;
    return ok;
}

const AudioClip* ClipLibrary::Find(std::string_view name) {
    auto it = Entries.find(name);
    if (it == Entries.end()) return nullptr;
    // May block for a whole synthesis, here or on the worker; Reserve gives the pointer without
    // that.
    MakeAgain(*it->second);
    return &it->second->Clip;
}

const AudioClip* ClipLibrary::Reserve(std::string_view name) {
    auto it = Entries.find(name);
    return it == Entries.end() ? nullptr : &it->second->Clip;
}

void ClipLibrary::Ready(const AudioClip* clip) {
    auto it = ByClip.find(clip);
    if (it != ByClip.end()) MakeAgain(*it->second);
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
    // Ids count up from 1, clear of NoPlayer, and a destroyed player's id is not handed out to the
    // next one.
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
        // Playing is set only with a non-null clip, and SetClip resets it, so Update can use Clip
        // unchecked.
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
    // Written as a negation so that a NaN time is refused along with zero and negative ones.
    if (IsPaused || !(seconds > 0.0)) return;
    for (auto& [id, p] : Players) {
        if (!p.Playing) continue;
        const double length = p.Clip->Length();
        p.Position += seconds * PlaybackRate(p.Pitch);
        if (p.Position < length) continue;
        if (p.Loop) {
            // Keeps the overshoot, even across several rounds: position 2.5 in a 1 s clip becomes
            // 0.5.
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
