#pragma once

#include "platform/ui.h"

#include <string>

// Names what the win screen's coin row shows: first the coins found in the stage ("+12"), then, once the
// screen counts the wallet up, the wallet itself. Without it the number jumps under an unchanged label.
class ScrWinCreditLabel : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrWinCreditLabel";

    bg::ObjectRef WinScreen;
    bg::Ref<bg::UiText> Label;
    std::string FoundText = "COINS";
    std::string WalletText = "WALLET";

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrWinCreditLabel>& f);
};
