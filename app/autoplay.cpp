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
#include "platform/scene.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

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
    std::vector<uint8_t> enemyNear;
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
    const float screenAngle = rigTerm + 1.5707964f - heading;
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
        std::fprintf(stderr, "autoplay: level %d (world %d, stage %d) cleared at frame %ld\n", Variable::DungeonLevel,
                     Variable::World, Variable::Stage, frames_);
    } else if (dungeon && Variable::GameStateIndex == Variable::GameState::Fail) {
        const std::string cause = lastDanger_.empty() ? "other" : lastDanger_;
        deaths_[cause] += 1;
        ++retries_;
        std::fprintf(stderr, "autoplay: died on level %d (%s) at frame %ld\n", Variable::DungeonLevel, cause.c_str(),
                     frames_);
    }
    (void)scene;
    lastState_ = state;
}

void Autoplay::Report(std::FILE* out) const {
    int died = 0;
    std::string causes;
    for (const auto& [cause, n] : deaths_) {
        died += n;
        causes += " " + cause + " " + std::to_string(n);
    }
    std::fprintf(out, "autoplay: %d stages cleared, %d deaths%s%s, %ld frames\n", cleared_, died,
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
            Release(input);
            PressButton(scene, input, "ButtonClose");
            waitFrames_ = 10;
            return;
        case Variable::GameState::Initialise:
        case Variable::GameState::EnterDungeon:
        case Variable::GameState::EnterRace:
        case Variable::GameState::HomeUpgrade:
        case Variable::GameState::GardenUpgrade:
        case Variable::GameState::VendingMachine:
        case Variable::GameState::Info:
        case Variable::GameState::ShopMenu:
        case Variable::GameState::ScreenTransition:
            Release(input);
            return;
    }
}

