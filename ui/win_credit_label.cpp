/*
 * Picks the label's text each frame from the win screen's StateIndex, keeping no state of its own.
 * It only reads the screen, and does nothing while the screen or the label is unset.
 */
#include "ui/win_credit_label.h"

#include "ui/win_screen.h"

void ScrWinCreditLabel::Describe(bg::FieldList<ScrWinCreditLabel>& f) {
    f.Add("WinScreen", &ScrWinCreditLabel::WinScreen).Required();
    f.Add("Label", &ScrWinCreditLabel::Label).Required();
    f.Add("FoundText", &ScrWinCreditLabel::FoundText);
    f.Add("WalletText", &ScrWinCreditLabel::WalletText);
}

void ScrWinCreditLabel::OnFrame() {
    const ScrWinScreen* screen = WinScreen ? WinScreen->Get<ScrWinScreen>() : nullptr;
    if (!screen || !Label) return;
    bool wallet = false;
    // The wording changes at SetCredit, the state in which the screen starts writing wallet
    // amounts.
    switch (screen->StateIndex) {
        case ScrWinScreen::State::Reveal:
        case ScrWinScreen::State::SetScore: wallet = false; break;
        case ScrWinScreen::State::SetCredit:
        case ScrWinScreen::State::Button: wallet = true; break;
    }
    Label->text = wallet ? WalletText : FoundText;
}
