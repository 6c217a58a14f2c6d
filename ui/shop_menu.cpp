/*
 * Runs the shop as a panel with three tabs, two of them backed by a ScrItemsList carousel.
 * AreaScroll passes press and release on to the carousels, which then move by themselves, and
 * OnFrame watches the open one's Index to notice a new centred item. SetListButtons then decides
 * which button or label fits that item and works out Price, the amount ButtonBuy charges. The
 * button handlers act only in Idle, so presses during the reveal or the hide are ignored. Credit,
 * ownership and the chosen items live in Variable.
 */
#include "ui/shop_menu.h"

#include "core/function.h"
#include "core/game.h"
#include "ui/items_list.h"

#include <algorithm>

namespace {

ScrItemsList* Carousel(const bg::ObjectRef& list) {
    return list ? list->Get<ScrItemsList>() : nullptr;
}

void Show(const bg::ObjectRef& o, bool shown) {
    if (o) o->SetActive(shown);
}

// Ownership of item `index`; a number past the saved array is not owned.
bool Owned(const std::vector<bool>& items, int index) {
    return index >= 0 && static_cast<size_t>(index) < items.size() && items[static_cast<size_t>(index)];
}

}  // namespace

void ScrShopMenu::Describe(bg::FieldList<ScrShopMenu>& f) {
    // Tabs and Pages run in parallel: entry i of each belongs to the tab numbered i, so both need
    // three entries.
    f.Add("Tabs", &ScrShopMenu::Tabs).Count(3).Required();
    f.Add("TabOn", &ScrShopMenu::TabOn);
    f.Add("TabOff", &ScrShopMenu::TabOff);
    f.Add("TabIndex", &ScrShopMenu::TabIndex);
    f.Add("Pages", &ScrShopMenu::Pages).Count(3).Required();
    f.Add("CharacterList", &ScrShopMenu::CharacterList).Required().With<ScrItemsList>();
    f.Add("VehicleList", &ScrShopMenu::VehicleList).Required().With<ScrItemsList>();
    f.Add("CharacterIndex", &ScrShopMenu::CharacterIndex);
    f.Add("VehicleIndex", &ScrShopMenu::VehicleIndex);
    f.Add("ChosenInfo", &ScrShopMenu::ChosenInfo).Required();
    f.Add("SelectButton", &ScrShopMenu::SelectButton).Required();
    // SetListButtons writes the price into this text.
    f.Add("BuyButton", &ScrShopMenu::BuyButton).Required().WithInChildren<bg::UiText>();
    f.Add("LockedInfo", &ScrShopMenu::LockedInfo).Required();
    f.Add("CharacterBasePrice", &ScrShopMenu::CharacterBasePrice);
    f.Add("CharacterPriceInflation", &ScrShopMenu::CharacterPriceInflation);
    f.Add("CharacterLotCount", &ScrShopMenu::CharacterLotCount).Above(0.0f);
    f.Add("VehicleBasePrice", &ScrShopMenu::VehicleBasePrice);
    f.Add("VehiclePriceInflation", &ScrShopMenu::VehiclePriceInflation);
    f.Add("VehicleLotCount", &ScrShopMenu::VehicleLotCount).Above(0.0f);
    f.Add("Price", &ScrShopMenu::Price);
    f.Add("Panel", &ScrShopMenu::Panel).Required();
    f.Add("Background", &ScrShopMenu::Background).Required();
    f.Add("BackgroundColor", &ScrShopMenu::BackgroundColor);
    f.Add("AnimSpeed", &ScrShopMenu::AnimSpeed).Range(0, 1);
    f.Add("AnimTime", &ScrShopMenu::AnimTime);
    f.Add("StateIndex", &ScrShopMenu::StateIndex);
    f.Operation("ButtonClose", &ScrShopMenu::ButtonClose);
    f.Operation("ButtonTabs", &ScrShopMenu::ButtonTabs);
    f.Operation("AreaScroll", &ScrShopMenu::AreaScroll);
    f.Operation("ButtonSelect", &ScrShopMenu::ButtonSelect);
    f.Operation("ButtonBuy", &ScrShopMenu::ButtonBuy);
}

// The background follows AnimTime directly, while the panel takes the eased scale from the caller:
// at AnimTime 0.5 the background has half its recorded colour, whatever the panel's size.
void ScrShopMenu::Fade(float scale) const {
    if (Background) Background->color = BackgroundColor * AnimTime;
    if (Panel) Panel->scale = bg::Vec3(scale);
}

// Hidden from creation, not from start: the game opens the shop during a frame, which is drawn before the
// shop's start, and that frame showed the whole panel over an undimmed screen before the reveal began.
void ScrShopMenu::OnCreate() {
    if (Background) {
        // The colour has to be recorded before it is cleared, since Fade scales this copy on every
        // step.
        BackgroundColor = Background->color;
        Background->color = {0, 0, 0, 0};
    }
    if (Panel) Panel->scale = bg::Vec3(0);
}

