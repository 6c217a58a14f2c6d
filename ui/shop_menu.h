#pragma once

#include "core/variable.h"
#include "platform/sprite.h"
#include "platform/ui.h"

#include <cstdint>
#include <vector>

// The shop: three tabs (characters, vehicles, miscellaneous), a carousel of 3D models on the first two,
// and under it one control for the item on show: a note that it is in use, a select button for an owned
// item or a buy button with its price. Every purchase and every selection is saved at once. The panel
// pops in by scaling up over a darkening backdrop and shrinks away when closed.
class ScrShopMenu : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrShopMenu";
    enum class Tab : int32_t { Characters = 0, Vehicles = 1, Misc = 2 };
    enum class State : int32_t { Reveal = 0, Idle = 1, Hide = 2 };

    std::vector<bg::Ref<bg::UiImage>> Tabs;
    bg::SpriteRef TabOn;
    bg::SpriteRef TabOff;
    Tab TabIndex = Tab::Characters;
    std::vector<bg::ObjectRef> Pages;
    bg::ObjectRef CharacterList;
    bg::ObjectRef VehicleList;
    int CharacterIndex = 0;
    int VehicleIndex = 0;
    bg::ObjectRef ChosenInfo;
    bg::ObjectRef SelectButton;
    bg::ObjectRef BuyButton;
    bg::ObjectRef LockedInfo;
    float CharacterBasePrice = 100;
    float CharacterPriceInflation = 0.5f;
    float CharacterLotCount = 4;
    float VehicleBasePrice = 200;
    float VehiclePriceInflation = 1;
    float VehicleLotCount = 3;
    int32_t Price = 0;
    bg::Ref<bg::UiRect> Panel;
    bg::Ref<bg::UiImage> Background;
    bg::Color BackgroundColor{0, 0, 0, 0};
    float AnimSpeed = 0.05f;
    float AnimTime = 0;
    State StateIndex = State::Reveal;

    void OnCreate() override;
    void OnStart() override;
    void OnActivate() override;
    void OnFrame() override;

    void ButtonClose();
    void ButtonTabs(int Index);
    void AreaScroll(bool Scroll);
    void ButtonSelect();
    void ButtonBuy();
    void SetListButtons(const std::vector<bool>& ItemsList, int ItemIndex, int Index);

    static void Describe(bg::FieldList<ScrShopMenu>& f);

private:
    void ManageTabs();
    void Fade(float scale) const;
};

BG_ENUM_NAMES(ScrShopMenu::Tab, {ScrShopMenu::Tab::Characters, "Characters"},
              {ScrShopMenu::Tab::Vehicles, "Vehicles"}, {ScrShopMenu::Tab::Misc, "Misc"});
BG_ENUM_NAMES(ScrShopMenu::State, {ScrShopMenu::State::Reveal, "Reveal"}, {ScrShopMenu::State::Idle, "Idle"},
              {ScrShopMenu::State::Hide, "Hide"});
