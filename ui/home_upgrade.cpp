/*
 * Sells the next level of the home. OnStart finds the home in the scene, SetButtonInfoPrice fills
 * the panel from HomeLevel and PriceList, and ButtonBuy takes the price, raises the level and
 * starts the home's expansion. The list's length sets the highest level.
 */
#include "ui/home_upgrade.h"

#include "core/function.h"
#include "core/game.h"
#include "hub/home.h"
#include "platform/log.h"
#include "ui/panel_slide.h"

#include <algorithm>

void ScrHomeUpgrade::Describe(bg::FieldList<ScrHomeUpgrade>& f) {
    panel_slide::DescribeSlide(f);
    f.Add("PriceText", &ScrHomeUpgrade::PriceText).Required();
    f.Add("PriceList", &ScrHomeUpgrade::PriceList).Min(0);
    f.Add("Price", &ScrHomeUpgrade::Price);
    f.Add("BuyButton", &ScrHomeUpgrade::BuyButton).Required();
    f.Add("InfoText", &ScrHomeUpgrade::InfoText).Required();
    f.Add("Home", &ScrHomeUpgrade::Home);
    f.Add("StateIndex", &ScrHomeUpgrade::StateIndex);
    f.Operation("ButtonBuy", &ScrHomeUpgrade::ButtonBuy);
    f.Operation("ButtonClose", &ScrHomeUpgrade::ButtonClose);
}

void ScrHomeUpgrade::OnStart() {
    bg::Scene* scene = GetObject().GetScene();
    ScrHome* home = scene ? scene->FindComponent<ScrHome>() : nullptr;
    Home = home ? &home->GetObject() : nullptr;
    if (!home) BG_LOG_WARN("hub", "%s: no home in the scene; nothing can be bought", GetObject().Path().c_str());
    if (Panel) PositionHidden = panel_slide::Hidden(*Panel);
    SetButtonInfoPrice();
}

void ScrHomeUpgrade::SetButtonInfoPrice() {
    const int length = static_cast<int>(PriceList.size());
    // PriceList[HomeLevel] is the price of the next level: with three entries, levels 0 to 2 can
    // be upgraded and level 3 shows MAX.
    if (Variable::HomeLevel < length) {
        if (BuyButton) BuyButton->SetActive(true);
        if (InfoText) InfoText->text = "Expand Home \nLv. " + std::to_string(Variable::HomeLevel + 1);
        // The clamp matters only for a negative level, which then gets the first price.
        Price = PriceList[static_cast<size_t>(std::clamp(Variable::HomeLevel, 0, length - 1))];
        if (PriceText) PriceText->text = std::to_string(Price);
    } else {
        if (BuyButton) BuyButton->SetActive(false);
        if (InfoText) InfoText->text = "Lv. MAX";
    }
}

void ScrHomeUpgrade::OnFrame() { panel_slide::Step(*this); }

void ScrHomeUpgrade::ButtonClose() { panel_slide::Close(*this); }

void ScrHomeUpgrade::ButtonBuy() {
    if (StateIndex != State::Active) return;
    ScrHome* home = Home ? Home->Get<ScrHome>() : nullptr;
    // A purchase starts the expansion, so a home that is busy with anything else cannot be sold
    // another level.
    if (!home || home->StateIndex != ScrHome::State::Idle) return;
    // With no level left the button is hidden; a press that still arrives buys nothing.
    if (Variable::HomeLevel >= static_cast<int>(PriceList.size())) return;
    if (Variable::Credit >= Price) {
        Variable::Credit -= Price;
        Variable::HomeLevel += 1;
        // Overwrites Price with that of the next level, so it must come after the old price has
        // been taken.
        SetButtonInfoPrice();
        home->StateIndex = ScrHome::State::ExpandHome;
        // Saved once credits and level have both changed, so neither is stored without the other.
        Game::Save();
        Function::SoundPlay("Buy", 0, Function::KeepPitch);
    } else {
        Function::SoundPlay("Cancel", 0, Function::KeepPitch);
    }
}