// Starts each carousel from the player's current choice. CharacterIndex and VehicleIndex are not
// touched here; OnFrame copies them from the carousels once the reveal is over and refreshes the
// buttons if they differ.
void ScrShopMenu::OnStart() {
    if (ScrItemsList* c = Carousel(CharacterList)) c->Index = Variable::Character;
    if (ScrItemsList* v = Carousel(VehicleList)) v->Index = Variable::Vehicle;
}

void ScrShopMenu::OnActivate() {
    // The tab stays as it was when the shop closed, but ButtonClose hid both carousels, so every
    // opening has to show the right one again.
    ManageTabs();
}

// Goes through all the tabs, not just the open one, so the header, page and carousel of the tab
// left behind are switched off in the same pass. The carousels are shown and hidden apart from the
// pages.
void ScrShopMenu::ManageTabs() {
    for (size_t i = 0; i < Tabs.size(); ++i) {
        const Tab tab = static_cast<Tab>(i);
        const bool open = tab == TabIndex;
        if (bg::UiImage* header = Tabs[i].Get()) header->sprite = open ? TabOn : TabOff;
        if (i < Pages.size()) Show(Pages[i], open);
        if (open) {
            switch (tab) {
                case Tab::Misc:
                    Show(ChosenInfo, false);
                    Show(SelectButton, false);
                    Show(BuyButton, false);
                    Show(LockedInfo, false);
                    break;
                case Tab::Vehicles:
                    Show(VehicleList, true);
                    SetListButtons(Variable::Vehicles, Variable::Vehicle, VehicleIndex);
                    break;
                case Tab::Characters:
                    Show(CharacterList, true);
                    SetListButtons(Variable::Characters, Variable::Character, CharacterIndex);
                    break;
            }
        } else if (tab == Tab::Vehicles) {
            Show(VehicleList, false);
        } else if (tab == Tab::Characters) {
            Show(CharacterList, false);
        }
    }
}

// ItemIndex is the player's chosen item and Index the one at the centre. With items 0 and 2 owned
// and 0 chosen, centring 0 shows ChosenInfo, 2 shows SelectButton and 1 shows BuyButton with its
// price. Hiding everything first means no earlier button stays beside the new one.
void ScrShopMenu::SetListButtons(const std::vector<bool>& ItemsList, int ItemIndex, int Index) {
    Show(ChosenInfo, false);
    Show(SelectButton, false);
    Show(BuyButton, false);
    Show(LockedInfo, false);
    if (Owned(ItemsList, Index)) {
        Show(ItemIndex == Index ? ChosenInfo : SelectButton, true);
        // Price keeps its old value for an owned item; the buy button is hidden then.
        return;
    }
    Show(BuyButton, true);
    switch (TabIndex) {
        case Tab::Vehicles:
            // The price comes from the member VehicleIndex, not from the Index parameter, so
            // callers must update the member before calling. The same holds for CharacterIndex
            // below.
            Price = Function::RoundToInt(Function::CalculateInflation(
                VehicleBasePrice, VehiclePriceInflation, static_cast<float>(VehicleIndex), VehicleLotCount));
            break;
        case Tab::Characters:
            Price = Function::RoundToInt(Function::CalculateInflation(
                CharacterBasePrice, CharacterPriceInflation, static_cast<float>(CharacterIndex), CharacterLotCount));
            break;
        case Tab::Misc:
            break;
    }
    if (BuyButton)
        if (bg::UiText* label = BuyButton->GetInChildren<bg::UiText>(true)) label->text = std::to_string(Price);
}

void ScrShopMenu::OnFrame() {
    switch (StateIndex) {
        case State::Reveal:
            AnimTime = std::clamp(AnimTime + AnimSpeed * Variable::DeltaTime, 0.0f, 1.0f);
            // Not clamped: the panel grows a little past full size and settles.
            Fade(Tween::EaseOutBack(AnimTime));
            if (AnimTime >= 1) StateIndex = State::Idle;
            break;
        case State::Idle:
            switch (TabIndex) {
                case Tab::Vehicles:
                    // Index changes while the row is still moving, so buttons and price follow
                    // each item as it passes the centre. Acting only on a difference avoids
                    // rebuilding them every frame.
                    if (ScrItemsList* v = Carousel(VehicleList); v && VehicleIndex != v->Index) {
                        VehicleIndex = v->Index;
                        SetListButtons(Variable::Vehicles, Variable::Vehicle, VehicleIndex);
                    }
                    break;
                case Tab::Characters:
                    if (ScrItemsList* c = Carousel(CharacterList); c && CharacterIndex != c->Index) {
                        CharacterIndex = c->Index;
                        SetListButtons(Variable::Characters, Variable::Character, CharacterIndex);
                    }
                    break;
                case Tab::Misc:
                    break;
            }
            break;
        case State::Hide:
            AnimTime = std::clamp(AnimTime - AnimSpeed * Variable::DeltaTime, 0.0f, 1.0f);
            Fade(Tween::EaseOutSine(AnimTime));
            if (AnimTime <= 0) {
                Variable::GameStateIndex = Variable::GameState::Play;
                // AnimTime has reached 0, so with the state back at Reveal the next opening grows
                // the panel from nothing again.
                StateIndex = State::Reveal;
                GetObject().SetActive(false);
            }
            break;
    }
}

