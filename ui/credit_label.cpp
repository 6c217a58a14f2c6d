/*
 * Copies the player's credits into the label on each frame.
 */
#include "ui/credit_label.h"

#include "core/variable.h"

void ScrCreditLabel::OnFrame() {
    if (bg::UiText* label = Text.Get()) label->text = std::to_string(Variable::Credit);
}
