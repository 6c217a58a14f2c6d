#pragma once

#include "platform/ui.h"

// Shows the player's credits in a text label, for panels that cover the HUD's own counter (the shop's
// backdrop darkens it), so a purchase is seen to take its price at once.
class ScrCreditLabel : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrCreditLabel";

    bg::Ref<bg::UiText> Text;

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrCreditLabel>& f) { f.Add("Text", &ScrCreditLabel::Text).Required(); }
};
