/*
 * Sells a tree for the garden plot that is waiting in its Buy state. Activation finds that plot
 * and works out the price, panel_slide moves the panel, and ButtonBuy takes the credits, marks the
 * tree as planted and saves. TreeIndex and Price carry the offer from activation to purchase.
 */
#include "ui/garden_upgrade.h"

#include "core/function.h"
#include "core/game.h"
#include "core/vocabulary.h"
#include "hub/tree_garden.h"
#include "ui/panel_slide.h"

#include <algorithm>
#include <cmath>

void ScrGardenUpgrade::Describe(bg::FieldList<ScrGardenUpgrade>& f) {
    panel_slide::DescribeSlide(f);
    f.Add("PriceText", &ScrGardenUpgrade::PriceText).Required();
    f.Add("PriceBase", &ScrGardenUpgrade::PriceBase).Min(0);
    f.Add("Price", &ScrGardenUpgrade::Price);
    f.Add("InfoText", &ScrGardenUpgrade::InfoText).Required();
    f.Add("TreeIndex", &ScrGardenUpgrade::TreeIndex);
    f.Add("StateIndex", &ScrGardenUpgrade::StateIndex);
    f.Operation("ButtonBuy", &ScrGardenUpgrade::ButtonBuy);
    f.Operation("ButtonClose", &ScrGardenUpgrade::ButtonClose);
}

void ScrGardenUpgrade::OnStart() {
    if (Panel) PositionHidden = panel_slide::Hidden(*Panel);
}

// The first plot found in the Buy state wins; if none is, TreeIndex keeps its earlier value.
void ScrGardenUpgrade::OnActivate() {
    bg::Scene* scene = GetObject().GetScene();
    if (!scene) return;
    std::vector<bg::Object*> plots;
    scene->FindAllWithTag(bg::TagTable::Intern(Tag::TreeGarden), plots);
    for (bg::Object* plot : plots) {
        auto* garden = plot->Get<ScrTreeGarden>();
        if (garden && garden->StateIndex == ScrTreeGarden::State::Buy) {
            TreeIndex = garden->Index;
            break;
        }
    }
    const auto n =
        static_cast<float>(std::count(Variable::TreePlanted.begin(), Variable::TreePlanted.end(), true));
    // The base price is added once per planted tree: with a base of 100 and three trees, 100 + 300
    // = 400.
    Price = PriceBase + Function::RoundToInt(n * static_cast<float>(PriceBase));
    if (PriceText) PriceText->text = std::to_string(Price);
    if (InfoText) InfoText->text = "Plant Tree #" + std::to_string(TreeIndex + 1);
}

void ScrGardenUpgrade::OnFrame() { panel_slide::Step(*this); }

void ScrGardenUpgrade::ButtonClose() { panel_slide::Close(*this); }

void ScrGardenUpgrade::ButtonBuy() {
    // A purchase sets Hide, so a second press while the panel slides away cannot charge again.
    if (StateIndex != State::Active) return;
    if (Variable::Credit >= Price) {
        Variable::Credit -= Price;
        const size_t i = static_cast<size_t>(TreeIndex);
        if (i < Variable::TreePlanted.size()) Variable::TreePlanted[i] = true;
        StateIndex = State::Hide;
        // Saved after both the credits and the tree have changed, so the file holds the two
        // together.
        Game::Save();
        Function::SoundPlay(Sound::Buy);
    } else {
        Function::SoundPlay(Sound::Cancel);
    }
}
