/*
 * Plays one banner at a time through a state machine. OnFrame looks at TypeIndex before anything
 * else: a request either clears the banner in progress or, when idle, picks the banner object and
 * hands it to Initialise. Without a request the current state advances by one frame. AnimationTime
 * runs from 0 to 1 on the way in and back to 0 on the way out, and Place turns it into position
 * and scale.
 */
#include "ui/notification.h"

#include "core/function.h"
#include "dungeon/power_up.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

#include <algorithm>

void ScrNotification::Describe(bg::FieldList<ScrNotification>& f) {
    f.Add("PowerUps", &ScrNotification::PowerUps).MinCount(ScrPowerUp::kKinds).Required().With<bg::UiRect>();
    f.Add("HarvestTimer", &ScrNotification::HarvestTimer).Required().With<bg::UiRect>();
    f.Add("Notification", &ScrNotification::Notification);
    f.Add("NotificationTransform", &ScrNotification::NotificationTransform);
    f.Add("Info", &ScrNotification::Info);
    f.Add("TypeIndex", &ScrNotification::TypeIndex);
    f.Add("AnimationSpeed", &ScrNotification::AnimationSpeed).Above(0.0f);
    f.Add("AnimationTime", &ScrNotification::AnimationTime);
    f.Add("Position", &ScrNotification::Position);
    f.Add("ShowTimer", &ScrNotification::ShowTimer).Min(0.0f);
    f.Add("Timer", &ScrNotification::Timer);
    f.Add("StateIndex", &ScrNotification::StateIndex);
}

float ScrNotification::ScreenWidth() {
    const bg::Vec2 screen = bg::GameInput().screenSize;
    const float scale = bg::UiCanvas::ScaleFor(screen);
    // Converts pixels to canvas units: 1080 pixels at a scale of 1.5 are 720 wide. The fallback
    // avoids dividing by zero.
    return scale > 0 ? screen.x / scale : bg::UiCanvas::kReferenceWidth;
}

void ScrNotification::OnStart() {
    for (auto& banner : PowerUps)
        if (banner) banner->SetActive(false);
    if (HarvestTimer) HarvestTimer->SetActive(false);
}

// Slides between x0 at time 0 and the centre at time 1. Reveal passes the left edge and Hide the
// right one, so running the time backwards carries the banner on to the other side. Position is
// eased while scale follows the plain time: halfway, with x0 at -720, x is already -90 and the
// scale 0.5.
void ScrNotification::Place(float x0) {
    bg::UiRect* rect = NotificationTransform.Get();
    if (!rect) return;
    const float e = std::clamp(Tween::EaseOutCubic(AnimationTime), 0.0f, 1.0f);
    Position.x = x0 + (0 - x0) * e;
    rect->anchoredPosition = bg::Vec2(Position.x, Position.y);
    rect->scale = bg::Vec3(AnimationTime);
}

void ScrNotification::Initialise() {
    const Type type = TypeIndex;
    // The request is used up here; left in place, it would look like a newer one next frame and
    // drop this banner.
    TypeIndex = Type::None;
    if (Notification) {
        Notification->SetActive(true);
        NotificationTransform = Notification->Get<bg::UiRect>();
    } else {
        // Content faults are caught at load; a request for a banner the scene lacks just shows nothing.
        BG_LOG_WARN("notification", "no banner for request %d", static_cast<int>(type));
        NotificationTransform = nullptr;
    }
    if (bg::UiRect* rect = NotificationTransform.Get()) {
        Position = bg::Vec3(rect->anchoredPosition.x, rect->anchoredPosition.y, 0);
        // Only the height comes from the layout. The banner was just switched on, so it is moved
        // off the left side in the same call.
        Position.x = -ScreenWidth();
        rect->anchoredPosition = bg::Vec2(Position.x, Position.y);
    }
    if (!Info.empty() && Notification) {
        if (auto* label = Notification->GetInChildren<bg::UiText>()) label->text = Info;
        // Cleared after use, so a later request without text leaves its banner's label as it is.
        Info.clear();
    }
    StateIndex = State::Reveal;
}

void ScrNotification::OnFrame() {
    if (TypeIndex != Type::None) {
        if (StateIndex != State::Idle) {
            // A newer request wins: the banner in progress goes at once, and the request is taken next frame.
            if (Notification) Notification->SetActive(false);
            AnimationTime = 0;
            Timer = 0;
            StateIndex = State::Idle;
            return;
        }
        StateIndex = State::Initialise;
        // Power-up numbers start at 1 and the list at 0, so FireSuit, 3, takes PowerUps[2]. A list
        // too short for the request gives no banner, which Initialise handles.
        const int index = static_cast<int>(TypeIndex);
        if (TypeIndex == Type::HarvestTimer)
            Notification = HarvestTimer;
        else if (index >= 1 && static_cast<size_t>(index) <= ScrPowerUp::kKinds && static_cast<size_t>(index) <= PowerUps.size())
            Notification = PowerUps[static_cast<size_t>(index - 1)];
        else
            Notification = nullptr;
        Initialise();
        return;
    }
    const float step = Variable::DeltaTime;
    switch (StateIndex) {
        case State::Idle:
            break;
        case State::Initialise:
            Initialise();
            break;
        case State::Reveal:
            AnimationTime = std::clamp(AnimationTime + AnimationSpeed * step, 0.0f, 1.0f);
            Place(-ScreenWidth());
            if (AnimationTime >= 1) StateIndex = State::Show;
            break;
        case State::Show:
            // The rest is counted with the clock's own delta, not with the step that drives the
            // slides.
            Timer += bg::GameTime().deltaTime;
            if (Timer > ShowTimer) {
                Timer = 0;
                StateIndex = State::Hide;
            }
            break;
        case State::Hide:
            AnimationTime = std::clamp(AnimationTime - AnimationSpeed * step, 0.0f, 1.0f);
            Place(ScreenWidth());
            if (AnimationTime <= 0) StateIndex = State::Clear;
            break;
        case State::Clear:
            if (Notification) Notification->SetActive(false);
            AnimationTime = 0;
            Timer = 0;
            StateIndex = State::Idle;
            break;
    }
}