void Autoplay::Hub(bg::Scene& scene, bg::Input& input) {
    bg::Object* player = scene.FindWithTag(Tag::Player);
    std::vector<ScrEntrance*> entrances;
    scene.FindComponents(entrances);
    for (ScrEntrance* e : entrances) {
        if (e->GameStateIndex != Variable::GameState::EnterDungeon || !player) continue;
        Steer(scene, input, Ground(e->GetTransform().Position()) - Ground(player->GetTransform().Position()));
        return;
    }
    Release(input);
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
    g.enemyNear.assign(g.kind.size(), 0);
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

    std::vector<ScrEnemy*> enemies;
    scene.FindComponents(enemies);
    std::vector<Cell> enemyCells;
    for (ScrEnemy* e : enemies) {
        if (e->StateIndex == ScrEnemy::State::Dead) continue;
        const Cell c = Grid::Of(Ground(e->GetTransform().Position()));
        enemyCells.push_back(c);
        const int around = e->Boss ? 2 : 1;
        for (int dx = -around; dx <= around; ++dx) {
            for (int dy = -around; dy <= around; ++dy) {
                if (std::abs(dx) + std::abs(dy) > around) continue;
                const Cell n{c.x + dx, c.y + dy};
                if (g.In(n)) g.enemyNear[g.I(n)] = 1;
            }
        }
        // The cell it walks into next.
        const Cell ahead{c.x + static_cast<int>(bg::RoundHalfEven(e->Direction.x)) * 2,
                         c.y + static_cast<int>(bg::RoundHalfEven(e->Direction.z)) * 2};
        if (g.In(ahead) && g.Walkable(ahead)) g.enemyNear[g.I(ahead)] = 1;
    }

    const bg::Vec2 p = Ground(playerObject->GetTransform().Position());
    const Cell here = Grid::Of(p);
    if (!g.In(here)) {
        Release(input);
        return;
    }
    lastDanger_ = g.danger[g.I(here)] < kBlastSeconds ? "blast" : g.enemyNear[g.I(here)] ? "enemy" : "";

    // Breadth-first search from here; `ok(cell, step)` says whether the walk may be in that cell at that
    // step, `goal(cell)` ends it. Returns the path, here first, or empty.
    auto search = [&](auto&& ok, auto&& goal, const std::vector<float>& danger) {
        (void)danger;
        std::vector<int> from(g.kind.size(), -2);
        std::vector<int> steps(g.kind.size(), 0);
        std::deque<Cell> open{here};
        from[g.I(here)] = -1;
        while (!open.empty()) {
            const Cell c = open.front();
            open.pop_front();
            if (goal(c)) {
                std::vector<Cell> path;
                for (int i = static_cast<int>(g.I(c)); i >= 0; i = from[static_cast<size_t>(i)])
                    path.push_back({i % g.w, i / g.w});
                std::reverse(path.begin(), path.end());
                return path;
            }
            for (int d = 0; d < 4; ++d) {
                const Cell n{c.x + kDx[d], c.y + kDy[d]};
                if (!g.Walkable(n) || from[g.I(n)] != -2) continue;
                const int s = steps[g.I(c)] + 1;
                if (!ok(n, s)) continue;
                from[g.I(n)] = static_cast<int>(g.I(c));
                steps[g.I(n)] = s;
                open.push_back(n);
            }
        }
        return std::vector<Cell>{};
    };
    // May the walk pass this cell at this step without burning: it must be through before the blast
    // or arrive after it.
    auto timely = [&](const std::vector<float>& danger, float start) {
        return [&, start](Cell c, int step) {
            if (g.enemyNear[g.I(c)]) return false;
            const float t = danger[g.I(c)];
            if (t >= kRemote) return true;
            const float arrive = start + kStartSeconds + kCellSeconds * static_cast<float>(step);
            return t > arrive + kCellSeconds + 0.35f || t + kBlastSeconds < arrive - kCellSeconds;
        };
    };
    auto safeIn = [&](const std::vector<float>& danger) {
        return [&](Cell c) { return danger[g.I(c)] == kNever && !g.enemyNear[g.I(c)]; };
    };

    // Steps from the nearest enemy along the corridors it can walk.
    std::vector<int> enemySteps(g.kind.size(), 99);
    {
        std::deque<Cell> open;
        for (const Cell& e : enemyCells)
            if (g.In(e)) {
                enemySteps[g.I(e)] = 0;
                open.push_back(e);
            }
        while (!open.empty()) {
            const Cell c = open.front();
            open.pop_front();
            for (int d = 0; d < 4; ++d) {
                const Cell n{c.x + kDx[d], c.y + kDy[d]};
                if (!g.In(n) || g.kind[g.I(n)] == Grid::Solid || g.kind[g.I(n)] == Grid::Water) continue;
                if (enemySteps[g.I(n)] <= enemySteps[g.I(c)] + 1) continue;
                enemySteps[g.I(n)] = enemySteps[g.I(c)] + 1;
                if (g.kind[g.I(n)] == Grid::Free) open.push_back(n);
            }
        }
    }
    auto enemyDistance = [&](Cell c) { return enemySteps[g.I(c)]; };
    // Ways on from a cell: a dead end is where an enemy corners the player.
    auto exits = [&](Cell c) {
        int n = 0;
        for (int d = 0; d < 4; ++d) n += g.Walkable({c.x + kDx[d], c.y + kDy[d]}) ? 1 : 0;
        return n;
    };
    // The reachable cell with the best score (above -1e9), by the same search.
    auto best = [&](auto&& ok, auto&& score) {
        std::vector<int> from(g.kind.size(), -2);
        std::vector<int> steps(g.kind.size(), 0);
        std::deque<Cell> open{here};
        from[g.I(here)] = -1;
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
                if (!g.Walkable(n) || from[g.I(n)] != -2) continue;
                const int st = steps[g.I(c)] + 1;
                if (!ok(n, st)) continue;
                from[g.I(n)] = static_cast<int>(g.I(c));
                steps[g.I(n)] = st;
                open.push_back(n);
            }
        }
        std::vector<Cell> path;
        for (int i = chosen; i >= 0; i = from[static_cast<size_t>(i)]) path.push_back({i % g.w, i / g.w});
        std::reverse(path.begin(), path.end());
        return path;
    };
    // Out of every blast to come, as far from the enemies as a short walk allows.
    auto refuge = [&](Cell c, int steps) {
        if (g.danger[g.I(c)] != kNever || g.enemyNear[g.I(c)]) return -1e9f;
        return 3.0f * static_cast<float>(std::min(enemyDistance(c), 6)) - static_cast<float>(steps) +
               (exits(c) >= 2 ? 2.0f : 0.0f);
    };

    const bool burning = g.danger[g.I(here)] < kRemote && !Variable::FireSuit;
    const bool threatened = burning || g.enemyNear[g.I(here)];
    std::vector<Cell> path;
    bool stopAtEnd = true;
    bool tapOnArrival = false;
    // An enemy in this cell's cross and a way out: a bomb both kills it and turns it back.
    auto enemyInLine = [&](Cell c) {
        for (const Cell& x : g.Cross(c, reach))
            for (const Cell& e : enemyCells)
                if (e == x && x != c) return true;
        return false;
    };
    auto escapes = [&](Cell c) {
        std::vector<float> danger(g.kind.size(), kNever);
        std::vector<Fuse> with = fuses;
        with.push_back({c, 3.0f});
        burn(with, danger);
        for (size_t i = 0; i < danger.size(); ++i) danger[i] = std::min(danger[i], g.danger[i]);
        std::vector<int> seen(g.kind.size(), 0);
        std::deque<std::pair<Cell, int>> open{{c, 0}};
        seen[g.I(c)] = 1;
        auto ok = timely(danger, kPlantSeconds);
        while (!open.empty()) {
            const auto [x, st] = open.front();
            open.pop_front();
            if (danger[g.I(x)] == kNever && !g.enemyNear[g.I(x)]) return true;
            for (int d = 0; d < 4; ++d) {
                const Cell n{x.x + kDx[d], x.y + kDy[d]};
                if (!g.Walkable(n) || seen[g.I(n)] || !ok(n, st + 1)) continue;
                seen[g.I(n)] = 1;
                open.push_back({n, st + 1});
            }
        }
        return false;
    };
    const bool canBomb = !remoteWaiting && static_cast<int>(bombs.size()) <= Variable::ExtraBomb;
    if (canBomb && !burning && player->Speed < 0.3f && enemyInLine(here) && enemyDistance(here) <= reach + 1 &&
        escapes(here)) {
        Tap(input, bg::Vec2(input.screenSize.x * 0.5f, input.screenSize.x * 0.4f));
        return;
    }
    if (threatened) {
        path = best(timely(g.danger, 0), refuge);
        if (path.size() <= 1 && !(g.danger[g.I(here)] == kNever && !g.enemyNear[g.I(here)])) {
            // No timely way out: the cell that keeps furthest from the enemies and off the fire now.
            path = best([&](Cell c, int) { return g.danger[g.I(c)] > 0.2f && enemyDistance(c) > 0; },
                        [&](Cell c, int steps) {
                            return 3.0f * static_cast<float>(std::min(enemyDistance(c), 5)) -
                                   static_cast<float>(steps) + (g.danger[g.I(c)] == kNever ? 5.0f : 0.0f);
                        });
        }
        goal_ = {-1, -1};
    } else if (remoteWaiting) {
        // Out of every waiting bomb's cross and stopped: set them off.
        if (g.danger[g.I(here)] == kNever && player->Speed < 0.05f) {
            Tap(input, bg::Vec2(input.screenSize.x * 0.5f, input.screenSize.x * 0.4f));
            return;
        }
        path = search([](Cell, int) { return true; }, safeIn(g.danger), g.danger);
    } else {
        // Where a walk ends: the open door or the cage, a pickup, or a cell to bomb from.
        std::vector<Cell> targets;
        std::vector<ScrDungeonDoor*> doors;
        scene.FindComponents(doors);
        for (ScrDungeonDoor* d : doors)
            if (d->StateIndex != ScrDungeonDoor::State::Initialise && !d->Wall)
                targets.push_back(Grid::Of(Ground(d->GetTransform().Position())));
        std::vector<ScrPrizeCage*> cages;
        scene.FindComponents(cages);
        for (ScrPrizeCage* c : cages) targets.push_back(Grid::Of(Ground(c->GetTransform().Position())));
        auto walk = [&](Cell c, int) { return !g.enemyNear[g.I(c)] && g.danger[g.I(c)] >= kRemote; };
        if (!targets.empty()) {
            path = search(walk, [&](Cell c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); },
                          g.danger);
            stopAtEnd = false;
        }
        if (path.empty()) {
            targets.clear();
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
                path = search(walk,
                              [&](Cell c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); },
                              g.danger);
                stopAtEnd = false;
                if (path.size() == 1) path.clear();  // already here: it is being picked up
            }
        }
        if (path.empty() && bombs.empty() && explosions.empty() && canBomb) {
            // The nearest cell where a bomb breaks a wall or catches an enemy, with a way out in time.
            auto worth = [&](Cell c) {
                int value = 0;
                for (const Cell& x : g.Cross(c, reach)) {
                    if (g.kind[g.I(x)] == Grid::Soft) value += 1;
                    for (const Cell& e : enemyCells)
                        if (e == x) value += 2;
                }
                return value;
            };
            path = search(walk, [&](Cell c) { return worth(c) > 0 && escapes(c); }, g.danger);
            tapOnArrival = !path.empty();
        }
    }

    if (path.empty() && !threatened && enemyDistance(here) <= 4) {
        // Nothing to do but wait: wait away from the enemies.
        path = best(timely(g.danger, 0), refuge);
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
            Tap(input, bg::Vec2(input.screenSize.x * 0.5f, input.screenSize.x * 0.4f));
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
