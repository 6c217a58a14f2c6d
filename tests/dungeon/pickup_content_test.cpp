/*
 * Tests the shipped pickup, prize cage and notification templates by copying them into a live
 * scene with physics and stepping it at 60 frames a second. A test places a pickup or cage, puts a
 * player within reach, and runs frames until a component changes state or its object is gone.
 * Outcomes are read from the components and from the global game variables, which are reset before
 * each test because collecting and winning write to them.
 */
#include "actors/player.h"
#include "actors/shipped_content.h"
#include "core/variable.h"
#include "core/vocabulary.h"
#include "dungeon/credit.h"
#include "dungeon/power_up.h"
#include "dungeon/prize_cage.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ui/notification.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using bg::Object;
using bg::Vec3;

// The shipped pickup, cage and banner templates in a running scene with the game's physics layers.
class PickupContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so nothing runs on
        // content that failed to load.
        ASSERT_TRUE(Shipped().loaded) << Shipped().error;
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::DeltaTime = 1;
        bg::GameTime() = bg::Time{};
        bg::GameInput().screenSize = bg::Vec2(720, 1280);
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        physics = std::make_unique<bg::PhysicsWorld>(*scene, Shipped().game.content.CollisionPairs());
        Object* canvas = scene->CreateObject("Canvas");
        canvas->Add<bg::UiCanvas>();
        // The banner is created before any pickup, so it updates earlier in a frame. A request
        // made by a pickup is therefore seen one frame later.
        banner = Copy("NotificationBanner", Vec3(0), canvas)->Get<ScrNotification>();
    }
    void TearDown() override {
        // The physics world was built on a reference to the scene, so it has to go first.
        physics.reset();
        scene.reset();
    }
    // The position is set after instantiation and is relative to the parent, if one is given.
    Object* Copy(std::string_view name, Vec3 at, Object* parent = nullptr) {
        const Object* t = Shipped().game.content.Template(name);
        EXPECT_NE(t, nullptr) << name;
        Object* o = scene->Instantiate(*t, parent);
        o->GetTransform().localPosition = at;
        return o;
    }
    ScrPlayer* Player(Vec3 at) {
        Object* o = scene->CreateObject("Player");
        o->SetTag(Tag::Player);
        o->layer = bg::LayerTable::Find(Layer::PlayerNormal);
        o->GetTransform().localPosition = at;
        o->Add<bg::CharacterMover>();
        return o->Add<ScrPlayer>();
    }
    // Tests the condition before each frame and returns the number of frames run. A result equal
    // to the limit counts as not finished, so callers compare with less-than. The default of 2000
    // frames is about 33 seconds of game time.
    int FramesWhile(const std::function<bool()>& condition, int limit = 2000) {
        int n = 0;
        while (condition() && n < limit) {
            scene->RunFrame(1.0 / 60.0);
            ++n;
        }
        return n;
    }

    std::unique_ptr<bg::Scene> scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
    ScrNotification* banner = nullptr;
};

TEST_F(PickupContentTest, APowerUpOnItsBobbingStandIsCollectedAnnouncedAndGoes) {
    ASSERT_NE(banner, nullptr);
    Object* o = Copy("PowerUp", Vec3(0, 0, 0.8f));
    // The pickup destroys itself, so the test watches a reference that turns false at that point
    // instead of the raw pointer.
    bg::ObjectRef handle = o;
    auto* p = o->Get<ScrPowerUp>();
    // The pickup has settled on a kind by the end of its first frame, and the expected banner
    // depends on that kind.
    scene->RunFrame(1.0 / 60.0);
    ASSERT_NE(p->TypeIndex, ScrPowerUp::Type::None);
    const int kind = static_cast<int>(p->TypeIndex);
    Player(Vec3(0, 0, 0.3f));
    FramesWhile([&] { return p->StateIndex == ScrPowerUp::State::Idle; }, 10);
    ASSERT_NE(p->StateIndex, ScrPowerUp::State::Idle) << "the player's touch collects it";
    scene->RunFrame(1.0 / 60.0);  // the banner, made first, takes the request on the next frame
    const int banners[] = {0, 1, 2, 3, 5, 4, 6};  // the pass-through kind is the wall walker banner
    ASSERT_TRUE(banner->Notification);
    // Banner numbers start at 1 and the list at 0. Kind 4 maps to banner 5, so PowerUps[4], and
    // kind 5 maps to banner 4, so PowerUps[3].
    EXPECT_EQ(banner->Notification.Get(), banner->PowerUps[static_cast<size_t>(banners[kind] - 1)].Get());
    EXPECT_TRUE(banner->Notification->ActiveSelf());
    std::vector<bg::ParticleEmitter*> halo;
    o->GetAllInChildren(halo);
    // Without this check the loop below would pass on a pickup that has no emitters at all.
    EXPECT_FALSE(halo.empty());
    for (auto* emitter : halo)
        EXPECT_FALSE(emitter->IsPlaying()) << "the halo fades once taken";
    // Rises, shrinks and goes, bob and all.
    EXPECT_LT(FramesWhile([&] { return bool(handle); }), 2000);
}

