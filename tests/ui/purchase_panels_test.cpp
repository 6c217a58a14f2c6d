/*
 * Runs the garden and vendor purchase panels from opening to closing and checks credits, prices,
 * saves and sounds. A test puts a plot or the machine in the state it needs, opens a panel and
 * presses its buttons by path. The plots and the machine are disabled components, so they stay in
 * whatever state the test or the panel gave them. The two panels differ in one rule: a planted
 * tree is saved at once, a vending sale is not.
 */
#include "core/game.h"
#include "core/vocabulary.h"
#include "hub/tree_garden.h"
#include "hub/vending_machine.h"
#include "ui/garden_upgrade.h"
#include "ui/vendor.h"
#include "ui_scene.h"

#include <unistd.h>

#include <filesystem>

// The shipped garden and vendor panels under the canvas, pressed through the UI input pass, beside a
// garden plot waiting for its sale and a vending machine held in whatever state a case needs.

namespace {

using GS = Variable::GameState;

class PurchasePanelsTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Emptying it first means that a save file found later was written by this test.
        dir = std::filesystem::temp_directory_path() / ("bg_panels_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Game::SetDataFolder(dir);
        Game::Initialise();
        Variable::DeltaTime = 1;
        // The canvas looked up below comes from this call, so it has to run before the panels are
        // instantiated.
        Build(Variable::GameType::World);
        const bg::Content& content = Shipped().game.content;
        bg::Object* canvas = scene->FindRoot("Canvas");
        for (int i = 0; i < 2; ++i) {
            bg::Object* o = scene->CreateObject("Plot" + std::to_string(i));
            o->SetTag(Tag::TreeGarden);
            plots[i] = o->Add<ScrTreeGarden>();
            // One low and one high index, so a panel that ignored the plot's own Index would be
            // noticed.
            plots[i]->Index = i == 0 ? 1 : 6;
            plots[i]->enabled = false;  // held in its state: the panel only reads it
        }
        bg::Object* machineObject = scene->CreateObject("VendingMachine");
        machine = machineObject->Add<ScrVendingMachine>();
        // Nothing moves the machine out of Buy by itself; tests set it back to Idle where the
        // running machine would have finished.
        machine->enabled = false;
        gardenObject = scene->Instantiate(*content.Template("GardenUpgrade"), canvas);
        // Kept inactive until Open, which sets the game state before it activates the panel.
        gardenObject->SetActive(false);
        vendorObject = scene->Instantiate(*content.Template("VendorPanel"), canvas);
        vendorObject->SetActive(false);
        garden = gardenObject->Get<ScrGardenUpgrade>();
        vendor = vendorObject->Get<ScrVendor>();
        Frame();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        UiSceneTest::TearDown();
    }
    // Opens a panel as the game controller does and lets it slide in.
    void Open(bg::Object* panelRoot, GS state) {
        Variable::GameStateIndex = state;
        panelRoot->SetActive(true);
        // More frames than the slide needs; the first garden test confirms that the panel is then
        // Active and at its resting place.
        Frames(40);
    }
    // Tells only that a save file exists, not what it holds.
    bool Saved() const { return std::filesystem::exists(Game::SavePath()); }

    std::filesystem::path dir;
    // Raw pointers to components the scene owns; they must not be used after the base TearDown.
    ScrTreeGarden* plots[2] = {};
    ScrVendingMachine* machine = nullptr;
    bg::Object* gardenObject = nullptr;
    bg::Object* vendorObject = nullptr;
    ScrGardenUpgrade* garden = nullptr;
    ScrVendor* vendor = nullptr;
};

