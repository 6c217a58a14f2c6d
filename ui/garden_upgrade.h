#pragma once

#include "core/variable.h"
#include "platform/ui.h"

// The panel that sells a tree for the garden plot the player walked onto, at a price that rises with
// every tree already planted.
class ScrGardenUpgrade : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrGardenUpgrade";
    enum class State : int32_t { Reveal = 0, Active = 1, Hide = 2 };

    bg::Ref<bg::UiRect> Panel;
    bg::Vec3 PositionHidden{0, 0, 0};
    float AnimTime = 0;
    float AnimSpeed = 0.05f;
    bg::Ref<bg::UiText> PriceText;
    int32_t PriceBase = 100;
    int32_t Price = 0;
    bg::Ref<bg::UiText> InfoText;
    int TreeIndex = 0;
    State StateIndex = State::Reveal;

    void OnStart() override;
    void OnActivate() override;
    void OnFrame() override;

    void ButtonBuy();
    void ButtonClose();

    static void Describe(bg::FieldList<ScrGardenUpgrade>& f);
};

BG_ENUM_NAMES(ScrGardenUpgrade::State, {ScrGardenUpgrade::State::Reveal, "Reveal"},
              {ScrGardenUpgrade::State::Active, "Active"}, {ScrGardenUpgrade::State::Hide, "Hide"});
