#include "app/autoplay.h"

#include "actors/bomb.h"
#include "actors/enemy.h"
#include "actors/explosion.h"
#include "actors/player.h"
#include "core/variable.h"
#include "core/vocabulary.h"
#include "dungeon/credit.h"
#include "dungeon/dungeon.h"
#include "dungeon/dungeon_door.h"
#include "dungeon/power_up.h"
#include "dungeon/prize_cage.h"
#include "flow/virtual_input.h"
#include "hub/door.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <limits>

#include <unistd.h>

namespace app {

namespace {

constexpr float kNever = std::numeric_limits<float>::infinity();
// A waiting remote bomb burns only when tapped: unsafe to stand in at that moment, free to walk through.
constexpr float kRemote = 1000;
// Seconds to cross one cell at the player's top speed (0.8 units at 2.5 units a second) plus a little
// for the turns; the first step also pays for the press and the acceleration.
constexpr float kCellSeconds = 0.36f;
constexpr float kStartSeconds = 0.2f;
// A blast lasts its spread and its fade, about half a second at the largest reach.
constexpr float kBlastSeconds = 0.6f;
// Seconds between the tap and the bomb on the floor (the planting animation) during which the player
// stands still.
constexpr float kPlantSeconds = 0.6f;

const int kDx[4] = {0, 1, 0, -1};
const int kDy[4] = {1, 0, -1, 0};

bg::Vec2 Ground(const bg::Vec3& p) { return {p.x, p.z}; }

}  // namespace

struct Autoplay::Grid {
    enum Kind : uint8_t { Free, Solid, Soft, Water };
    int w = 0, h = 0;
    std::vector<uint8_t> kind;
    std::vector<float> danger;  // earliest second a blast covers the cell; 0 burning now
    bool passThrough = false;

