#pragma once

// --autoplay: a bot that plays the game as a finger would. Each frame it looks at the scene through the
// engine's lookups (objects by tag, components by type, the UI's rectangles) and applies pointer
// down/move/up events to the same Input the window and the --input timeline feed; it never calls a
// component. Its rules, in order:
//   - end screens: press Next (or Home) on a win, Continue on a fail, once the buttons are up;
//   - hub: walk into the shop (and close it again), then into the dungeon entrance;
//   - dungeon, in danger (a live explosion, a bomb's cross with its fuse, an enemy close by): walk the
//     shortest path, by breadth-first search over the grid, to a cell out of every cross, keeping off
//     cells that will burn while it passes;
//   - otherwise walk to the open door or the prize cage, then to power-ups and credits, then to the
//     nearest cell where a bomb would break a wall or catch an enemy in line and from which there is a
//     way out in time; stop there and tap;
//   - with the remote detonator, tap once out of every waiting bomb's cross.

#include "platform/input.h"
#include "platform/math.h"

#include <map>
#include <string>
#include <vector>

namespace bg {
class Scene;
}

namespace app {

class Autoplay {
public:
    void Frame(bg::Scene& scene, bg::Input& input);
    // One line: stages cleared, deaths by cause, frames played.
    void Report() const;

    int StagesCleared() const { return cleared_; }

private:
    struct Cell {
        int x = 0, y = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
        bool operator!=(const Cell& o) const { return !(*this == o); }
    };
    struct Grid;

    void Dungeon(bg::Scene& scene, bg::Input& input);
    void Hub(bg::Scene& scene, bg::Input& input);
    bool PressButton(bg::Scene& scene, bg::Input& input, const char* operation);
    void CountOutcomes(bg::Scene& scene);

    // Pointer gestures, one event a frame at most, exactly as a finger gives them.
    void Steer(bg::Scene& scene, bg::Input& input, bg::Vec2 worldDirection);
    void Release(bg::Input& input);
    void Tap(bg::Input& input, bg::Vec2 at);
    void Apply(bg::Input& input, bg::InputEvent::Kind kind, bg::Vec2 at);

    bool held_ = false;
    bool tapPending_ = false;  // a tap's press went down last frame; its release comes now
    bg::Vec2 pointer_{0, 0};
    int waitFrames_ = 0;
    int stuckFrames_ = 0;
    int panelFrames_ = 0;
    // In the hub: 1 on the way to the shop, 2 back to where it came in, 3 on to the dungeon.
    int hubStep_ = 0;
    bg::Vec2 hubStart_{0, 0};
    bg::Vec2 lastPosition_{0, 0};
    Cell goal_{-1, -1};
    bool goalIsBombSpot_ = false;

    int retries_ = 0;
    int holdFrames_ = 0;
    int cleared_ = 0;
    long frames_ = 0;
    int lastState_ = -1;
    std::map<std::string, int> deaths_;
    std::string lastDanger_;
};

}  // namespace app
