#pragma once

#include "core/variable.h"
#include "platform/ui.h"

#include <cstdint>
#include <vector>

// The panel that sells the home's expansions, one level at a time from a price list. It slides up when
// the player walks into the home's entrance and stays open after a purchase, so the player watches the
// home grow behind it.
class ScrHomeUpgrade : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrHomeUpgrade";
    enum class State : int32_t { Reveal = 0, Active = 1, Hide = 2 };

    bg::Ref<bg::UiRect> Panel;
    bg::Vec3 PositionHidden{0, 0, 0};
    float AnimTime = 0;
    float AnimSpeed = 0.05f;
    bg::Ref<bg::UiText> PriceText;
    std::vector<int32_t> PriceList;
    int32_t Price = 0;
    bg::ObjectRef BuyButton;
    bg::Ref<bg::UiText> InfoText;
    bg::ObjectRef Home;
    State StateIndex = State::Reveal;

    void OnStart() override;
    void OnFrame() override;

    void ButtonBuy();
    void ButtonClose();
    void SetButtonInfoPrice();

    static void Describe(bg::FieldList<ScrHomeUpgrade>& f);
};

BG_ENUM_NAMES(ScrHomeUpgrade::State, {ScrHomeUpgrade::State::Reveal, "Reveal"},
              {ScrHomeUpgrade::State::Active, "Active"}, {ScrHomeUpgrade::State::Hide, "Hide"});
