/*
 * Loads keyframe clips and state sets from JSON and plays them on an object and its children.
 * AnimationLibrary::Load checks the documents with Parser, ties each state to a clip and gives
 * each set one shared list of channels. Animator binds to a set on first use, resolving channels
 * to transforms and recording their rest values. Play and CrossFade then only pick a state and its
 * time, while Advance moves the time, fires events and writes the pose, in that order. The library
 * owns clips and sets and Animators hold plain pointers to them, so it must outlive their use.
 */
#include "platform/animation.h"

#include "platform/json_file.h"

#include "platform/content.h"
#include "platform/log.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace bg {

namespace {

constexpr const char* kNamedKind = "animation set";

AnimationLibrary* gAnimationLibrary = nullptr;

// An empty where yields the bare key, so the same clip code reports "length" for a clip file and
// "clips.walk.length" for a clip inside a set.
std::string Join(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}

// Reads one document, failing with "<file>: <where>: <what>".
class Parser {
public:
    // The error pointer is kept and written through unchecked, so it must be non-null and outlive
    // the parser.
    Parser(std::string file, std::string* error) : file_(std::move(file)), error_(error) {}

    // The result is false in each case, which lets a check report and leave in one return
    // statement.
    bool Fail(const std::string& where, const std::string& what) {
        *error_ = file_ + ": " + (where.empty() ? "" : where + ": ") + what;
        return false;
    }

    // Rejecting unknown keys turns a misspelt optional key into an error instead of a silently
    // used default. Required keys are not checked here; callers test for those with contains.
    bool Keys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
        if (!j.is_object()) return Fail(where, "expected an object, got " + JsonKind(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
                return Fail(Join(where, it.key()), "unknown key");
        }
        return true;
    }

    bool Number(const Json& j, const std::string& where, float* out) {
        if (!j.is_number()) return Fail(where, "expected a number, got " + JsonKind(j));
        *out = j.get<float>();
        // Tested after the narrowing to float, because a number such as 1e300 is finite in JSON
        // but not as a float. By then *out has been overwritten, so callers must drop the value on
        // failure.
        if (!std::isfinite(*out)) return Fail(where, "expected a finite number");
        return true;
    }

    bool Text(const Json& j, const std::string& where, std::string* out) {
        if (!j.is_string()) return Fail(where, "expected a text, got " + JsonKind(j));
        *out = j.get<std::string>();
        return true;
    }

    // E selects the name table, and the list of accepted names is put together only once the
    // lookup has failed.
    template <class E>
    bool Name(const Json& j, const std::string& where, E* out) {
        std::string text;
        if (!Text(j, where, &text)) return false;
        if (EnumFromName(text, *out)) return true;
        std::string names;
        for (const auto& [value, n] : EnumNames<E>::kValues)
            names += std::string(names.empty() ? "" : ", ") + n;
        return Fail(where, "unknown value \"" + text + "\" (one of " + names + ")");
    }