TEST_F(PickupContentTest, AWallsCreditRestsThenFliesToThePlayerAndPays) {
    Object* o = Copy("Credit", Vec3(0.8f, 0, 0));
    auto* c = o->Get<ScrCredit>();
    bg::ObjectRef handle = o;
    ASSERT_EQ(c->StateIndex, ScrCredit::State::Idle) << "walls set no landing point";
    ASSERT_GT(c->Value, 0);
    scene->RunFrame(1.0 / 60.0);
    EXPECT_EQ(c->Model->GetObject().name, "Coin");
    // Added only after the idle state has been checked, 0.4 away from the coin, so that the pickup
    // begins from rest.
    Player(Vec3(0.4f, 0, 0));
    EXPECT_LT(FramesWhile([&] { return bool(handle); }), 500);
    EXPECT_EQ(Variable::Credit, c->Value);
    // The spendable total and the collected total both start from the reset in SetUp, so a single
    // coin must leave them equal.
    EXPECT_EQ(Variable::CreditCollected, Variable::Credit);
}

TEST_F(PickupContentTest, TheGardensCreditFallsToWhereItIsToldThenRests) {
    Object* o = Copy("CreditFall", Vec3(0, 1.2f, 0));
    auto* c = o->Get<ScrCredit>();
    ASSERT_EQ(c->StateIndex, ScrCredit::State::Fall);
    // The landing point has to be set before the first frame, while the coin still hangs at height
    // 1.2. No player is present, so the coin can come to rest without being collected.
    c->PositionB = Vec3(0, 0.4f, 0.8f);
    // The fall must end within 100 frames, about 1.7 seconds, well below the helper's own limit.
    EXPECT_LT(FramesWhile([&] { return c->StateIndex == ScrCredit::State::Fall; }), 100);
    EXPECT_NEAR(glm::distance(o->GetTransform().Position(), c->PositionB), 0, 1e-5);
}

TEST_F(PickupContentTest, EveryWorldHasItsOwnPrizeAndTheCageOpensForThePlayer) {
    std::set<const Object*> prizes;
    for (int world = 1; world <= 6; ++world) {
        // The world must be set before the cage is copied and run, because the cage chooses its
        // prize from it.
        Variable::World = world;
        // Cages stand 2.4 apart (x = 2.4, 4.8 and so on up to 14.4), so a player placed at one is
        // not within reach of the next.
        auto* cage = Copy("PrizeCage", Vec3(0.8f * static_cast<float>(world) * 3, 0, 0))->Get<ScrPrizeCage>();
        scene->RunFrame(1.0 / 60.0);
        ASSERT_TRUE(cage->Prize);
        EXPECT_TRUE(
            cage->Prize->Get<bg::Animator>()->HasState(cage->Prize->Get<bg::Animator>()->CurrentState()));
        prizes.insert(cage->Prize.Get());
        std::string name = cage->Prize->name;
        // Only the reward that shares the chosen prize's name may be visible; the others must be
        // switched off.
        for (const auto& r : cage->Rewards)
            EXPECT_EQ(r.Object->ActiveSelf(), r.Object->name == name);
    }
    EXPECT_EQ(prizes.size(), 6u);
    std::vector<ScrPrizeCage*> cages;
    scene->FindComponents(cages);
    ScrPrizeCage* cage = cages.front();
    // The cage has to reach its idle state before the player arrives, so the opening is seen from
    // its beginning.
    FramesWhile([&] { return cage->StateIndex != ScrPrizeCage::State::Idle; });
    Player(cage->GetTransform().Position() + Vec3(0, 0, -0.3f));
    FramesWhile([&] { return cage->StateIndex != ScrPrizeCage::State::Opened; });
    EXPECT_EQ(cage->StateIndex, ScrPrizeCage::State::Opened);
    // SetUp put the game in Play, so Win here can only come from opening the cage.
    EXPECT_EQ(Variable::GameStateIndex, Variable::GameState::Win);
}

TEST_F(PickupContentTest, EveryBannerHasAnIconAndText) {
    scene->RunFrame(1.0 / 60.0);
    // One slot more than the power-up banners, so the harvest timer banner goes through the same
    // checks.
    std::vector<Object*> all(banner->PowerUps.size() + 1);
    for (size_t i = 0; i < banner->PowerUps.size(); ++i)
        all[i] = banner->PowerUps[i].Get();
    all.back() = banner->HarvestTimer.Get();
    std::set<const bg::Sprite*> icons;
    for (Object* b : all) {
        SCOPED_TRACE(b->name);
        EXPECT_FALSE(b->ActiveSelf());
        EXPECT_EQ(b->Get<bg::UiRect>()->anchoredPosition.x, 0) << "rests at anchored x = 0";
        const bg::Object* icon = b->FindChild("IconBack/Icon");
        ASSERT_NE(icon, nullptr);
        ASSERT_TRUE(icon->Get<bg::UiImage>()->sprite);
        icons.insert(icon->Get<bg::UiImage>()->sprite.Get());
        std::vector<bg::UiText*> texts;
        // The banners are inactive at this point, so the search has to reach inactive objects to
        // find their texts.
        b->GetAllInChildren(texts, true);
        ASSERT_FALSE(texts.empty());
        for (auto* t : texts)
            EXPECT_GE(t->fontSize, 28);
    }
    EXPECT_EQ(icons.size(), all.size()) << "an icon of its own for each";
    // Text and type are both written before the frame runs, since the banner picks up the request
    // during its update and copies the text into its Time label.
    banner->Info = "1h 2m 3s";
    banner->TypeIndex = ScrNotification::Type::HarvestTimer;
    scene->RunFrame(1.0 / 60.0);
    EXPECT_EQ(banner->HarvestTimer->FindChild("Time")->Get<bg::UiText>()->text, "1h 2m 3s");
}

}  // namespace
