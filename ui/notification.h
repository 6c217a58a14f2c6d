#pragma once

#include "core/variable.h"
#include "platform/ui.h"

#include <string>
#include <vector>

// One banner at a time over the play view: slides in from the left while growing, rests, and slides out
// to the right while shrinking. Other components request a banner by writing TypeIndex (and Info).
class ScrNotification : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrNotification";
    enum class Type : int32_t {
        None = 0,
        BlastRange = 1,
        ExtraBomb = 2,
        FireSuit = 3,
        RemoteDetonator = 4,
        WallWalker = 5,
        SpeedShoes = 6,
        HarvestTimer = 7
    };
    enum class State : int32_t { Idle = 0, Initialise = 1, Reveal = 2, Show = 3, Hide = 4, Clear = 5 };

    std::vector<bg::ObjectRef> PowerUps;
    bg::ObjectRef HarvestTimer;
    bg::ObjectRef Notification;
    bg::Ref<bg::UiRect> NotificationTransform;
    std::string Info;
    Type TypeIndex = Type::None;
    float AnimationSpeed = 0.05f;
    float AnimationTime = 0;
    bg::Vec3 Position{0, 0, 0};
    float ShowTimer = 2.5f;
    float Timer = 0;
    State StateIndex = State::Idle;

    void OnStart() override;
    void OnFrame() override;

    // The width of the screen in the canvas' reference pixels, the unit of anchored positions.
    static float ScreenWidth();

    static void Describe(bg::FieldList<ScrNotification>& f);

private:
    void Initialise();
    void Place(float x0);
};

BG_ENUM_NAMES(ScrNotification::Type, {ScrNotification::Type::None, "None"},
              {ScrNotification::Type::BlastRange, "BlastRange"},
              {ScrNotification::Type::ExtraBomb, "ExtraBomb"}, {ScrNotification::Type::FireSuit, "FireSuit"},
              {ScrNotification::Type::RemoteDetonator, "RemoteDetonator"},
              {ScrNotification::Type::WallWalker, "WallWalker"},
              {ScrNotification::Type::SpeedShoes, "SpeedShoes"},
              {ScrNotification::Type::HarvestTimer, "HarvestTimer"});
BG_ENUM_NAMES(ScrNotification::State, {ScrNotification::State::Idle, "Idle"},
              {ScrNotification::State::Initialise, "Initialise"}, {ScrNotification::State::Reveal, "Reveal"},
              {ScrNotification::State::Show, "Show"}, {ScrNotification::State::Hide, "Hide"},
              {ScrNotification::State::Clear, "Clear"});
