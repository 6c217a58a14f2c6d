#pragma once

// The immediate-mode text overlay: components queue labels during the overlay pass (OnOverlay); the
// frontend draws them over everything and clears the queue once the frame is shown. Positions are window
// pixels from the top-left corner, as debug text is usually placed. Headless runs keep the queue too,
// so tests can read what would have been drawn.

#include "platform/math.h"
#include "platform/ui.h"

#include <string>
#include <vector>

namespace bg {

struct OverlayLabel {
    Vec2 topLeft{0, 0};  // window pixels, origin top-left
    Vec2 size{0, 0};
    std::string text;
    float fontSize = 16;  // pixels
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::UpperLeft;
};

class Overlay {
public:
    static void Label(Vec2 topLeft, Vec2 size, std::string text, float fontSize, Color color,
                      TextAlign alignment = TextAlign::UpperLeft);
    static const std::vector<OverlayLabel>& Labels();
    static void Clear();
};

}  // namespace bg