    bool In(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < w && c.y < h; }
    size_t I(Cell c) const { return static_cast<size_t>(c.y * w + c.x); }
    bool Walkable(Cell c) const {
        if (!In(c)) return false;
        const uint8_t k = kind[I(c)];
        return k == Free || (k == Soft && passThrough);
    }
    static Cell Of(bg::Vec2 p) {
        const float c = Variable::CellSize;
        return {static_cast<int>(bg::RoundHalfEven(p.x / c)), static_cast<int>(bg::RoundHalfEven(p.y / c))};
    }
    static bg::Vec2 Centre(Cell c) {
        return {static_cast<float>(c.x) * Variable::CellSize, static_cast<float>(c.y) * Variable::CellSize};
    }
    // The cells a blast from `origin` covers: each arm stops short of a solid block and includes the first
    // soft one; water does not stop it.
    std::vector<Cell> Cross(Cell origin, int reach) const {
        std::vector<Cell> cells{origin};
        for (int d = 0; d < 4; ++d) {
            for (int k = 1; k <= reach; ++k) {
                const Cell c{origin.x + kDx[d] * k, origin.y + kDy[d] * k};
                if (!In(c) || kind[I(c)] == Solid) break;
                cells.push_back(c);
                if (kind[I(c)] == Soft) break;
            }
        }
        return cells;
    }
};

namespace {

int Reach() { return 2 + Variable::BlastRange; }

// The process's resident memory, for the soak's curve; 0 where /proc is not there.
long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

void Autoplay::Apply(bg::Input& input, bg::InputEvent::Kind kind, bg::Vec2 at) {
    bg::InputEvent e;
    e.frame = frames_;
    e.kind = kind;
    e.position = at;
    input.Apply(e);
    pointer_ = at;
}

void Autoplay::Release(bg::Input& input) {
    if (held_) Apply(input, bg::InputEvent::Kind::Up, pointer_);
    held_ = false;
}

void Autoplay::Tap(bg::Input& input, bg::Vec2 at) {
    if (held_) {
        Release(input);
        return;
    }
    Apply(input, bg::InputEvent::Kind::Down, at);
    held_ = true;
    tapPending_ = true;
}

void Autoplay::Steer(bg::Scene& scene, bg::Input& input, bg::Vec2 world) {
    const float length = glm::length(world);
    if (length < 1e-5f) {
        Release(input);
        return;
    }
    world /= length;
    std::vector<ScrVirtualInput*> sticks;
    scene.FindComponents(sticks);
    if (sticks.empty()) return;
    const ScrVirtualInput& stick = *sticks.front();
    // The joystick turns a screen direction into a heading through the camera rig; this is its inverse.
    const float rigTerm = stick.ViewManagerTransform ? stick.ViewManagerTransform->WorldRotation().y : 0.0f;
    const float heading = std::atan2(world.x, world.y);
    const float screenAngle = rigTerm + bg::kPi / 2 - heading;
    const bg::Vec2 anchor(input.screenSize.x * 0.5f, input.screenSize.x * 0.4f);
    const float radius = std::max(stick.KnobMaxDistance * 0.8f, stick.DeadzoneMinDistance * 1.5f);
    if (!held_) {
        Apply(input, bg::InputEvent::Kind::Down, anchor);
        held_ = true;
        return;
    }
    Apply(input, bg::InputEvent::Kind::Move, anchor + radius * bg::Vec2(std::cos(screenAngle), std::sin(screenAngle)));
}

bool Autoplay::PressButton(bg::Scene& scene, bg::Input& input, const char* operation) {
    std::vector<bg::UiButton*> buttons;
    scene.FindComponents(buttons);
    for (bg::UiButton* b : buttons) {
        if (b->operation != operation || !b->IsActiveAndEnabled() || !b->interactable) continue;
        const auto* rect = b->GetObject().Get<bg::UiRect>();
        if (!rect) continue;
        const bg::UiFrame frame = rect->Frame();
        if (frame.Size().x <= 1 || frame.Size().y <= 1) continue;
        Tap(input, frame.ToScreen((frame.rectMin + frame.rectMax) * 0.5f));
        return true;
    }
    return false;
}

void Autoplay::CountOutcomes(bg::Scene& scene) {
    const int state = static_cast<int>(Variable::GameStateIndex);
    if (state == lastState_) return;
    const bool dungeon = Variable::GameTypeIndex == Variable::GameType::Dungeon;
    if (dungeon && Variable::GameStateIndex == Variable::GameState::Win) {
        ++cleared_;
        retries_ = 0;
        BG_LOG_REPORT("autoplay", "level %d (world %d, stage %d) cleared at frame %ld, rss %ld kB",
                      Variable::DungeonLevel, Variable::World, Variable::Stage, frames_, ResidentKilobytes());
    } else if (dungeon && Variable::GameStateIndex == Variable::GameState::Fail) {
        const std::string cause = lastDanger_.empty() ? "other" : lastDanger_;
        deaths_[cause] += 1;
        ++retries_;
        BG_LOG_REPORT("autoplay", "died on level %d (%s) at frame %ld, rss %ld kB", Variable::DungeonLevel,
                      cause.c_str(), frames_, ResidentKilobytes());
    }
    (void)scene;
    lastState_ = state;
}

void Autoplay::Report() const {
    int died = 0;
    std::string causes;
    for (const auto& [cause, n] : deaths_) {
        died += n;
        causes += " " + cause + " " + std::to_string(n);
    }
    BG_LOG_REPORT("autoplay", "%d stages cleared, %d deaths%s%s, %ld frames", cleared_, died,
                  causes.empty() ? "" : ":", causes.c_str(), frames_);
}

void Autoplay::Frame(bg::Scene& scene, bg::Input& input) {
    ++frames_;
    CountOutcomes(scene);
    if (tapPending_) {
        tapPending_ = false;
        Apply(input, bg::InputEvent::Kind::Up, pointer_);
        held_ = false;
        waitFrames_ = 2;
        return;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (Variable::GameStateIndex == Variable::GameState::ShopMenu && hubStep_ == 1) hubStep_ = 2;
    if (Variable::GameTypeIndex == Variable::GameType::Dungeon) hubStep_ = 0;
    switch (Variable::GameStateIndex) {
        case Variable::GameState::Play:
            if (Variable::GameTypeIndex == Variable::GameType::Dungeon)
                Dungeon(scene, input);
            else
                Hub(scene, input);
            return;
        case Variable::GameState::Win:
            Release(input);
            if (!PressButton(scene, input, "ButtonNext")) PressButton(scene, input, "ButtonHome");
            waitFrames_ = 10;
            return;
        case Variable::GameState::Fail:
            Release(input);
            // The same stage from the same start replays the same death: set out a little later each time.
            if (PressButton(scene, input, "ButtonContinue")) holdFrames_ = (retries_ * 37) % 300;
            waitFrames_ = 10;
            return;
        case Variable::GameState::Settings:
        case Variable::GameState::HomeUpgrade:
        case Variable::GameState::GardenUpgrade:
        case Variable::GameState::VendingMachine:
        case Variable::GameState::ShopMenu:
            // A look inside, then out again.
            Release(input);
            if (++panelFrames_ > 60 && PressButton(scene, input, "ButtonClose")) panelFrames_ = 0;
            waitFrames_ = 10;
            return;
        case Variable::GameState::Initialise:
        case Variable::GameState::EnterDungeon:
        case Variable::GameState::EnterRace:
        case Variable::GameState::Info:
        case Variable::GameState::ScreenTransition:
            Release(input);
            return;
    }
}

void Autoplay::Hub(bg::Scene& scene, bg::Input& input) {
    bg::Object* player = scene.FindWithTag(Tag::Player);
    if (!player) {
        Release(input);
        return;
    }
    const bg::Vec2 p = Ground(player->GetTransform().Position());
    if (hubStep_ == 0) {
        hubStart_ = p;
        hubStep_ = 1;
    }
    // Between worlds it walks straight into the shop and, once out again, back to where it came in and
    // straight on into the dungeon entrance. A goal it cannot reach walking straight at it is given up.
    bg::Vec2 goal = hubStart_;
    if (hubStep_ != 2) {
        const Variable::GameState want = hubStep_ == 1 ? Variable::GameState::ShopMenu : Variable::GameState::EnterDungeon;
        std::vector<ScrEntrance*> entrances;
        scene.FindComponents(entrances);
        bool found = false;
        for (ScrEntrance* e : entrances) {
            if (e->GameStateIndex != want) continue;
            goal = Ground(e->GetTransform().Position());
            found = true;
        }
        if (!found) hubStep_ = hubStep_ == 1 ? 2 : hubStep_;
    } else if (glm::distance(p, hubStart_) < 0.3f) {
        hubStep_ = 3;
    }
    if (glm::distance(p, lastPosition_) > 0.02f) {
        lastPosition_ = p;
        stuckFrames_ = 0;
    } else if (++stuckFrames_ > 90 && hubStep_ < 3) {
        ++hubStep_;
        stuckFrames_ = 0;
    }
    Steer(scene, input, goal - p);
}

void Autoplay::Dungeon(bg::Scene& scene, bg::Input& input) {
    if (holdFrames_ > 0) {
        --holdFrames_;
        Release(input);
        return;
    }
    bg::Object* playerObject = scene.FindWithTag(Tag::Player);
    std::vector<ScrDungeon*> dungeons;
    scene.FindComponents(dungeons);
    if (!playerObject || dungeons.empty()) {
        Release(input);
        return;
    }
    const ScrPlayer* player = playerObject->Get<ScrPlayer>();
    if (!player || (player->StateIndex != ScrPlayer::State::Idle && player->StateIndex != ScrPlayer::State::Move)) {
        Release(input);
        return;
    }

    // What the bot sees: the grid's cells, then every blast to come and every enemy.
    Grid g;
    g.w = 2 * static_cast<int>(dungeons.front()->GridSize.x) + 1;
    g.h = 2 * static_cast<int>(dungeons.front()->GridSize.y) + 1;
    g.passThrough = Variable::PassThrough;
    g.kind.assign(static_cast<size_t>(g.w * g.h), Grid::Free);
    g.danger.assign(g.kind.size(), kNever);
    std::vector<bg::Object*> found;
    const std::pair<std::string_view, Grid::Kind> kinds[] = {
        {Tag::Solid, Grid::Solid}, {Tag::Water, Grid::Water}, {Tag::Soft, Grid::Soft}};
    for (const auto& [tag, kind] : kinds) {
        found.clear();
        scene.FindAllWithTag(bg::TagTable::Find(tag), found);
        for (bg::Object* o : found) {
            const Cell c = Grid::Of(Ground(o->GetTransform().Position()));
            if (g.In(c) && g.kind[g.I(c)] != Grid::Solid) g.kind[g.I(c)] = kind;
        }
    }

    struct Fuse {
        Cell cell;
        float t;
    };
    std::vector<Fuse> fuses;
    std::vector<ScrBomb*> bombs;
    scene.FindComponents(bombs);
    bool remoteWaiting = false;
    for (ScrBomb* b : bombs) {
        float t = b->Timer;
        switch (b->StateIndex) {
            case ScrBomb::State::SetTimer:
                t = Variable::RemoteDetonator ? kRemote : b->DetonationTimer;
                break;
            case ScrBomb::State::CountDown:
                break;
            case ScrBomb::State::Detonate:
                t = kRemote;
                remoteWaiting = true;
                break;
            case ScrBomb::State::BlowUp:
                t = 0;
                break;
        }
        fuses.push_back({Grid::Of(Ground(b->GetTransform().Position())), std::max(t, 0.0f)});
    }
    const int reach = Reach();
    // A blast sets off every bomb in its cross: the earliest fuse of a chain is the chain's.
    auto burn = [&](std::vector<Fuse> list, std::vector<float>& danger) {
        for (size_t pass = 0; pass < list.size(); ++pass) {
            bool changed = false;
            for (const Fuse& f : list) {
                for (const Cell& c : g.Cross(f.cell, reach)) {
                    for (Fuse& o : list) {
                        if (o.cell == c && o.t > f.t) {
                            o.t = f.t;
                            changed = true;
                        }
                    }
                }
            }
            if (!changed) break;
        }
        for (const Fuse& f : list)
            for (const Cell& c : g.Cross(f.cell, reach)) danger[g.I(c)] = std::min(danger[g.I(c)], f.t);
    };
    burn(fuses, g.danger);
    std::vector<ScrExplosion*> explosions;
    scene.FindComponents(explosions);
    for (ScrExplosion* e : explosions) {
        const Cell o = Grid::Of(Ground(e->GetTransform().Position()));
        if (g.In(o)) g.danger[g.I(o)] = 0;
        const int arms = static_cast<int>(std::min<size_t>(4, e->BlastRange.size()));
        for (int d = 0; d < arms; ++d) {
            for (int k = 1; k <= static_cast<int>(e->BlastRange[static_cast<size_t>(d)]); ++k) {
                const Cell c{o.x + kDx[d] * k, o.y + kDy[d] * k};
                if (g.In(c)) g.danger[g.I(c)] = 0;
            }
        }
    }

    // When each cell can next hold an enemy: its walk along the corridors at its own speed. Ghosts pass
    // through crates; the others go round.
    std::vector<ScrEnemy*> enemies;
    scene.FindComponents(enemies);
    std::vector<Cell> enemyCells;
    for (ScrEnemy* e : enemies) {
        const Cell c = Grid::Of(Ground(e->GetTransform().Position()));
        if (e->StateIndex != ScrEnemy::State::Dead && g.In(c)) enemyCells.push_back(c);
    }
    // An enemy touching a bomb turns back: a bomb's cell stops the walk of every enemy not already on it.
    auto enemyTimes = [&](const std::vector<Fuse>& blocking) {
        std::vector<float> at(g.kind.size(), kNever);
        for (ScrEnemy* e : enemies) {
            if (e->StateIndex == ScrEnemy::State::Dead) continue;
            const Cell start = Grid::Of(Ground(e->GetTransform().Position()));
            if (!g.In(start)) continue;
            const float perCell = Variable::CellSize / std::max(e->MoveSpeed, 0.3f);
            // Its body reaches past its cell: the boss's more so.
            const float bodyCells = e->Boss ? 1.4f : 0.7f;
            std::vector<int> steps(g.kind.size(), -1);
            std::vector<uint8_t> stops(g.kind.size(), 0);
            for (const Fuse& f : blocking)
                if (f.cell != start) stops[g.I(f.cell)] = 1;
            std::deque<Cell> open{start};
            steps[g.I(start)] = 0;
            while (!open.empty()) {
                const Cell c = open.front();
                open.pop_front();
                const float t = std::max(0.0f, (static_cast<float>(steps[g.I(c)]) - bodyCells) * perCell);
                at[g.I(c)] = std::min(at[g.I(c)], t);
                // It reaches a bomb's cell (and whoever stands on it) before it turns.
                if (stops[g.I(c)]) continue;
                for (int d = 0; d < 4; ++d) {
                    const Cell n{c.x + kDx[d], c.y + kDy[d]};
                    if (!g.In(n) || steps[g.I(n)] >= 0) continue;
                    const uint8_t k = g.kind[g.I(n)];
                    if (k == Grid::Solid || k == Grid::Water || (k == Grid::Soft && !e->PassThrough)) continue;
                    steps[g.I(n)] = steps[g.I(c)] + 1;
                    open.push_back(n);
                }
            }
        }
        return at;
    };
    const std::vector<float> enemyAt = enemyTimes(fuses);

    const bg::Vec2 p = Ground(playerObject->GetTransform().Position());
    const Cell here = Grid::Of(p);
    if (!g.In(here)) {
        Release(input);
        return;
    }
    {
        bool wet = false;
        for (int d = 0; d < 4; ++d) {
            const Cell n{here.x + kDx[d], here.y + kDy[d]};
            wet = wet || (g.In(n) && g.kind[g.I(n)] == Grid::Water);
        }
        lastDanger_ = g.danger[g.I(here)] < kBlastSeconds && !Variable::FireSuit ? "blast"
                      : enemyAt[g.I(here)] < 0.8f                               ? "enemy"
                      : wet                                                     ? "water"
                                                                                : "";
    }

    // Seconds until the walk reaches the cell `step` cells on, `start` seconds from now.
    auto arrival = [](float start, int step) {
        return start + kStartSeconds + kCellSeconds * static_cast<float>(step);
    };
    // May the walk pass this cell at this step: through before a blast or in after it, and well ahead
    // of any enemy.
    auto timely = [&](const std::vector<float>& danger, const std::vector<float>& foes, float start) {
        return [&, start](Cell c, int step) {
            const float arrive = arrival(start, step);
            if (foes[g.I(c)] < arrive + 0.3f) return false;
            const float t = danger[g.I(c)];
            if (t >= kRemote) return true;
            return t > arrive + kCellSeconds + 0.35f || t + kBlastSeconds < arrive - kCellSeconds;
        };
    };
    // Ways on from a cell: a dead end is where an enemy corners the player.
    auto exits = [&](Cell c) {
        int n = 0;
        for (int d = 0; d < 4; ++d) n += g.Walkable({c.x + kDx[d], c.y + kDy[d]}) ? 1 : 0;
        return n;
    };
    // A place to wait: out of every blast to come, long before an enemy can get there, not a dead end.
    auto refuge = [&](const std::vector<float>& danger, const std::vector<float>& foes, float start) {
        return [&, start](Cell c, int steps) {
            if (danger[g.I(c)] != kNever) return -1e9f;
            const float spare = foes[g.I(c)] - arrival(start, steps);
            if (spare < 1.0f) return -1e9f;
            const int ways = exits(c);
            return 2.0f * std::min(spare, 4.0f) - 0.5f * static_cast<float>(steps) +
                   (ways >= 3 ? 2.0f : ways == 2 ? 0.5f : -4.0f);
        };
    };
    // Breadth-first search from `from` over walkable cells the walk may be in (`ok(cell, step)`); the
    // path (from first) to the reached cell of the best score above -1e9, or empty.
    auto best = [&](Cell from, auto&& ok, auto&& score) {
        std::vector<int> back(g.kind.size(), -2);
        std::vector<int> steps(g.kind.size(), 0);
        std::deque<Cell> open{from};
        back[g.I(from)] = -1;
        float top = -1e9f;
        int chosen = -1;
        while (!open.empty()) {
            const Cell c = open.front();
            open.pop_front();
            const float v = score(c, steps[g.I(c)]);
            if (v > top) {
                top = v;
                chosen = static_cast<int>(g.I(c));
            }
            for (int d = 0; d < 4; ++d) {
                const Cell n{c.x + kDx[d], c.y + kDy[d]};
                if (!g.Walkable(n) || back[g.I(n)] != -2) continue;
                const int st = steps[g.I(c)] + 1;
                if (!ok(n, st)) continue;
                back[g.I(n)] = static_cast<int>(g.I(c));
                steps[g.I(n)] = st;
                open.push_back(n);
            }
        }
        std::vector<Cell> path;
        for (int i = chosen; i >= 0; i = back[static_cast<size_t>(i)]) path.push_back({i % g.w, i / g.w});
        std::reverse(path.begin(), path.end());
        return path;
    };
    // The nearest reachable cell where `goal` holds.
    auto nearest = [&](auto&& ok, auto&& goal) {
        return best(here, ok, [&](Cell c, int steps) { return goal(c) ? -static_cast<float>(steps) : -1e9f; });
    };
    // A bomb laid at c now: is there a timely way from c to a refuge?
    auto escapes = [&](Cell c) {
        std::vector<float> danger(g.kind.size(), kNever);
        std::vector<Fuse> with = fuses;
        with.push_back({c, 3.0f});
        burn(with, danger);
        for (size_t i = 0; i < danger.size(); ++i) danger[i] = std::min(danger[i], g.danger[i]);
        const std::vector<float> foes = enemyTimes(with);
        return !best(c, timely(danger, foes, kPlantSeconds), refuge(danger, foes, kPlantSeconds)).empty();
    };
    // An enemy in the cross, or further along one of its open lines: a bomb there kills it or stops it.
    auto enemyInLine = [&](Cell c, int beyond) {
        for (const Cell& x : g.Cross(c, reach + beyond))
            for (const Cell& e : enemyCells)
                if (e == x) return true;
        return false;
    };
    const bg::Vec2 tapPoint(input.screenSize.x * 0.5f, input.screenSize.x * 0.4f);
    // A bomb here would break a crate or catch an enemy, now or walking up its line.
    auto worth = [&](Cell c) {
        for (const Cell& x : g.Cross(c, reach))
            if (g.kind[g.I(x)] == Grid::Soft) return true;
        return enemyInLine(c, 3);
    };

    // Where a stage ends: the revealed door, the prize cage.
    std::vector<Cell> ends;
    std::vector<ScrDungeonDoor*> doors;
    scene.FindComponents(doors);
    for (ScrDungeonDoor* d : doors)
        if (d->StateIndex != ScrDungeonDoor::State::Initialise && !d->Wall)
            ends.push_back(Grid::Of(Ground(d->GetTransform().Position())));
    std::vector<ScrPrizeCage*> cages;
    scene.FindComponents(cages);
    for (ScrPrizeCage* c : cages) ends.push_back(Grid::Of(Ground(c->GetTransform().Position())));
    auto isEnd = [&](Cell c) { return std::find(ends.begin(), ends.end(), c) != ends.end(); };

    const bool burning = g.danger[g.I(here)] < kRemote && !Variable::FireSuit;
    const bool threatened = burning || enemyAt[g.I(here)] < 1.2f;
    const bool canBomb = !remoteWaiting && static_cast<int>(bombs.size()) <= Variable::ExtraBomb;
    std::vector<Cell> path;
    bool stopAtEnd = true;
    bool tapOnArrival = false;
    // An enemy in this cell's cross and a way out: the bomb kills it or at least turns it back.
    if (canBomb && !burning && g.kind[g.I(here)] == Grid::Free && player->Speed < 0.3f && enemyInLine(here, 0) &&
        escapes(here)) {
        Tap(input, tapPoint);
        return;
    }
    if (threatened) {
        path = best(here, timely(g.danger, enemyAt, 0), refuge(g.danger, enemyAt, 0));
        if (path.empty()) {
            // No timely way out: keep off the fire now and as far from the enemies as the walk allows.
            path = best(
                here, [&](Cell c, int) { return g.danger[g.I(c)] > 0.3f && enemyAt[g.I(c)] > 0; },
                [&](Cell c, int steps) {
                    return std::min(enemyAt[g.I(c)], 4.0f) - 0.1f * static_cast<float>(steps) +
                           (g.danger[g.I(c)] == kNever ? 2.0f : 0.0f);
                });
        }
    } else if (remoteWaiting) {
        // Out of every waiting bomb's cross and stopped: set them off. A tap that may lay another bomb
        // as well is made where that bomb breaks something, or two useless bombs set each other up for ever.
        const bool laysToo = static_cast<int>(bombs.size()) <= Variable::ExtraBomb;
        auto detonateAt = [&](Cell c) {
            return g.danger[g.I(c)] == kNever && enemyAt[g.I(c)] > 1.5f &&
                   (!laysToo || g.kind[g.I(c)] != Grid::Free || worth(c));
        };
        if (detonateAt(here) && player->Speed < 0.05f) {
            Tap(input, tapPoint);
            return;
        }
        path = nearest(timely(g.danger, enemyAt, 0), isEnd);
        if (path.empty()) path = nearest(timely(g.danger, enemyAt, 0), detonateAt);
        if (path.empty()) {
            // Nothing left worth a blast: pick a waiting bomb up again (a tap on it lifts it).
            std::vector<Cell> waiting;
            for (ScrBomb* b : bombs)
                if (b->StateIndex == ScrBomb::State::Detonate) waiting.push_back(Grid::Of(Ground(b->GetTransform().Position())));
            path = nearest(timely(g.danger, enemyAt, 0),
                           [&](Cell c) { return std::find(waiting.begin(), waiting.end(), c) != waiting.end(); });
            tapOnArrival = !path.empty();
        }
    } else {
        auto walk = timely(g.danger, enemyAt, 0);
        std::vector<Cell> targets;
        auto isTarget = [&](Cell c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); };
        if (!ends.empty()) {
            path = nearest(walk, isEnd);
            stopAtEnd = false;
        }
        if (path.empty()) {
            std::vector<ScrPowerUp*> powerUps;
            scene.FindComponents(powerUps);
            for (ScrPowerUp* u : powerUps)
                if (u->StateIndex == ScrPowerUp::State::Idle)
                    targets.push_back(Grid::Of(Ground(u->GetTransform().Position())));
            std::vector<ScrCredit*> credits;
            scene.FindComponents(credits);
            for (ScrCredit* c : credits)
                if (c->StateIndex == ScrCredit::State::Idle)
                    targets.push_back(Grid::Of(Ground(c->GetTransform().Position())));
            if (!targets.empty()) {
                path = nearest(walk, isTarget);
                stopAtEnd = false;
                if (path.size() == 1) path.clear();  // already here: it is being picked up
            }
        }
        if (path.empty() && canBomb && bombs.empty() && explosions.empty()) {
            // The nearest cell where a bomb breaks a wall or catches an enemy, with a way out in time.
            // The marker refuses a cell with a crate in it (a pass-through player may stand in one).
            path = nearest(walk, [&](Cell c) { return g.kind[g.I(c)] == Grid::Free && worth(c) && escapes(c); });
            tapOnArrival = !path.empty();
            if (!tapOnArrival && !enemyCells.empty()) {
                // Nothing to break from here: close in on the nearest enemy, keeping the walk timely.
                path = best(here, walk, [&](Cell c, int steps) {
                    const float t = enemyAt[g.I(c)];
                    return t < 1.5f ? -1e9f : -t - 0.2f * static_cast<float>(steps);
                });
            }
        }
    }
    if (path.empty() && !threatened && enemyAt[g.I(here)] < 3.0f) {
        // Nothing to do but wait: wait well away from the enemies.
        path = best(here, timely(g.danger, enemyAt, 0), refuge(g.danger, enemyAt, 0));
    }
    if (frames_ % 200 == 0 && bg::GetLogLevel() == bg::LogLevel::Debug) {
        for (int y = g.h - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < g.w; ++x) {
                const Cell c{x, y};
                char ch = ".#+~"[g.kind[g.I(c)]];
                if (std::find(enemyCells.begin(), enemyCells.end(), c) != enemyCells.end()) ch = 'E';
                if (c == here) ch = 'P';
                if (g.danger[g.I(c)] < kRemote && ch == '.') ch = '*';
                row += ch;
            }
            BG_LOG_DEBUG("autoplay", "%2d %s", y, row.c_str());
        }
    }
    if (frames_ % 10 == 0) {
        std::string trace;
        for (const Cell& c : path) trace += " " + std::to_string(c.x) + "," + std::to_string(c.y);
        std::string foes;
        for (ScrEnemy* e : enemies)
            foes += " " + std::to_string(e->GetTransform().Position().x / 0.8f).substr(0, 4) + "," +
                    std::to_string(e->GetTransform().Position().z / 0.8f).substr(0, 4);
        BG_LOG_DEBUG("autoplay", "frame %ld at %.2f,%.2f %s path%s; enemies%s", frames_, p.x / 0.8f, p.y / 0.8f,
                     threatened ? "fleeing" : tapOnArrival ? "to bomb" : "", trace.c_str(), foes.c_str());
    }
    // Follow the path: straight to the end of its first run, first back onto the run's centre line.
    if (path.empty()) {
        Release(input);
        return;
    }
    const ScrPlayer& pl = *player;
    const float speed = pl.Speed;
    auto glide = [&](float s) {
        float d = s / 60.0f;
        for (float v = s - pl.Deceleration; v > 0; v -= pl.Deceleration) d += v / 60.0f;
        return d;
    };
    if (path.size() == 1) {
        const bg::Vec2 to = Grid::Centre(path[0]) - p;
        if (tapOnArrival && glm::length(to) < 0.3f && speed < 0.05f) {
            Tap(input, tapPoint);
            return;
        }
        if (glm::length(to) < 0.1f || glide(speed + pl.Acceleration) >= glm::length(to) - 0.02f) {
            Release(input);
            return;
        }
        Steer(scene, input, to);
        return;
    }
    const bg::Vec2 axis(static_cast<float>(path[1].x - path[0].x), static_cast<float>(path[1].y - path[0].y));
    size_t end = 1;
    while (end + 1 < path.size() && path[end + 1].x - path[end].x == static_cast<int>(axis.x) &&
           path[end + 1].y - path[end].y == static_cast<int>(axis.y))
        ++end;
    const bg::Vec2 c0 = Grid::Centre(path[0]);
    const bg::Vec2 off = p - c0;
    const bg::Vec2 lateral = off - axis * glm::dot(off, axis);
    if (glm::length(lateral) > 0.1f) {
        Steer(scene, input, -lateral + axis * (glm::length(lateral) < 0.2f ? 0.15f : 0.0f));
        return;
    }
    const bg::Vec2 target = Grid::Centre(path[end]);
    const bg::Vec2 to = target - p;
    const bool last = end + 1 == path.size();
    if (last && stopAtEnd && glide(speed + pl.Acceleration) >= glm::length(to) - 0.02f) {
        Release(input);
        return;
    }
    Steer(scene, input, to - lateral);
}

}  // namespace app
