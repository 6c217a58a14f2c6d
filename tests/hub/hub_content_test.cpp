#include "app/game_content.h"
#include "app/register.h"
#include "core/variable.h"
#include "core/vocabulary.h"
#include "hub/door.h"
#include "platform/audio_source.h"
#include "platform/content.h"
#include "platform/physics.h"
#include "platform/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

// The hub's layout as the game loads it, checked against what play relies on: each building's entrance
// asks for its own game state through a trigger the player meets, the gates swing on a trigger of their
// own, solid scenery stops the player, the start stays open, and the island keeps within its budgets.

namespace {

using bg::Object;
using bg::Vec3;

// The hub is placed by hand and drawn all at once, so its budgets are for the whole island.
constexpr int kObjectBudget = 400;
constexpr int kModelTriangleBudget = 2000;
constexpr int kHubTriangleBudget = 120000;
const Vec3 kStart{0, 0, -1.6f};

app::GameContent* gContent = nullptr;
std::string gLoadError;

std::vector<bg::Collider*> Colliders(const Object& o) {
    std::vector<bg::Collider*> out;
    for (const auto& c : o.Components())
        if (auto* col = dynamic_cast<bg::Collider*>(c.get())) out.push_back(col);
    return out;
}

void Subtree(const Object& o, std::vector<const Object*>& out) {
    out.push_back(&o);
    for (const Object* c : o.Children())
        Subtree(*c, out);
}

class HubContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app::RegisterGame();
        gContent = new app::GameContent;
        if (gContent->Load(BLASTGRID_CONTENT_DIR, &gLoadError)) gLoadError.clear();
    }
    static void TearDownTestSuite() {
        bg::SetCurrentAnimationLibrary(nullptr);
        bg::SetCurrentClipLibrary(nullptr);
        delete gContent;
        gContent = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(gLoadError.empty()) << gLoadError;
        hub = gContent->content.Template("Hub");
        ASSERT_NE(hub, nullptr);
        Subtree(*hub, all);
    }

    static bool Meets(int layer, std::string_view other) {
        const int b = bg::LayerTable::Find(other);
        for (auto [x, y] : gContent->content.CollisionPairs())
            if ((x == layer && y == b) || (x == b && y == layer)) return true;
        return false;
    }
    static bool HasTrigger(const Object& o) {
        for (const bg::Collider* c : Colliders(o))
            if (c->IsTrigger) return true;
        return false;
    }
    std::vector<const Object*> Tagged(std::string_view tag) const {
        std::vector<const Object*> out;
        for (const Object* o : all)
            if (o->CompareTag(tag)) out.push_back(o);
        return out;
    }

    const Object* hub = nullptr;
    std::vector<const Object*> all;
};

TEST_F(HubContentTest, EveryBuildingHasAnEntranceToItsOwnGameState) {
    using GS = Variable::GameState;
    const struct {
        const char* building;
        GS state;
    } kCases[] = {
        {"DungeonEntrance", GS::EnterDungeon},
        {"Home", GS::HomeUpgrade},
        {"Shop", GS::ShopMenu},
        {"VendingMachine", GS::VendingMachine},
    };
    std::set<const Object*> expected;
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.building);
        const Object* building = hub->FindChild(k.building);
        ASSERT_NE(building, nullptr);
        const Object* entrance = building->FindChild("Entrance");
        ASSERT_NE(entrance, nullptr);
        expected.insert(entrance);
        EXPECT_EQ(entrance->TagName(), Tag::Entrance);
        const auto* scr = entrance->Get<ScrEntrance>();
        ASSERT_NE(scr, nullptr);
        EXPECT_EQ(scr->GameStateIndex, k.state);
        // The player is told of the object that holds the trigger, so it must be the tagged one itself.
        EXPECT_TRUE(HasTrigger(*entrance));
        EXPECT_TRUE(Meets(entrance->layer, Layer::PlayerNormal));
        EXPECT_TRUE(Meets(entrance->layer, Layer::PlayerPassThrough));
        EXPECT_TRUE(entrance->ActiveSelf());
        // The trigger lies outside the building's own solid footprint, where the player can reach it.
        const Vec3 p = entrance->GetTransform().Position();
        for (const Object* o : all) {
            if (o->layer != bg::LayerTable::Find(Layer::Solid)) continue;
            const Vec3 c = o->GetTransform().Position();
            for (const bg::Collider* col : Colliders(*o)) {
                const bg::ColliderShape s = col->Shape();
                if (s.box) continue;  // boxes are checked by the walk through the executable
                EXPECT_GT(std::hypot(p.x - c.x, p.z - c.z), s.radius * o->GetTransform().LossyScale().x)
                    << o->Path();
            }
        }
    }
    // No stray entrance elsewhere on the island.
    for (const Object* o : Tagged(Tag::Entrance))
        EXPECT_TRUE(expected.count(o)) << o->Path();
}

