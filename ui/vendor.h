#pragma once

#include "core/variable.h"
#include "platform/ui.h"

// The vending machine's panel: sells one random power-up at a time, each sale dearer than the last until
// the scene loads again. Sales are not saved here.
class ScrVendor : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrVendor";
    enum class State : int32_t { Reveal = 0, Active = 1, Hide = 2 };

    bg::Ref<bg::UiRect> Panel;
    bg::Vec3 PositionHidden{0, 0, 0};
    float AnimTime = 0;
    float AnimSpeed = 0.05f;
    bg::Ref<bg::UiText> PriceText;
    int32_t PriceBase = 100;
    int32_t Price = 0;
    bg::ObjectRef VendingMachine;
    State StateIndex = State::Reveal;

    void OnStart() override;
    void OnFrame() override;

    void ButtonBuy();
    void ButtonClose();

    static void Describe(bg::FieldList<ScrVendor>& f);
};

BG_ENUM_NAMES(ScrVendor::State, {ScrVendor::State::Reveal, "Reveal"}, {ScrVendor::State::Active, "Active"},
              {ScrVendor::State::Hide, "Hide"});