    bool Clip(const Json& j, const std::string& where, AnimationClip& clip) {
        clip.file = file_;
        if (!Keys(j, where, {"length", "loop", "tracks", "events"})) return false;
        if (!j.contains("length")) return Fail(where, "a clip needs a \"length\" in seconds");
        if (!Number(j["length"], Join(where, "length"), &clip.length)) return false;
        // Advance divides by the length, so zero must not get through.
        if (!(clip.length > 0)) return Fail(Join(where, "length"), "expected more than 0 seconds");
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean()) return Fail(Join(where, "loop"), "expected true or false");
            clip.loop = j["loop"].get<bool>();
        }
        if (j.contains("tracks")) {
            const Json& tracks = j["tracks"];
            if (!tracks.is_array()) return Fail(Join(where, "tracks"), "expected an array");
            for (size_t i = 0; i < tracks.size(); ++i) {
                AnimationTrack& t = clip.tracks.emplace_back();
                t.where = Join(where, "tracks[" + std::to_string(i) + "]");
                // The length is already read at this point, and Track needs it to check key times.
                // The reference t stays good because no further track is added until the next
                // pass.
                if (!Track(tracks[i], clip, t)) return false;
                // One track per path and property within a clip means WritePose never has two
                // tracks writing the same channel.
                for (size_t k = 0; k + 1 < clip.tracks.size(); ++k) {
                    if (clip.tracks[k].path == t.path && clip.tracks[k].property == t.property)
                        return Fail(t.where, "a second track for " +
                                                 (t.path.empty() ? "the object" : t.path) + " " +
                                                 EnumName(t.property));
                }
            }
        }
        if (j.contains("events")) {
            const Json& events = j["events"];
            if (!events.is_array()) return Fail(Join(where, "events"), "expected an array");
            for (size_t i = 0; i < events.size(); ++i) {
                AnimationEvent& e = clip.events.emplace_back();
                e.where = Join(where, "events[" + std::to_string(i) + "]");
                if (!Keys(events[i], e.where, {"time", "call"})) return false;
                if (!events[i].contains("time") || !events[i].contains("call"))
                    return Fail(e.where, "an event needs a \"time\" (normalised) and a \"call\"");
                if (!Number(events[i]["time"], e.where + ".time", &e.time)) return false;
                if (e.time < 0 || e.time > 1)
                    return Fail(e.where + ".time", "expected a normalised time in [0, 1]");
                if (!Text(events[i]["call"], e.where + ".call", &e.call)) return false;
                if (e.call.empty()) return Fail(e.where + ".call", "expected an operation name");
            }
            // FireEvents walks this list in order, so it must be sorted by time. The stable sort
            // keeps events with equal times in the order the file gives them.
            std::stable_sort(
                clip.events.begin(), clip.events.end(),
                [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        return true;
    }

    // Expects t.where to be set and clip.length to be valid before the call, since messages use
    // the first and key times are checked against the second.
    bool Track(const Json& j, const AnimationClip& clip, AnimationTrack& t) {
        if (!Keys(j, t.where, {"path", "property", "interpolation", "keys"})) return false;
        if (!j.contains("path") || !j.contains("property") || !j.contains("keys"))
            return Fail(t.where, "a track needs a \"path\", a \"property\" and \"keys\"");
        if (!Text(j["path"], t.where + ".path", &t.path)) return false;
        if (!Name(j["property"], t.where + ".property", &t.property)) return false;
        if (j.contains("interpolation") &&
            !Name(j["interpolation"], t.where + ".interpolation", &t.interpolation))
            return false;
        const Json& keys = j["keys"];
        if (!keys.is_array() || keys.empty()) return Fail(t.where + ".keys", "expected an array of keys");
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string at = t.where + ".keys[" + std::to_string(i) + "]";
            if (!Keys(keys[i], at, {"time", "value"})) return false;
            if (!keys[i].contains("time") || !keys[i].contains("value"))
                return Fail(at, "a key needs a \"time\" in seconds and a \"value\"");
            Keyframe& k = t.keys.emplace_back();
            if (!Number(keys[i]["time"], at + ".time", &k.time)) return false;
            if (k.time < 0 || k.time > clip.length)
                return Fail(at + ".time",
                            "expected a time within the clip's length, 0 to " + Short(clip.length));
            // Equal times are allowed and make a jump. With keys at 0, 0.4, 0.4 and 0.8, the first
            // of the pair ends the segment before 0.4 and the second starts the one after it.
            if (i > 0 && k.time < t.keys[i - 1].time)
                return Fail(at + ".time", "keys must come in time order");
            const Json& v = keys[i]["value"];
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                return Fail(at + ".value", "expected an array of 3 numbers, got " + JsonKind(v));
            k.value = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        }
        return true;
    }

    // Stream formatting prints 0.8, where std::to_string would print 0.800000.
    static std::string Short(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

private:
    std::string file_;
    std::string* error_;
};

// The cast is needed because an empty path means the object itself, which arrives const. Callers
// must handle null for a path with no child.
Object* Target(const Object& o, const std::string& path) {
    return path.empty() ? const_cast<Object*>(&o) : o.FindChild(path);
}

// Returns a reference so that one mapping serves both reading a channel (Bind, CrossFade) and
// writing it (WritePose). The return after the switch covers values outside the enum.
Vec3& Property(Transform& t, AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::LocalPosition:
            return t.localPosition;
        case AnimatedProperty::LocalEulerAngles:
            return t.localEulerAngles;
        case AnimatedProperty::LocalScale:
            return t.localScale;
    }
    return t.localPosition;
}

}  // namespace