void ScrShopMenu::ButtonClose() {
    if (StateIndex != State::Idle) return;
    // The carousels disappear at once instead of shrinking with the panel.
    Show(CharacterList, false);
    Show(VehicleList, false);
    StateIndex = State::Hide;
    Function::SoundPlay("Button", 0, Function::KeepPitch);
}

// Pressing the header of the open tab does nothing and makes no sound. TabIndex has to change
// before ManageTabs, which reads it to decide what to show.
void ScrShopMenu::ButtonTabs(int Index) {
    if (StateIndex != State::Idle) return;
    // A number that names no tab is a miswired header; it opens nothing.
    if (Index < 0 || Index > static_cast<int>(Tab::Misc) || Index == static_cast<int>(TabIndex)) return;
    TabIndex = static_cast<Tab>(Index);
    ManageTabs();
    Function::SoundPlay("Button", 0, Function::KeepPitch);
}

// Both carousels get the state, whichever tab is open. Init and End each last one carousel step,
// after which it goes on to Scroll or Free by itself.
void ScrShopMenu::AreaScroll(bool Scroll) {
    if (StateIndex != State::Idle) return;
    const ScrItemsList::State next = Scroll ? ScrItemsList::State::Init : ScrItemsList::State::End;
    if (ScrItemsList* c = Carousel(CharacterList)) c->StateIndex = next;
    if (ScrItemsList* v = Carousel(VehicleList)) v->StateIndex = next;
}

void ScrShopMenu::ButtonSelect() {
    if (StateIndex != State::Idle) return;
    switch (TabIndex) {
        case Tab::Vehicles:
            Variable::Vehicle = VehicleIndex;
            // Passing the same index as chosen and centred makes an owned item show ChosenInfo in
            // place of the select button.
            SetListButtons(Variable::Vehicles, VehicleIndex, VehicleIndex);
            break;
        case Tab::Characters:
            Variable::Character = CharacterIndex;
            SetListButtons(Variable::Characters, CharacterIndex, CharacterIndex);
            break;
        case Tab::Misc:
            break;
    }
    Game::Save();
    Function::SoundPlay("Button", 0, Function::KeepPitch);
}

void ScrShopMenu::ButtonBuy() {
    if (StateIndex != State::Idle) return;
    // Credit equal to the price is enough: 500 against 500 buys the item and leaves 0. Price was
    // set together with the button's label, so the amount charged is the amount shown.
    if (Variable::Credit < Price) {
        Function::SoundPlay("Cancel", 0, Function::KeepPitch);
        return;
    }
    // Ownership arrays a damaged save left short grow to the item bought, so the purchase is kept.
    auto own = [](std::vector<bool>& items, int index) {
        // Buying item 5 with only three entries saved grows the array to six, with 3 and 4 marked
        // as not owned.
        if (static_cast<size_t>(index) >= items.size()) items.resize(static_cast<size_t>(index) + 1, false);
        items[static_cast<size_t>(index)] = true;
    };
    switch (TabIndex) {
        case Tab::Vehicles:
            Variable::Credit -= Price;
            // Ownership is recorded before SetListButtons looks it up; the other way round, the
            // buy button would come back for an item just paid for. The new item also becomes the
            // chosen one.
            own(Variable::Vehicles, VehicleIndex);
            Variable::Vehicle = VehicleIndex;
            SetListButtons(Variable::Vehicles, VehicleIndex, VehicleIndex);
            break;
        case Tab::Characters:
            Variable::Credit -= Price;
            own(Variable::Characters, CharacterIndex);
            Variable::Character = CharacterIndex;
            SetListButtons(Variable::Characters, CharacterIndex, CharacterIndex);
            break;
        case Tab::Misc:
            // Nothing is sold here; the buy button is hidden on this tab.
            return;
    }
    // Saved once credit, ownership and choice have all changed, so the save holds the whole
    // purchase.
    Game::Save();
    Function::SoundPlay("Buy", 0, Function::KeepPitch);
}