TEST_F(HubContentTest, GatesSwingOnTheirOwnTriggerAndCloseBackToWholeDegrees) {
    const auto gates = Tagged(Tag::WorldDoor);
    ASSERT_GE(gates.size(), 2u);
    for (const char* path : {"Garden/Gate", "TrainingArea/Gate"})
        EXPECT_NE(hub->FindChild(path), nullptr) << path;
    for (const Object* gate : gates) {
        SCOPED_TRACE(gate->Path());
        const auto* door = gate->Get<ScrDoor>();
        ASSERT_NE(door, nullptr);
        EXPECT_TRUE(HasTrigger(*gate));
        EXPECT_TRUE(Meets(gate->layer, Layer::PlayerNormal));
        // A leaf with a solid collider would shove the player as it swings.
        for (const bg::Collider* c : Colliders(*gate))
            EXPECT_TRUE(c->IsTrigger);
        // The swing's end tests round towards the target: they need non-negative directions and a
        // closed angle of whole degrees.
        EXPECT_GE(door->Direction.x, 0);
        EXPECT_GE(door->Direction.y, 0);
        EXPECT_GT(door->Direction.x + door->Direction.y, 0);
        const Vec3 euler = gate->GetTransform().localEulerAngles;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(euler[axis], std::round(euler[axis])) << axis;
        EXPECT_NE(gate->Get<bg::MeshRenderer>(), nullptr);
    }
}

TEST_F(HubContentTest, BuildingsHaveThePartsTheirControllersWillSwitch) {
    const Object* home = hub->FindChild("Home");
    ASSERT_NE(home, nullptr);
    for (int level = 0; level < 5; ++level) {
        const Object* o = home->FindChild("Level" + std::to_string(level));
        ASSERT_NE(o, nullptr) << level;
        EXPECT_EQ(o->ActiveSelf(), level == 0) << level;
        EXPECT_NE(o->Get<bg::MeshRenderer>(), nullptr) << level;
    }

    // Nine plots on a 3 x 3 grid: three columns and three rows, no two on the same spot.
    const Object* garden = hub->FindChild("Garden");
    ASSERT_NE(garden, nullptr);
    std::set<long> xs, zs, spots;
    for (int i = 0; i < 9; ++i) {
        const Object* plot = garden->FindChild("Plot" + std::to_string(i));
        ASSERT_NE(plot, nullptr) << i;
        const Vec3 p = plot->GetTransform().Position();
        const long x = std::lround(p.x * 10), z = std::lround(p.z * 10);
        xs.insert(x);
        zs.insert(z);
        spots.insert(x * 100000 + z);
    }
    EXPECT_EQ(xs.size(), 3u);
    EXPECT_EQ(zs.size(), 3u);
    EXPECT_EQ(spots.size(), 9u);

    const Object* castle = hub->FindChild("Castle");
    ASSERT_NE(castle, nullptr);
    for (const char* path : {"Clouds", "Clouds/Cloud0", "Clouds/Cloud1"})
        EXPECT_NE(castle->FindChild(path), nullptr) << path;
    EXPECT_NE(hub->FindChild("TrainingArea/Yard"), nullptr);
}

TEST_F(HubContentTest, SolidSceneryStopsThePlayerAndTheStartStaysOpen) {
    for (const Object* o : all) {
        for (const bg::Collider* c : Colliders(*o)) {
            SCOPED_TRACE(o->Path());
            if (c->IsTrigger) {
                EXPECT_EQ(o->layer, bg::LayerTable::Find("Trigger"));
                continue;
            }
            // A garden tree's trunk stands on its plot, on the plot's layer: it stops the player, while
            // blasts, which measure their arms on the Solid layer, pass it to reach the fruit.
            const bool trunk = o->CompareTag(Tag::TreeGarden) && c->Type().name == "CapsuleCollider";
            EXPECT_EQ(o->layer, bg::LayerTable::Find(trunk ? "Trigger" : Layer::Solid));
            // Nothing solid within two cells of where the player appears; distances in the collider's
            // own frame, so a long fence run counts by its sides, not by its length.
            const bg::ColliderShape s = c->Shape();
            const Vec3 scale = o->GetTransform().LossyScale();
            const Vec3 local = glm::inverse(o->GetTransform().WorldMatrix()) * bg::Vec4(kStart, 1);
            const float dx = std::abs(local.x - s.center.x), dz = std::abs(local.z - s.center.y);
            const float gap = s.box ? std::hypot(std::max(dx - s.halfSize.x, 0.0f) * scale.x,
                                                 std::max(dz - s.halfSize.y, 0.0f) * scale.z)
                                    : (std::hypot(dx, dz) - s.radius) * scale.x;
            EXPECT_GT(gap, 1.6f);
        }
    }
    // Triggers and solids that the player walks up to must be live from the start.
    for (const Object* o : Tagged(Tag::WorldDoor))
        EXPECT_TRUE(o->ActiveSelf()) << o->Path();
}

TEST_F(HubContentTest, TheIslandKeepsWithinItsBudgets) {
    EXPECT_LT(static_cast<int>(all.size()), kObjectBudget);
    int total = 0;
    for (const Object* o : all) {
        const auto* r = o->Get<bg::MeshRenderer>();
        if (!r || !r->model || !o->ActiveSelf()) continue;
        const int n = static_cast<int>(r->model.Get()->TriangleCount());
        EXPECT_LT(n, kModelTriangleBudget) << r->model.Get()->name;
        total += n;
    }
    EXPECT_LT(total, kHubTriangleBudget);
    EXPECT_GT(total, 0);
}

}  // namespace
