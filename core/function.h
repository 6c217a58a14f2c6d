#pragma once

// Stateless helpers shared by the components, and the eight easing curves.

#include "platform/math.h"

namespace bg {
class Animator;
}

#include <limits>
#include <string>
#include <string_view>
#include <vector>

// What the audio manager offers to Function::SoundPlay / SoundStop; implemented by the audio manager
// component, found on Variable::AudioManager.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void SoundPlay(std::string_view name, float volume, float pitch) = 0;
    virtual void SoundStop(std::string_view name) = 0;
};

class Function {
public:
    Function() = delete;

    static constexpr float KeepPitch = std::numeric_limits<float>::infinity();

    static void SetFrameRate(int FPS);
    static void SetResolution(int Width, int Height);
    static float GetScreenPhysicalSize();
    // Cross-fades to the state over the normalised duration, or plays it from its start. Without a
    // controller nothing happens.
    static void AnimationPlay(bg::Animator* AnimationController, std::string_view AnimationIndex, bool CrossFade,
                              float CrossFadeValue);
    // True once the current state's normalised time, taken modulo 1 (so a looping state ends every
    // cycle), is at least EndValue; false without a controller. Static like every member of Function:
    // the class has no instances to call it on.
    static bool AnimationEnd(const bg::Animator* AnimationController, float EndValue);
    static void SoundPlay(std::string_view Name, float Volume = 0, float Pitch = KeepPitch);
    static void SoundStop(std::string_view Name);
    static int ChooseInt(const std::vector<int>& Int);
    static float ChooseFloat(const std::vector<float>& Float);
    static std::string ChooseString(const std::vector<std::string>& String);
    static float RandomSign();
    static float TopDownOrintation(const bg::Vec3& PointA, const bg::Vec3& PointB);
    static float SideScrollOrintation(const bg::Vec3& PointA, const bg::Vec3& PointB);
    static float SineValue(float Amount, float Frequency);
    static bool Countdown(float ElapsedTime, float AlarmTime);
    static float CalculateInflation(float Value, float Inflation, float Index, float LotCount);

    // Floor and round-half-even to a 32-bit integer, the two conversions the game uses everywhere.
    static int FloorToInt(float v);
    static int RoundToInt(float v);
};

class Tween {
public:
    Tween() = delete;
    static float EaseInSine(float Value);
    static float EaseOutSine(float Value);
    static float EaseInCubic(float Value);
    static float EaseOutCubic(float Value);
    static float EaseInQuint(float Value);
    static float EaseOutQuint(float Value);
    static float EaseInBack(float Value);
    static float EaseOutBack(float Value);
};