TEST_F(PurchasePanelsTest, TheGardenPanelPricesByTreesPlantedAndNamesThePlotOnOffer) {
    struct Case {
        int planted;  // on plots the panel is not selling
        int price;
    };
    // The price is 100 for each tree already planted plus 100 for the new one: 3 planted gives
    // 400, 8 gives 900.
    const Case cases[] = {{0, 100}, {3, 400}, {8, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        Variable::TreePlanted.assign(9, false);
        // Slot 6 belongs to the plot on offer and must stay unplanted, so the count steps over it:
        // 8 planted fills slots 0 to 5, 7 and 8.
        for (int i = 0; i < c.planted; ++i)
            Variable::TreePlanted[static_cast<size_t>(i < 6 ? i : i + 1)] = true;
        plots[1]->StateIndex = ScrTreeGarden::State::Buy;  // the first plot tagged and in Buy is sold
        Open(gardenObject, GS::GardenUpgrade);
        EXPECT_EQ(garden->Price, c.price);
        EXPECT_EQ(Text(gardenObject, "Window/Price/Text"), std::to_string(c.price));
        // The name counts from 1, so the plot with Index 6 is offered as tree 7.
        EXPECT_EQ(Text(gardenObject, "Window/Info"), "Plant Tree #7");
        EXPECT_EQ(garden->StateIndex, ScrGardenUpgrade::State::Active);
        EXPECT_EQ(gardenObject->FindChild("Window")->Get<bg::UiRect>()->anchoredPosition, bg::Vec2(0, 0));
        Press(gardenObject, "Window/Close");
        // The panel deactivates itself at the end of its slide; the next case then opens it afresh
        // and gets a new price.
        Frames(40);
        EXPECT_FALSE(gardenObject->ActiveSelf());
        plots[1]->StateIndex = ScrTreeGarden::State::Idle;
    }
}

TEST_F(PurchasePanelsTest, BuyingWithExactlyThePricePlantsThePlotSavesAndSlidesAway) {
    Variable::Credit = 100;
    plots[0]->StateIndex = ScrTreeGarden::State::Buy;
    Open(gardenObject, GS::GardenUpgrade);
    ASSERT_EQ(garden->TreeIndex, 1);
    // Opening the panel must not write a save, so the one found after the purchase comes from the
    // purchase.
    EXPECT_FALSE(Saved());
    Press(gardenObject, "Window/Buy");
    EXPECT_EQ(Variable::Credit, 0);
    EXPECT_TRUE(Variable::TreePlanted[1]);
    EXPECT_TRUE(Saved());
    EXPECT_EQ(sounds->Count("Buy"), 1);
    EXPECT_EQ(garden->StateIndex, ScrGardenUpgrade::State::Hide);
    Press(gardenObject, "Window/Buy");  // while it slides: ignored
    // Credit is 0 by now, so a press that reached the price check would have played Cancel.
    // Silence shows that it was dropped earlier.
    EXPECT_EQ(sounds->Count("Cancel"), 0);
    Frames(40);
    EXPECT_FALSE(gardenObject->ActiveSelf());
    EXPECT_EQ(Variable::GameStateIndex, GS::Play);
    EXPECT_EQ(garden->StateIndex, ScrGardenUpgrade::State::Reveal) << "ready for the next opening";
}

TEST_F(PurchasePanelsTest, TooFewCreditsForATreeChangeNothingAndKeepThePanelOpen) {
    // One credit short of the first tree's price, the closest amount that must be refused.
    Variable::Credit = 99;
    plots[0]->StateIndex = ScrTreeGarden::State::Buy;
    Open(gardenObject, GS::GardenUpgrade);
    Press(gardenObject, "Window/Buy");
    EXPECT_EQ(sounds->Count("Cancel"), 1);
    EXPECT_EQ(Variable::Credit, 99);
    EXPECT_FALSE(Variable::TreePlanted[1]);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(garden->StateIndex, ScrGardenUpgrade::State::Active);
    EXPECT_EQ(Variable::GameStateIndex, GS::GardenUpgrade);
}

TEST_F(PurchasePanelsTest, TheVendorsPriceRisesWithEachSaleAndWaitsForTheMachine) {
    // Exactly the first three prices, 100 + 200 + 300, so the balance runs 500, 300, 0.
    Variable::Credit = 600;
    Open(vendorObject, GS::VendingMachine);
    EXPECT_EQ(Text(vendorObject, "Window/Price/Text"), "100");
    // The vendor found the scene's machine by itself; the test never assigns it.
    EXPECT_EQ(vendor->VendingMachine, bg::ObjectRef(&machine->GetObject()));
    Press(vendorObject, "Window/Buy");
    EXPECT_EQ(Variable::Credit, 500);
    EXPECT_EQ(machine->StateIndex, ScrVendingMachine::State::Buy);
    EXPECT_EQ(Text(vendorObject, "Window/Price/Text"), "200");
    // A second press before the machine has dropped its pickup: nothing at all, not even a sound.
    Press(vendorObject, "Window/Buy");
    // 500 credits would cover the price of 200, so it is the machine still in Buy that holds the
    // sale back.
    EXPECT_EQ(Variable::Credit, 500);
    EXPECT_EQ(sounds->Count("Buy") + sounds->Count("Cancel"), 1);
    // Stands in for the machine having dropped its pickup, which frees the vendor to sell again.
    machine->StateIndex = ScrVendingMachine::State::Idle;
    Press(vendorObject, "Window/Buy");
    EXPECT_EQ(Variable::Credit, 300);
    machine->StateIndex = ScrVendingMachine::State::Idle;
    Press(vendorObject, "Window/Buy");
    EXPECT_EQ(Variable::Credit, 0) << "exactly the price is enough";
    EXPECT_EQ(vendor->Price, 400);
    EXPECT_FALSE(Saved()) << "vending sales are not saved";

    // Closed and opened again in the same visit: the raised price stays; too little now changes nothing.
    Press(vendorObject, "Window/Close");
    Frames(40);
    EXPECT_FALSE(vendorObject->ActiveSelf());
    EXPECT_EQ(Variable::GameStateIndex, GS::Play);
    // One credit short of the raised price of 400.
    Variable::Credit = 399;
    // The third sale left the machine in Buy. Without this reset the press would be ignored in
    // silence and the Cancel sound below would never come.
    machine->StateIndex = ScrVendingMachine::State::Idle;
    Open(vendorObject, GS::VendingMachine);
    EXPECT_EQ(Text(vendorObject, "Window/Price/Text"), "400");
    Press(vendorObject, "Window/Buy");
    EXPECT_EQ(Variable::Credit, 399);
    EXPECT_EQ(sounds->Count("Cancel"), 1);
    // A refused sale must not start the machine.
    EXPECT_EQ(machine->StateIndex, ScrVendingMachine::State::Idle);
}

}  // namespace
