/*
 * Animates the cover between hidden and full, and asks for the scene reload once it is full.
 * OnStart prepares the image for the chosen type, and OnFrame steps through FadeOut, FadeIn and
 * TransitionDelay, with Apply turning Value into fill or opacity. The object switches itself off
 * between the first two states, so whoever wants a change of place only has to activate it again.
 */
#include "flow/screen_transition.h"

#include "core/variable.h"
#include "platform/log.h"
#include "platform/time.h"

#include <algorithm>

void ScrScreenTransition::Describe(bg::FieldList<ScrScreenTransition>& f) {
    f.Add("TransitionImage", &ScrScreenTransition::TransitionImage);
    f.Add("TransitionColor", &ScrScreenTransition::TransitionColor);
    f.Add("TypeIndex", &ScrScreenTransition::TypeIndex);
    f.Add("Reverse", &ScrScreenTransition::Reverse);
    // At 0 the screen never uncovers nor covers, and no reload ever happens.
    f.Add("Speed", &ScrScreenTransition::Speed).Above(0.0f);
    f.Add("Value", &ScrScreenTransition::Value);
    f.Add("Delay", &ScrScreenTransition::Delay).Min(0.0f);
    f.Add("Timer", &ScrScreenTransition::Timer);
    f.Add("StateIndex", &ScrScreenTransition::StateIndex);
}

std::string ScrScreenTransition::CheckContent() const {
    if (!GetObject().GetInChildren<bg::UiImage>(true))
        return "needs a UiImage on its object or a child to cover the screen";
    return {};
}

void ScrScreenTransition::OnStart() {
    TransitionImage = GetInChildren<bg::UiImage>();
    bg::UiImage* image = TransitionImage.Get();
    if (!image) {
        // Without a cover the transition still paces the reload; there is just nothing to see.
        BG_LOG_WARN("transition", "%s has no UiImage to cover the screen with", GetObject().name.c_str());
        return;
    }
    switch (TypeIndex) {
        case Type::Horizontal:
        case Type::Vertical:
            image->type = bg::ImageType::Filled;
            image->fillMethod =
                TypeIndex == Type::Horizontal ? bg::FillMethod::Horizontal : bg::FillMethod::Vertical;
            image->fillOrigin = Reverse ? 1 : 0;
            break;
        case Type::Alpha:
            // The image's own colour replaces the configured one, and Apply then changes just its
            // alpha.
            TransitionColor = image->color;
            image->type = bg::ImageType::Simple;
            break;
    }
}

void ScrScreenTransition::Apply(float v) {
    // Stored before the image is looked at, since the state changes in OnFrame depend on Value
    // even when there is no image.
    Value = v;
    bg::UiImage* image = TransitionImage.Get();
    switch (TypeIndex) {
        case Type::Horizontal:
        case Type::Vertical:
            if (image) image->fillAmount = v;
            break;
        case Type::Alpha:
            TransitionColor.a = v;
            if (image) image->color = TransitionColor;
            break;
    }
}

void ScrScreenTransition::OnFrame() {
    const float step = Variable::DeltaTime;
    switch (StateIndex) {
        case State::FadeOut:
            // The clamp makes Value land on exactly 0, which the equality test below relies on. At
            // Speed 0.075 and a step of 1, the way from 1 to 0 takes 14 frames, the last one cut
            // short.
            Apply(std::clamp(Value - Speed * step, 0.0f, 1.0f));
            if (Value == 0) {
                // The covering wipe grows from the edge the uncovering one shrank towards.
                if (bg::UiImage* image = TransitionImage.Get()) image->fillOrigin = Reverse ? 0 : 1;
                // Set before switching off, so the next activation starts by covering.
                StateIndex = State::FadeIn;
                GetObject().SetActive(false);
            }
            break;
        case State::FadeIn:
            Apply(std::clamp(Value + Speed * step, 0.0f, 1.0f));
            if (Value == 1) StateIndex = State::TransitionDelay;
            break;
        case State::TransitionDelay:
            Timer += bg::GameTime().deltaTime;
            // The state does not change here, so the request repeats each frame until the scene is
            // replaced.
            if (Timer >= Delay) GetObject().GetScene()->RequestReload();
            break;
    }
}
