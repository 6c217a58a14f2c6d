/*
 * Keeps one process-wide list of text labels, built on first use, that Label appends to in call
 * order, Labels exposes by reference and Clear empties; without Clear the list keeps growing.
 */
#include "platform/overlay.h"

namespace bg {

namespace {
std::vector<OverlayLabel>& Queue() {
    static std::vector<OverlayLabel> labels;
    return labels;
}
}  // namespace

void Overlay::Label(Vec2 topLeft, Vec2 size, std::string text, float fontSize, Color color,
                    TextAlign alignment) {
    OverlayLabel& l = Queue().emplace_back();
    l.topLeft = topLeft;
    l.size = size;
    l.text = std::move(text);
    l.fontSize = fontSize;
    l.color = color;
    l.alignment = alignment;
}

const std::vector<OverlayLabel>& Overlay::Labels() {
    return Queue();
}

void Overlay::Clear() {
    Queue().clear();
}

}  // namespace bg
