#pragma once

// The slide shared by the hub's purchase panels: the panel rises from below the screen with an overshoot
// and sinks back, its anchored position eased between a hidden place one panel height down and its
// laid-out place at (0, 0).

#include "core/function.h"
#include "core/variable.h"
#include "core/vocabulary.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace panel_slide {

// At the panel's first start: where it hides, (x0, y0 - h, 0), and the panel put at (0, -h).
bg::Vec3 Hidden(bg::UiRect& panel);
// One step of the slide in (AnimTime up, EaseOutBack) or out (down, EaseOutSine), by AnimSpeed per
// frame step; true once AnimTime has reached its end.
bool In(bg::UiRect* panel, const bg::Vec3& hidden, float& animTime, float animSpeed);
bool Out(bg::UiRect* panel, const bg::Vec3& hidden, float& animTime, float animSpeed);

// The slide's fields, declared alike on every purchase panel: a panel whose AnimSpeed is 0 would never
// arrive.
template <class P>
void DescribeSlide(bg::FieldList<P>& f) {
    f.Add("Panel", &P::Panel).Required();
    f.Add("PositionHidden", &P::PositionHidden);
    f.Add("AnimTime", &P::AnimTime);
    f.Add("AnimSpeed", &P::AnimSpeed).Above(0.0f).Range(0.0f, 1.0f);
}

// The frame step every purchase panel shares (its State is Reveal, Active, Hide; it has Panel,
// PositionHidden, AnimTime and AnimSpeed): slide in and wait; once slid out, hand the game back to play
// and switch the panel off, ready to reveal again.
template <class P>
void Step(P& p) {
    using State = typename P::State;
    switch (p.StateIndex) {
        case State::Reveal:
            if (In(p.Panel.Get(), p.PositionHidden, p.AnimTime, p.AnimSpeed)) p.StateIndex = State::Active;
            break;
        case State::Active:
            break;
        case State::Hide:
            if (Out(p.Panel.Get(), p.PositionHidden, p.AnimTime, p.AnimSpeed)) {
                Variable::GameStateIndex = Variable::GameState::Play;
                p.StateIndex = State::Reveal;
                p.GetObject().SetActive(false);
            }
            break;
    }
}

// The close button: only a panel at rest closes, with the button sound.
template <class P>
void Close(P& p) {
    if (p.StateIndex != P::State::Active) return;
    Function::SoundPlay(Sound::Button);
    p.StateIndex = P::State::Hide;
}

}  // namespace panel_slide
