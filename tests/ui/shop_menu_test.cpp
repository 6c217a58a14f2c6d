/*
 * Plays the shop through presses, a drag and direct list positions, and checks which controls
 * show, what a purchase takes and what reaches the save. Ownership and credits are set before
 * Build; OpenShop then waits for the menu to become idle, and Show brings an item to the centre.
 * Controls packs the visibility of four controls into one string, so a single comparison catches
 * both a missing control and an extra one.
 */
#include "panel_scene.h"

#include "ui/items_list.h"
#include "ui/shop_menu.h"

namespace {

class ShopMenuTest : public uitest::PanelSceneTest {
protected:
    // Has to run before Characters, Vehicles or Show, since it fills in the menu pointer they
    // depend on. It can be called again on the same scene to reopen the shop.
    void OpenShop() {
        Open(shop, Variable::GameState::ShopMenu);
        menu = shop->Get<ScrShopMenu>();
        Frames(20);
        ASSERT_EQ(menu->StateIndex, ScrShopMenu::State::Idle);
    }
    ScrItemsList* Characters() const { return menu->CharacterList->Get<ScrItemsList>(); }
    ScrItemsList* Vehicles() const { return menu->VehicleList->Get<ScrItemsList>(); }
    // Centres item `index` of a carousel, as a drag that came to rest there would.
    void Show(ScrItemsList* list, int index) {
        // Position and index are set together so the list agrees with itself: item 3 lies three
        // spacings along. The frame that follows lets the menu refresh its controls.
        list->PositionX = list->Spacing * static_cast<float>(index);
        list->Index = index;
        Frame();
    }
    // Which of the four controls are shown, in the order note, select, buy, locked.
    std::string Controls() {
        // "0010", for example, means that the buy button shows and the other three are hidden.
        std::string s;
        for (const char* c : {"Panel/ChosenInfo", "Panel/SelectButton", "Panel/BuyButton", "Panel/LockedInfo"})
            s += Shown(shop, c) ? '1' : '0';
        return s;
    }
    ScrShopMenu* menu = nullptr;
};

TEST_F(ShopMenuTest, OpensOnTheItemsInUseOverADarkeningBackdrop) {
    // Character 5 is both owned and in use, so the list must open at index 5 and show the note
    // instead of a button.
    Variable::Characters[5] = true;
    Variable::Character = 5;
    Variable::Vehicle = 0;
    Build();
    Open(shop, Variable::GameState::ShopMenu);
    menu = shop->Get<ScrShopMenu>();
    // The game opens it during a frame, which is drawn before the shop's start: nothing of it shows yet.
    EXPECT_EQ(menu->Panel->scale, bg::Vec3(0));
    EXPECT_EQ(menu->Background->color.a, 0);
    Frame();
    EXPECT_GT(menu->BackgroundColor.a, 0.3f);
    // The backdrop fades towards its own alpha, not towards 1: a target of 0.5 with AnimTime at
    // 0.4 gives 0.2.
    EXPECT_NEAR(menu->Background->color.a, menu->BackgroundColor.a * menu->AnimTime, 1e-5);
    Frames(20);
    EXPECT_EQ(menu->Panel->scale, bg::Vec3(1));
    EXPECT_EQ(Characters()->Index, 5);
    EXPECT_EQ(Controls(), "1000");
    EXPECT_TRUE(Shown(shop, "CharacterList"));
    EXPECT_FALSE(Shown(shop, "VehicleList"));
    EXPECT_EQ(menu->Tabs[0]->sprite.Get(), menu->TabOn.Get());
    EXPECT_EQ(menu->Tabs[1]->sprite.Get(), menu->TabOff.Get());
}

TEST_F(ShopMenuTest, EachItemShowsTheNoteTheSelectButtonOrItsSteppedPrice) {
    Variable::Characters[2] = true;
    Variable::Vehicles[4] = true;
    Build();
    OpenShop();
    struct Case {
        int tab, item;
        const char* controls;
        // Null where no buy button is expected; the price text is then not compared.
        const char* price;
    } cases[] = {{0, 0, "1000", nullptr}, {0, 2, "0100", nullptr}, {0, 3, "0010", "100"}, {0, 4, "0010", "150"},
                 {0, 35, "0010", "500"},  {1, 0, "1000", nullptr}, {1, 2, "0010", "200"}, {1, 3, "0010", "400"},
                 {1, 4, "0100", nullptr}, {1, 11, "0010", "800"}};
    for (const Case& c : cases) {
        // The tab has to be open before its list is positioned. Cases are grouped by tab, so the
        // switch happens once.
        if (static_cast<int>(menu->TabIndex) != c.tab) Press(shop, "Panel/Tabs/Tab" + std::to_string(c.tab));
        Show(c.tab == 0 ? Characters() : Vehicles(), c.item);
        EXPECT_EQ(Controls(), c.controls) << "tab " << c.tab << " item " << c.item;
        if (c.price) {
            EXPECT_EQ(Text(shop, "Panel/BuyButton/Price"), c.price) << "tab " << c.tab << " item " << c.item;
        }
    }
}

TEST_F(ShopMenuTest, BuyingWithExactlyThePriceOwnsChoosesAndSavesTheItem) {
    // Exactly the price of character 4, so a comparison that demanded more credits than the price
    // would fail here.
    Variable::Credit = 150;
    Build();
    OpenShop();
    Show(Characters(), 4);
    Press(shop, "Panel/BuyButton");
    EXPECT_EQ(Variable::Credit, 0);
    EXPECT_TRUE(Variable::Characters[4]);
    EXPECT_EQ(Variable::Character, 4);
    EXPECT_EQ(Controls(), "1000") << "the note replaces the buy button";
    EXPECT_EQ(Text(shop, "Panel/Credit/Text"), "0");
    EXPECT_EQ(sounds->Count("Buy"), 1);
    const SaveData saved = Saved();
    EXPECT_EQ(saved.Credit, 0);
    EXPECT_EQ(saved.Character, 4);
    // Stops the test before it reads index 4 of a list that is too short.
    ASSERT_GT(saved.Characters.size(), 4u);
    EXPECT_TRUE(saved.Characters[4]);
}

TEST_F(ShopMenuTest, ARefusedPurchasePlaysCancelAndChangesNothing) {
    // One credit short of the 400 that vehicle 3 costs.
    Variable::Credit = 399;
    Build();
    OpenShop();
    Press(shop, "Panel/Tabs/Tab1");
    Show(Vehicles(), 3);
    // Changed but not saved: a save by the refusal would carry it into the file.
    Variable::DungeonLevel = 3;
    Press(shop, "Panel/BuyButton");
    EXPECT_EQ(sounds->Count("Cancel"), 1);
    EXPECT_EQ(Variable::Credit, 399);
    EXPECT_FALSE(Variable::Vehicles[3]);
    EXPECT_EQ(Variable::Vehicle, 0);
    EXPECT_EQ(Controls(), "0010");
    EXPECT_EQ(Saved().DungeonLevel, 0);
}

TEST_F(ShopMenuTest, SelectingAnOwnedItemSavesThoughNoCreditsChange) {
    // Owned but not in use, which is the case that offers the select button.
    Variable::Vehicles[7] = true;
    Build();
    OpenShop();
    Press(shop, "Panel/Tabs/Tab1");
    Show(Vehicles(), 7);
    ASSERT_EQ(Controls(), "0100");
    Press(shop, "Panel/SelectButton");
    EXPECT_EQ(Variable::Vehicle, 7);
    EXPECT_EQ(Controls(), "1000");
    EXPECT_EQ(Saved().Vehicle, 7);
    EXPECT_EQ(Saved().Credit, 100);
    // Tab change and select each play "Button".
    EXPECT_EQ(sounds->Count("Button"), 2);
}

TEST_F(ShopMenuTest, TheMiscTabHidesTheControlsAndComingBackShowsTheLastItem) {
    Build();
    OpenShop();
    // Item 9 is neither owned nor the first in the list, so the buy button and the price of 200 at
    // the end show that the position outlived the visit to the other tab.
    Show(Characters(), 9);
    Press(shop, "Panel/Tabs/Tab2");
    EXPECT_EQ(Controls(), "0000");
    EXPECT_FALSE(Shown(shop, "CharacterList"));
    EXPECT_TRUE(Shown(shop, "Panel/Pages/PageMisc"));
    Press(shop, "Panel/Tabs/Tab2");  // the open tab: nothing
    // The first press on Tab2 made this one sound; the second press added none.
    EXPECT_EQ(sounds->Count("Button"), 1);
    Press(shop, "Panel/Tabs/Tab0");
    EXPECT_EQ(Controls(), "0010");
    EXPECT_EQ(Text(shop, "Panel/BuyButton/Price"), "200");
}

TEST_F(ShopMenuTest, ADragThroughTheAreaRefreshesTheControlsBeforeTheCarouselRests) {
    Variable::Characters[1] = true;
    Build();
    OpenShop();
    const bg::Vec2 stage = Centre(shop, "Panel/DragArea");
    using K = bg::InputEvent::Kind;
    Frame({{0, K::Down, stage, ""}});
    EXPECT_TRUE(bg::GameInput().PointerConsumed()) << "the press never reaches the joystick";
    // Leftwards by a little over one item's spacing in one move.
    const float pixels = Characters()->Spacing * 1.2f * 720 / 12.8f;
    Frame({{0, K::Move, stage - bg::Vec2(pixels, 0), ""}});
    // The pointer is still down during this frame, so the checks below see the controls change
    // before the release.
    Frame();
    EXPECT_EQ(Characters()->Index, 1);
    EXPECT_EQ(menu->CharacterIndex, 1);
    EXPECT_EQ(Controls(), "0100");
    Frame({{0, K::Up, stage - bg::Vec2(pixels, 0), ""}});
    EXPECT_NE(Characters()->StateIndex, ScrItemsList::State::Idle) << "still moving";
    // Time for the carousel to glide to rest after the release.
    Frames(120);
    EXPECT_EQ(Characters()->StateIndex, ScrItemsList::State::Idle);
}

TEST_F(ShopMenuTest, ClosingKeepsTheTabAndItemForTheNextOpening) {
    Build();
    OpenShop();
    Press(shop, "Panel/Tabs/Tab1");
    Show(Vehicles(), 5);
    Press(shop, "Panel/Close");
    // The list disappears at once, while the shop object stays active until its closing animation
    // has run.
    EXPECT_FALSE(Shown(shop, "VehicleList"));
    Frames(20);
    EXPECT_FALSE(shop->ActiveSelf());
    EXPECT_EQ(Variable::GameStateIndex, Variable::GameState::Play);
    // There is no new Build, so the tab and item can only come from what the menu kept while
    // closed.
    OpenShop();
    EXPECT_EQ(menu->TabIndex, ScrShopMenu::Tab::Vehicles);
    EXPECT_EQ(Vehicles()->Index, 5);
    EXPECT_EQ(Text(shop, "Panel/BuyButton/Price"), "400");
}

TEST_F(ShopMenuTest, PressesDuringThePopInAreIgnored) {
    // Plenty of credits, so a purchase that got through would show up as a change in the amount.
    Variable::Credit = 5000;
    Build();
    // OpenShop would wait until the menu is idle, which is the very state this test must not
    // reach.
    Open(shop, Variable::GameState::ShopMenu);
    Frames(3);
    menu = shop->Get<ScrShopMenu>();
    // Called directly instead of through Press, so it is the menu's own check that has to turn the
    // calls away and not the UI input pass.
    menu->ButtonBuy();
    menu->ButtonClose();
    menu->ButtonTabs(1);
    EXPECT_EQ(Variable::Credit, 5000);
    EXPECT_EQ(menu->TabIndex, ScrShopMenu::Tab::Characters);
    // Not even "Cancel" may sound: an ignored press differs from a refused purchase.
    EXPECT_TRUE(sounds->played.empty());
}

}  // namespace
