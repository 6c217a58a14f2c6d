/*
 * Sells through a vending machine found in the scene. OnStart takes the panel's hidden position,
 * sets the first price and looks up the machine, while OnFrame and ButtonClose leave the motion to
 * panel_slide. A purchase takes the credits and switches the machine to Buy; nothing is handed out
 * here.
 */
#include "ui/vendor.h"

#include "core/function.h"
#include "core/vocabulary.h"
#include "hub/vending_machine.h"
#include "ui/panel_slide.h"

void ScrVendor::Describe(bg::FieldList<ScrVendor>& f) {
    panel_slide::DescribeSlide(f);
    f.Add("PriceText", &ScrVendor::PriceText).Required();
    f.Add("PriceBase", &ScrVendor::PriceBase).Min(0);
    f.Add("Price", &ScrVendor::Price);
    f.Add("VendingMachine", &ScrVendor::VendingMachine);
    f.Add("StateIndex", &ScrVendor::StateIndex);
    f.Operation("ButtonBuy", &ScrVendor::ButtonBuy);
    f.Operation("ButtonClose", &ScrVendor::ButtonClose);
}

void ScrVendor::OnStart() {
    if (Panel) PositionHidden = panel_slide::Hidden(*Panel);
    // Overwrites any Price set through the field list, so PriceBase alone decides the first price.
    Price = PriceBase;
    if (PriceText) PriceText->text = std::to_string(Price);
    auto* machine = GetObject().GetScene()->FindComponent<ScrVendingMachine>();
    VendingMachine = machine ? bg::ObjectRef(&machine->GetObject()) : bg::ObjectRef();
}

void ScrVendor::OnFrame() { panel_slide::Step(*this); }

void ScrVendor::ButtonClose() { panel_slide::Close(*this); }

void ScrVendor::ButtonBuy() {
    auto* machine = VendingMachine ? VendingMachine->Get<ScrVendingMachine>() : nullptr;
    // Without a machine there is nothing to sell; the panel can still be closed.
    if (StateIndex != State::Active || !machine || machine->StateIndex != ScrVendingMachine::State::Idle)
        return;
    // Credits equal to the price are enough. With PriceBase 100, successive sales cost 100, 200,
    // 300.
    if (Variable::Credit >= Price) {
        Variable::Credit -= Price;
        Price += PriceBase;
        if (PriceText) PriceText->text = std::to_string(Price);
        // Leaving Idle makes the check above refuse further presses until the machine is Idle
        // again.
        machine->StateIndex = ScrVendingMachine::State::Buy;
        Function::SoundPlay(Sound::Buy);
    } else {
        Function::SoundPlay(Sound::Cancel);
    }
}
