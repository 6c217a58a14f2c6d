#pragma once

#include <algorithm>
#include <cmath>

// The hub creatures turn by a share of the shortest way from their heading to the wanted one. Their
// heading is never wrapped (it may drift past 360 after many turns); only the difference counts, and a
// difference of exactly 180 turns the positive way.
inline float ShortestTurn(float wanted, float current) {
    float delta = wanted - current;
    delta = std::clamp(delta - std::floor(delta / 360) * 360, 0.0f, 360.0f);
    if (delta > 180) delta -= 360;
    return delta;
}

// The heading after one frame's turn of `share` (already scaled by the frame step) towards `wanted`.
inline float TurnTowards(float current, float wanted, float share) {
    return current + ShortestTurn(wanted, current) * std::clamp(share, 0.0f, 1.0f);
}
