// Any text goes to the timeline reader. What reads must apply to the input without harm and write back
// to lines that read to the same events, so a value bent on the way through shows.

#include "platform/input.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto events = bg::ParseInputTimeline(text, &error);
    if (!events) {
        if (error.rfind("line ", 0) != 0) __builtin_trap();  // every refusal names its line
        return 0;
    }
    bg::Input input;
    std::string written;
    for (const bg::InputEvent& e : *events) {
        if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) __builtin_trap();
        input.BeginFrame();
        input.Apply(e);
        written += bg::FormatInputEvent(e) + "\n";
    }
    const auto again = bg::ParseInputTimeline(written, &error);
    if (!again || again->size() != events->size()) __builtin_trap();
    for (size_t i = 0; i < again->size(); ++i)
        if (bg::FormatInputEvent((*again)[i]) != bg::FormatInputEvent((*events)[i])) __builtin_trap();
    return 0;
}