// ---- Clips and sets ------------------------------------------------------------------------------

Vec3 AnimationTrack::Sample(float seconds) const {
    // These two exits also handle a single key, and they leave only times strictly inside the
    // range. The search below therefore finds a later key that has another before it, so both
    // dereferences hold.
    if (seconds <= keys.front().time) return keys.front().value;
    if (seconds >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                                 [](float s, const Keyframe& k) { return s < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    // With x going from 30 at 0 s to -30 at 0.4 s, 0.1 s gives u = 0.25 and a linear value of 15.
    // Smooth turns u into 0.15625, which gives 20.625.
    float u = span > 0 ? (seconds - a.time) / span : 1.0f;
    if (interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u);
    return glm::mix(a.value, b.value, u);
}

const AnimationState* AnimationSet::Find(std::string_view state) const {
    for (const auto& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

AnimationLibrary::AnimationLibrary() = default;
AnimationLibrary::~AnimationLibrary() {
    // Clears the global only if it still points here, so destroying a replaced library does not
    // unhook its successor.
    if (gAnimationLibrary == this) gAnimationLibrary = nullptr;
}

// The pointer returned belongs to the library and lasts until the next Load or the library's
// destruction.
const AnimationSet* AnimationLibrary::FindSet(std::string_view name) const {
    auto it = sets_.find(name);
    return it == sets_.end() ? nullptr : it->second.get();
}

const AnimationClip* AnimationLibrary::FindClip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

// Gathers all documents before parsing any, since a set may name a clip from a file read later. If
// reading fails, Load is not called and the current contents stay.
bool AnimationLibrary::LoadFolder(const std::filesystem::path& folder, std::string* error) {
    std::map<std::string, Json> documents;
    const bool read = ForEachJsonFile(
        folder, "animations", false,
        [&documents](const std::string& name, const std::string&, Json& j, std::string*) {
            documents[name] = std::move(j);
            return true;
        },
        error);
    return read && Load(documents, error);
}

// Clearing first ends the life of the clips and sets handed out earlier, so nothing may still be
// using them. A failure part way leaves the entries stored up to that point.
bool AnimationLibrary::Load(const std::map<std::string, Json>& documents, std::string* error) {
    clips_.clear();
    sets_.clear();
    // Clip files first: any set may name them.
    for (const auto& [name, j] : documents) {
        const std::string file = "animations/" + name + ".json";
        Parser p(file, error);
        if (!j.is_object() || (!j.contains("states") && !j.contains("length")))
            return p.Fail("", "expected a clip (with \"length\") or a set of states (with \"states\")");
        // A document holding both keys counts as a set, and the key check in the second loop then
        // rejects its "length".
        if (j.contains("states")) continue;
        auto clip = std::make_unique<AnimationClip>();
        clip->name = name;
        if (!p.Clip(j, "", *clip)) return false;
        clips_[name] = std::move(clip);
    }
    for (const auto& [name, j] : documents) {
        if (!j.contains("states")) continue;
        const std::string file = "animations/" + name + ".json";
        Parser p(file, error);
        if (!p.Keys(j, "", {"clips", "states", "default"})) return false;
        auto set = std::make_unique<AnimationSet>();
        set->name = name;
        set->file = file;
        if (j.contains("clips")) {
            if (!j["clips"].is_object()) return p.Fail("clips", "expected an object of named clips");
            for (auto it = j["clips"].begin(); it != j["clips"].end(); ++it) {
                auto clip = std::make_unique<AnimationClip>();
                clip->name = it.key();
                if (!p.Clip(it.value(), "clips." + it.key(), *clip)) return false;
                set->clips[it.key()] = std::move(clip);
            }
        }
        const Json& states = j["states"];
        if (!states.is_object() || states.empty())
            return p.Fail("states", "expected an object of named states");
        for (auto it = states.begin(); it != states.end(); ++it) {
            const std::string where = "states." + it.key();
            AnimationState& s = set->states.emplace_back();
            s.name = it.key();
            std::string clipName;
            // The short form, a plain string, names just the clip and leaves the speed at its
            // default of 1.
            if (it.value().is_string()) {
                clipName = it.value().get<std::string>();
            } else {
                if (!p.Keys(it.value(), where, {"clip", "speed"})) return false;
                if (!it.value().contains("clip")) return p.Fail(where, "a state needs a \"clip\"");
                if (!p.Text(it.value()["clip"], where + ".clip", &clipName)) return false;
                if (it.value().contains("speed")) {
                    if (!p.Number(it.value()["speed"], where + ".speed", &s.speed)) return false;
                    // Zero is accepted and holds the state still: Advance then takes no step but
                    // goes on writing the pose.
                    if (s.speed < 0) return p.Fail(where + ".speed", "expected 0 or more");
                }
            }
            // A set's own clip hides a clip file of the same name. Failing when neither exists
            // means that states in a stored set have a clip, which playback dereferences without a
            // check.
            auto own = set->clips.find(clipName);
            s.clip = own != set->clips.end() ? own->second.get() : FindClip(clipName);
            if (!s.clip)
                return p.Fail(where + (it.value().is_string() ? "" : ".clip"),
                              "no clip \"" + clipName + "\"");
        }
        if (j.contains("default")) {
            if (!p.Text(j["default"], "default", &set->defaultState)) return false;
            if (!set->Find(set->defaultState))
                return p.Fail("default", "no state \"" + set->defaultState + "\"");
        }
        // Merges the tracks of all states into one channel list, matched by path and property. If
        // the first state animates the body's position and an arm's rotation, they become channels
        // 0 and 1; a second state with that arm and a leg gets channelOfTrack {1, 2}. The entries
        // must stay in track order, because WritePose uses the same index for both.
        for (AnimationState& s : set->states) {
            for (const AnimationTrack& t : s.clip->tracks) {
                int channel = -1;
                for (size_t c = 0; c < set->channels.size(); ++c) {
                    if (set->channels[c].path == t.path && set->channels[c].property == t.property)
                        channel = static_cast<int>(c);
                }
                if (channel < 0) {
                    channel = static_cast<int>(set->channels.size());
                    set->channels.push_back({t.path, t.property, s.clip, t.where});
                }
                s.channelOfTrack.push_back(channel);
            }
        }
        sets_[name] = std::move(set);
    }
    return true;
}

AnimationLibrary* CurrentAnimationLibrary() {
    return gAnimationLibrary;
}

void SetCurrentAnimationLibrary(AnimationLibrary* library) {
    // The static makes the registration happen once, however often the library is swapped. The
    // callback reads the global when called, so it looks in whichever library is current then.
    static const bool registered = [] {
        Content::RegisterNamedKind(kNamedKind, [](std::string_view name) -> const void* {
            return gAnimationLibrary ? gAnimationLibrary->FindSet(name) : nullptr;
        });
        return true;
    }();
    (void)registered;
    gAnimationLibrary = library;
}

bool FieldTraits<AnimationSetRef>::Load(const Json& j, AnimationSetRef& v, LoadContext& ctx) {
    v = AnimationSetRef{};
    if (j.is_null()) return true;
    if (!j.is_string()) return ctx.Fail("expected an animation set name or null, got " + JsonKind(j));
    v.name = j.get<std::string>();
    // The lookup is put off and captures v by reference, so the field must stay at the same
    // address until the deferred step has run.
    ctx.Defer(
        [&v](ContentResolver& resolver, LoadContext& c) {
            const void* found = nullptr;
            if (resolver.ResolveNamed(kNamedKind, v.name, &found)) {
                v.set = static_cast<const AnimationSet*>(found);
                return true;
            }
            // Tools and tests that load no animations keep the name and play nothing.
            if (!gAnimationLibrary) return true;
            return c.Fail("no animation set \"" + v.name + "\" in animations/");
        },
        "");
    return true;
}

// ---- Animator ------------------------------------------------------------------------------------

void Animator::Describe(FieldList<Animator>& f) {
    f.Add("Controller", &Animator::Controller);
}

float Animator::GameFrameTime() {
    return GameTime().deltaTime;
}

// Returns the first fault found, or an empty string if there is none. Only a set already resolved
// in Controller is checked; one that Bind would look up by name later is passed over.
std::string Animator::CheckContent() const {
    const AnimationSet* set = Controller.set;
    if (!set) return {};
    const Object& o = GetObject();
    for (const AnimationChannel& ch : set->channels) {
        if (!Target(o, ch.path))
            return ch.clip->file + ": " + ch.where + ".path: no child \"" + ch.path +
                   "\" under the animated object";
    }
    for (const AnimationState& s : set->states) {
        for (const AnimationEvent& e : s.clip->events) {
            const bool declared =
                std::any_of(o.Components().begin(), o.Components().end(),
                            [&](const auto& c) { return DeclaresOperation(c->Type(), e.call); });
            if (!declared)
                return s.clip->file + ": " + e.where +
                       ".call: no component on the animated object has an operation \"" + e.call + "\"";
        }
    }
    return {};
}

// Runs its work once, on the first Play, CrossFade, Advance or OnStart, and remembers a failure
// too: a Controller changed after that is not picked up. The rest values are read here, before
// WritePose has altered any transform.
bool Animator::Bind() {
    if (bound_) return set_ != nullptr;
    bound_ = true;
    set_ = Controller.set;
    // Objects made in code may name their set after content has loaded.
    if (!set_ && !Controller.name.empty() && gAnimationLibrary)
        set_ = Controller.set = gAnimationLibrary->FindSet(Controller.name);
    if (!set_) return false;
    const Object& o = GetObject();
    targets_.clear();
    rest_.clear();
    for (const AnimationChannel& ch : set_->channels) {
        Object* t = Target(o, ch.path);
        // A missing child still takes a slot, because targets_, rest_, from_ and pose_ are all
        // indexed by channel number.
        targets_.emplace_back(t);
        rest_.push_back(t ? Property(t->GetTransform(), ch.property) : Vec3(0));
    }
    from_ = rest_;
    pose_ = rest_;
    return true;
}

// Being const, this cannot bind, so before binding it looks in the same two places Bind would.
bool Animator::HasState(std::string_view state) const {
    const AnimationSet* set = bound_ ? set_ : Controller.set;
    if (!set && !bound_ && !Controller.name.empty() && gAnimationLibrary) set = gAnimationLibrary->FindSet(Controller.name);
    return set && set->Find(state);
}

const std::string& Animator::CurrentState() const {
    static const std::string kNone;
    return state_ ? state_->name : kNone;
}

// Binds first so that Play and CrossFade work before OnStart. With no set, each name counts as
// unknown and is warned about once as well.
const AnimationState* Animator::Lookup(std::string_view state) {
    Bind();
    if (const AnimationState* s = set_ ? set_->Find(state) : nullptr) return s;
    if (std::find(warned_.begin(), warned_.end(), state) == warned_.end()) {
        warned_.emplace_back(state);
        BG_LOG_WARN("animation", "%s: no state \"%s\"", GetObject().Path().c_str(),
                    std::string(state).c_str());
    }
    return nullptr;
}

void Animator::Play(std::string_view state, float normalisedTime) {
    const AnimationState* s = Lookup(state);
    if (!s) return;
    state_ = s;
    // Negative and non-finite times become 0, while values above 1 are kept as whole passes plus a
    // fraction.
    time_ = std::isfinite(normalisedTime) ? std::max(normalisedTime, 0.0f) : 0.0f;
    fade_ = 0;
    // The changed serial tells a FireEvents call in progress that its state has been replaced,
    // even when the same state is restarted.
    ++serial_;
}

void Animator::CrossFade(std::string_view state, float normalisedDuration) {
    const AnimationState* s = Lookup(state);
    if (!s) return;
    // During a blend this test does not hold, so a repeated call for the same state starts it over
    // from the pose shown at that moment.
    if (s == state_ && fade_ == 0) return;
    // Blend from what shows now, whatever wrote it.
    for (size_t c = 0; c < targets_.size(); ++c) {
        Transform* t = targets_[c].Get();
        from_[c] = t ? Property(*t, set_->channels[c].property) : rest_[c];
    }
    state_ = s;
    time_ = 0;
    // The blend is measured in passes of the new clip: 0.25 on a 0.8 second clip lasts 0.2 seconds
    // at speed 1. Zero or less switches without blending.
    fade_ = normalisedDuration > 0 ? normalisedDuration : 0.0f;
    ++serial_;
}

void Animator::OnStart() {
    // A state chosen before OnStart is kept rather than replaced by the default.
    if (!Bind() || state_ || set_->defaultState.empty()) return;
    Play(set_->defaultState, 0);
}

void Animator::Advance(float seconds) {
    if (!Bind() || !state_) return;
    // Converts seconds to passes: 0.1 seconds at speed 2 on a 0.8 second clip is a step of 0.25.
    // Negative or non-finite results become 0, so time never runs backwards.
    float step = seconds * state_->speed / state_->clip->length;
    if (!(step > 0) || !std::isfinite(step)) step = 0;
    const float from = time_;
    time_ += step;
    // Events come before the pose, so if one calls Play or CrossFade, WritePose already works from
    // the new state and its time.
    if (step > 0) FireEvents(from, time_);
    WritePose();
}

void Animator::FireEvents(float from, float to) {
    const AnimationClip& clip = *state_->clip;
    if (clip.events.empty()) return;
    const unsigned serial = serial_;
    int64_t first = clip.loop ? static_cast<int64_t>(std::floor(from)) : 0;
    const int64_t last = clip.loop ? static_cast<int64_t>(std::floor(to)) : 0;
    // A frame is at most a third of a second; this only guards against absurd speeds.
    first = std::max(first, last - 1000);
    for (int64_t pass = first; pass <= last; ++pass) {
        for (const AnimationEvent& e : clip.events) {
            const double at = static_cast<double>(pass) + e.time;
            if (at < from || at >= to) continue;
            CallOperation(GetObject(), e.call);
            // An operation may switch the state or disable this component, and the remaining
            // events of the old clip must then not fire.
            if (serial_ != serial || !IsActiveAndEnabled()) return;
        }
    }
}

void Animator::WritePose() {
    const AnimationClip& clip = *state_->clip;
    // At time 1.25 a looping 0.8 second clip is sampled at 0.2 seconds, while one that does not
    // loop is held at 0.8.
    const float local =
        clip.loop ? (time_ - std::floor(time_)) * clip.length : std::min(time_, 1.0f) * clip.length;
    // Starting from the rest values returns channels this clip has no track for to rest, instead
    // of leaving them where the previous state put them.
    pose_ = rest_;
    for (size_t i = 0; i < clip.tracks.size(); ++i)
        pose_[state_->channelOfTrack[i]] = clip.tracks[i].Sample(local);
    if (fade_ > 0) {
        // CrossFade set time_ to 0, so it also measures the blend's progress: 0.1 into a fade of
        // 0.25 gives a weight of 0.4. from_ stays fixed throughout, and rotations are mixed per
        // component like the other properties.
        const float w = std::clamp(time_ / fade_, 0.0f, 1.0f);
        for (size_t c = 0; c < pose_.size(); ++c)
            pose_[c] = glm::mix(from_[c], pose_[c], w);
        // Cleared only after the mix at full weight, so the last blended frame shows the new
        // state's own pose and later frames skip the blend.
        if (w >= 1) fade_ = 0;
    }
    for (size_t c = 0; c < targets_.size(); ++c) {
        // The reference is resolved again on each write, and a channel without a target is
        // skipped.
        if (Transform* t = targets_[c].Get()) Property(*t, set_->channels[c].property) = pose_[c];
    }
}

}  // namespace bg
