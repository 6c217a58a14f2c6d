/*
 * Small calculations and engine calls that keep no state of their own. Frame rate, resolution,
 * time and random numbers go through the shared bg objects, and sound requests go to whatever
 * components sit on Variable::AudioManager. The easing curves at the end depend on their argument
 * alone and do not clamp it.
 */
#include "core/function.h"

#include "core/variable.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace {

// The heading formula shared by the two orientation helpers; `second` picks z (top-down) or y.
float Orientation(const bg::Vec3& a, const bg::Vec3& b, bool topDown) {
    const bg::Vec3 n = bg::SafeNormalize(b - a);
    return bg::HeadingDegrees(n.x, topDown ? n.z : n.y);
}

template <class T>
T Choose(const std::vector<T>& v) {
    // The list must have at least one entry, because an element is read whatever its size. Range
    // has to exclude its upper bound for the index to stay inside.
    return v[static_cast<size_t>(bg::SharedRandom().Range(0, static_cast<int32_t>(v.size())))];
}
}  // namespace

void Function::SetFrameRate(int FPS) { bg::GameTime().targetFrameRate = FPS; }

void Function::SetResolution(int Width, int Height) {
    bg::Input& input = bg::GameInput();
    const int screenW = static_cast<int>(input.screenSize.x);
    const int screenH = static_cast<int>(input.screenSize.y);
    // A single zero side is derived from the screen's aspect ratio in whole pixels: on a 1080 x
    // 1920 screen, width 720 and height 0 give 720 * 1920 / 1080 = 1280. Two zeros are passed on
    // as they are.
    if (Width != 0 && Height == 0 && screenW != 0) Height = Width * screenH / screenW;
    if (Width == 0 && Height != 0 && screenH != 0) Width = Height * screenW / screenH;
    if (input.requestResolution) input.requestResolution(Width, Height);
}

float Function::GetScreenPhysicalSize() {
    const bg::Input& input = bg::GameInput();
    const float w = input.screenSize.x, h = input.screenSize.y;
    // The diagonal in pixels divided by dots per inch gives inches: 1080 x 1920 at 440 dpi is
    // about 2203 / 440, or 5.0.
    return std::sqrt(w * w + h * h) / input.dpi;
}

void Function::AnimationPlay(bg::Animator* AnimationController, std::string_view AnimationIndex, bool CrossFade,
                             float CrossFadeValue) {
    if (!AnimationController) return;
    if (CrossFade)
        AnimationController->CrossFade(AnimationIndex, CrossFadeValue);
    else
        AnimationController->Play(AnimationIndex, 0);
}

bool Function::AnimationEnd(const bg::Animator* AnimationController, float EndValue) {
    if (!AnimationController) return false;
    const float t = AnimationController->NormalisedTime();
    return t - std::floor(t) >= EndValue;
}

void Function::SoundPlay(std::string_view Name, float Volume, float Pitch) {
    bg::Object* manager = Variable::AudioManager.Get();
    if (!manager) return;
    for (const auto& c : manager->Components()) {
        // Every component that implements SoundSink gets the request, so two sinks on the manager
        // would both play it.
        if (auto* sink = dynamic_cast<SoundSink*>(c.get())) sink->SoundPlay(Name, Volume, Pitch);
    }
}

void Function::SoundStop(std::string_view Name) {
    bg::Object* manager = Variable::AudioManager.Get();
    if (!manager) return;
    for (const auto& c : manager->Components()) {
        if (auto* sink = dynamic_cast<SoundSink*>(c.get())) sink->SoundStop(Name);
    }
}

int Function::ChooseInt(const std::vector<int>& Int) { return Choose(Int); }
float Function::ChooseFloat(const std::vector<float>& Float) { return Choose(Float); }
std::string Function::ChooseString(const std::vector<std::string>& String) { return Choose(String); }

// A draw of 0 gives -1 and a draw of 1 gives 1, never 0.
float Function::RandomSign() { return static_cast<float>(bg::SharedRandom().Range(0, 2) * 2 - 1); }

float Function::TopDownOrintation(const bg::Vec3& PointA, const bg::Vec3& PointB) {
    return Orientation(PointA, PointB, true);
}

float Function::SideScrollOrintation(const bg::Vec3& PointA, const bg::Vec3& PointB) {
    return Orientation(PointA, PointB, false);
}

float Function::SineValue(float Amount, float Frequency) {
    return std::sin(static_cast<float>(bg::GameTime().elapsed) * Frequency) * Amount;
}

bool Function::Countdown(float ElapsedTime, float AlarmTime) {
    // Only tests the time: ElapsedTime is a copy, so the caller must advance its own counter. With
    // 0.95 elapsed, a 0.1 frame and an alarm at 1, the sum is clamped to 1 and the result is true.
    // AlarmTime must not be negative, as std::clamp needs ordered bounds.
    const float t = std::clamp(ElapsedTime + bg::GameTime().deltaTime, 0.0f, AlarmTime);
    return t >= AlarmTime;
}

float Function::CalculateInflation(float Value, float Inflation, float Index, float LotCount) {
    // The price rises in steps, once per full lot, and not compounded: value 100, inflation 0.1,
    // index 7 and lots of 3 give 2 steps, growth 20 and a result of 120. LotCount must not be 0.
    const int steps = FloorToInt(Index / LotCount);
    const float growth = static_cast<float>(steps) * Value * Inflation;
    return Value + static_cast<float>(RoundToInt(growth));
}

int Function::FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
// Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, as long as the floating-point rounding
// mode is the default one.
int Function::RoundToInt(float v) { return static_cast<int>(std::nearbyint(static_cast<double>(v))); }

float Tween::EaseInSine(float Value) { return 1.0f - std::cos(Value * bg::kPi * 0.5f); }
float Tween::EaseOutSine(float Value) { return std::sin(Value * bg::kPi * 0.5f); }
float Tween::EaseInCubic(float Value) { return Value * Value * Value; }
float Tween::EaseOutCubic(float Value) {
    const float u = 1.0f - Value;
    return 1.0f - u * u * u;
}
float Tween::EaseInQuint(float Value) { return Value * Value * Value * Value * Value; }
float Tween::EaseOutQuint(float Value) {
    const float u = 1.0f - Value;
    return 1.0f - u * u * u * u * u;
}
// The two factors differ by exactly 1, so the curve still ends at 1. It dips below 0 on the way:
// 0.5 gives about -0.088, so callers must accept values outside 0 to 1.
float Tween::EaseInBack(float Value) { return 2.70158f * Value * Value * Value - 1.70158f * Value * Value; }
float Tween::EaseOutBack(float Value) {
    const float u = Value - 1.0f;
    return 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
}
