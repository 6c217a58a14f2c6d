#pragma once

#include "platform/ui.h"

#include <cstdint>
#include <string>

// The full-screen cover over every change of place. Each load starts covered; the first activation
// uncovers and switches the object off, the next one covers again and reloads the scene.
class ScrScreenTransition : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrScreenTransition";
    enum class Type : int32_t { Alpha = 0, Horizontal = 1, Vertical = 2 };
    enum class State : int32_t { FadeOut = 0, FadeIn = 1, TransitionDelay = 2 };

    bg::Ref<bg::UiImage> TransitionImage;
    bg::Color TransitionColor{0, 0, 0, 1};
    Type TypeIndex = Type::Alpha;
    bool Reverse = false;
    float Speed = 0.075f;
    float Value = 1;
    float Delay = 0.5f;
    float Timer = 0;
    State StateIndex = State::FadeOut;

    void OnStart() override;
    void OnFrame() override;
    std::string CheckContent() const override;

    static void Describe(bg::FieldList<ScrScreenTransition>& f);

private:
    void Apply(float v);
};

BG_ENUM_NAMES(ScrScreenTransition::Type, {ScrScreenTransition::Type::Alpha, "Alpha"},
              {ScrScreenTransition::Type::Horizontal, "Horizontal"},
              {ScrScreenTransition::Type::Vertical, "Vertical"});
BG_ENUM_NAMES(ScrScreenTransition::State, {ScrScreenTransition::State::FadeOut, "FadeOut"},
              {ScrScreenTransition::State::FadeIn, "FadeIn"},
              {ScrScreenTransition::State::TransitionDelay, "TransitionDelay"});
