#pragma once

// Keyframe animation of child transforms, played by named state.
//
// Content lives in content/animations/*.json, one name per file (its stem). A file is either a clip:
//   { "length": 0.8, "loop": true,
//     "tracks": [ { "path": "Body/ArmLeft", "property": "localEulerAngles", "interpolation": "smooth",
//                   "keys": [ { "time": 0, "value": [30, 0, 0] }, { "time": 0.4, "value": [-30, 0, 0] } ] }
//                   ],
//     "events": [ { "time": 0.5, "call": "FootStepSound" } ] }
// or a set of states (what an Animator plays), which may hold its own clips:
//   { "clips": { "walk": { ...a clip... } },
//     "states": { "Move": { "clip": "walk", "speed": 1 }, "Idle": "PlayerIdle" },
//     "default": "Idle" }
// A state's clip is looked up among the set's own clips first, then among the clip files.
//   - Track paths are relative to the animated object ("" is the object itself); properties are
//     localPosition, localEulerAngles (degrees, interpolated per component as written) or localScale.
//   - Key times are seconds within [0, length]; before the first key and after the last the end values
//     hold. "linear" interpolates straight; "smooth" eases out of and into every key (smoothstep).
//   - Events sit at normalised times in [0, 1] and call a public operation by name on the animated
//     object (FieldList::Operation, CallOperation).
//
// Normalised time counts passes through the state's clip: 1.5 is half way through the second loop. It
// keeps growing past 1 for states whose clip does not loop too, while the pose holds the clip's last
// frame; read the fractional part to follow the clip.
//
// The Animator advances and writes its pose in the late frame step (after every frame step), by the
// frame time times the state's speed. Game code in a frame step therefore reads the normalised time and
// pose that the previous late frame left, and a Play or CrossFade there shows in the same frame's pose.
// In each advance from normalised time a to b, every event whose time (plus a whole number of passes,
// for loops) lies in [a, b) fires once, in time order: an event is never skipped by a long frame, fires
// again on each later loop, and one at 0 fires in the first advance after Play. An event whose operation
// changes the state (Play, CrossFade) ends the advance's events there.
//
// Every animated channel (a path and property that any clip of the set animates) is written every late
// frame: with the current clip's value, or with the value it had when the Animator first bound (its rest
// value) when the clip leaves it alone.

#include "platform/fields.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale };
enum class Interpolation { Linear, Smooth };

struct Keyframe {
    float time = 0;  // seconds
    Vec3 value{0, 0, 0};
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe> keys;  // at least one, in time order
    std::string where;           // "clips.walk.tracks[2]", for content messages

    Vec3 Sample(float seconds) const;
};

struct AnimationEvent {
    float time = 0;  // normalised, [0, 1]
    std::string call;
    std::string where;
};

struct AnimationClip {
    std::string name;
    std::string file;  // "animations/Player.json"
    float length = 1;  // seconds, > 0
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // in time order
};

// A path and property that some clip of a set animates.
struct AnimationChannel {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    // The first track that animates it, for content messages.
    const AnimationClip* clip = nullptr;
    std::string where;
};

struct AnimationState {
    std::string name;
    const AnimationClip* clip = nullptr;
    float speed = 1;
    std::vector<int> channelOfTrack;  // per track of the clip, its channel in the set
};

struct AnimationSet {
    std::string name;
    std::string file;
    std::vector<AnimationState> states;  // in file order
    std::string defaultState;            // empty: the Animator starts with no state
    std::vector<AnimationChannel> channels;
    std::map<std::string, std::unique_ptr<AnimationClip>, std::less<>> clips;  // the set's own

    const AnimationState* Find(std::string_view state) const;
};

class AnimationLibrary {
public:
    AnimationLibrary();
    ~AnimationLibrary();
    AnimationLibrary(const AnimationLibrary&) = delete;
    AnimationLibrary& operator=(const AnimationLibrary&) = delete;

    // Reads every *.json in the folder (a missing folder holds nothing). False at the first fault, with
    // *error naming file and field: animations/Player.json: states.Move.clip: no clip "walk".
    bool LoadFolder(const std::filesystem::path& folder, std::string* error);
    // The same from documents in memory, by name (tests, tools).
    bool Load(const std::map<std::string, Json>& documents, std::string* error);

    const AnimationSet* FindSet(std::string_view name) const;
    const AnimationClip* FindClip(std::string_view name) const;

private:
    std::map<std::string, std::unique_ptr<AnimationClip>, std::less<>> clips_;
    std::map<std::string, std::unique_ptr<AnimationSet>, std::less<>> sets_;
};

// The library that content names sets from ("Controller": "Player"); set by the app before content
// loads. Without one, set names load unresolved and Animators stay still.
AnimationLibrary* CurrentAnimationLibrary();
void SetCurrentAnimationLibrary(AnimationLibrary* library);

struct AnimationSetRef {
    std::string name;
    const AnimationSet* set = nullptr;
};

template <>
struct FieldTraits<AnimationSetRef> {
    static constexpr const char* kName = "animation set";
    static bool Load(const Json& j, AnimationSetRef& v, LoadContext& ctx);
    static Json Dump(const AnimationSetRef& v) { return v.name.empty() ? Json(nullptr) : Json(v.name); }
    static void Remap(AnimationSetRef&, const RefMap&) {}
};

class Animator : public Component {
public:
    static constexpr const char* kTypeName = "Animator";
    AnimationSetRef Controller;

    Animator() = default;
    // A copy takes the content's values; what plays belongs to the live one.
    Animator(const Animator& other) : Component(other), Controller(other.Controller) {}

    // Starts the state at the normalised time (at once, no blend). An unknown name is logged once per
    // name and ignored.
    void Play(std::string_view state, float normalisedTime = 0);
    // Starts the state from its beginning, blending from the pose shown now to the state's own over
    // normalisedDuration of the state's length. Cross-fading to the state already playing (and not
    // fading in) leaves it alone.
    void CrossFade(std::string_view state, float normalisedDuration);
    // Empty while no state plays.
    const std::string& CurrentState() const;
    float NormalisedTime() const { return state_ ? time_ : 0.0f; }
    bool HasState(std::string_view state) const;
    bool IsFading() const { return fade_ > 0; }

    // Moves time on by seconds (times the state's speed), fires the events passed and writes the pose;
    // the late frame step calls it with the frame time.
    void Advance(float seconds);

    void OnStart() override;
    void OnLateFrame() override { Advance(GameFrameTime()); }
    std::string CheckContent() const override;
    static void Describe(FieldList<Animator>& f);

private:
    static float GameFrameTime();
    bool Bind();
    const AnimationState* Lookup(std::string_view state);
    void FireEvents(float from, float to);
    void WritePose();

    bool bound_ = false;
    const AnimationSet* set_ = nullptr;
    std::vector<TransformRef> targets_;  // per channel
    std::vector<Vec3> rest_, from_, pose_;
    const AnimationState* state_ = nullptr;
    float time_ = 0;  // normalised
    float fade_ = 0;  // normalised length of the blend in progress; 0 when none
    unsigned serial_ = 0;
    std::vector<std::string> warned_;
};

}  // namespace bg

BG_ENUM_NAMES(bg::AnimatedProperty, {bg::AnimatedProperty::LocalPosition, "localPosition"},
              {bg::AnimatedProperty::LocalEulerAngles, "localEulerAngles"},
              {bg::AnimatedProperty::LocalScale, "localScale"});
BG_ENUM_NAMES(bg::Interpolation, {bg::Interpolation::Linear, "linear"},
              {bg::Interpolation::Smooth, "smooth"});
