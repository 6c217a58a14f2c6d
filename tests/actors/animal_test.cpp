#include "actors/animal.h"
#include "actors/player.h"
#include "actors/turn.h"
#include "core/function.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using bg::Object;
using bg::Vec3;
using Kind = ScrAnimal::AnimalType;
using State = ScrAnimal::State;

// Every state name the animals ask for, each a short looping clip, so the current state can be read back.
const bg::AnimationSet& AnimalAnimations() {
    static bg::AnimationLibrary* library = [] {
        auto* lib = new bg::AnimationLibrary();
        bg::Json clip = {{"length", 0.5},
                         {"loop", true},
                         {"tracks",
                          {{{"path", "Body"},
                            {"property", "localScale"},
                            {"keys", {{{"time", 0}, {"value", {1, 1, 1}}}}}}}}};
        bg::Json states;
        for (const char* kind : {"Dog", "Chicken", "Sheep"})
            for (const char* s : {"Idle", "Move", "Run", "Sit", "Feed"})
                states[std::string(kind) + s] = {{"clip", "c"}};
        std::string error;
        const bool ok = lib->Load({{"Animal", {{"clips", {{"c", clip}}}, {"states", states}}}}, &error);
        EXPECT_TRUE(ok) << error;
        return lib;
    }();
    return *library->FindSet("Animal");
}

// A scene with real physics: animals on their own layer meet solid walls and the player.
class AnimalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        bg::GameTime() = bg::Time{};
        bg::SharedRandom().Seed(3);
        bg::LayerTable::Reset();
        for (const char* l : {"PlayerNormal", "Solid", "Animal"})
            bg::LayerTable::Add(l);
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        const std::pair<const char*, const char*> named[] = {
            {"Animal", "Solid"}, {"Animal", "PlayerNormal"}, {"PlayerNormal", "Solid"}};
        std::vector<std::pair<int, int>> pairs;
        for (const auto& [a, b] : named)
            pairs.emplace_back(bg::LayerTable::Find(a), bg::LayerTable::Find(b));
        physics = std::make_unique<bg::PhysicsWorld>(*scene, pairs);
    }
    void TearDown() override { physics.reset(); }

    // The player stands where the test puts it: its component only marks it for the animals to find.
    Object* Player(const Vec3& at) {
        Object* o = scene->CreateObject("Player");
        o->GetTransform().localPosition = at;
        o->Add<ScrPlayer>()->enabled = false;
        return o;
    }
    ScrAnimal* Animal(Kind kind, const Vec3& at, const Vec3& areaSize,
                      const std::function<void(ScrAnimal&)>& configure = {}) {
        Object* o = scene->CreateObject(bg::EnumName(kind));
        o->layer = bg::LayerTable::Find("Animal");
        o->GetTransform().localPosition = at;
        o->SetActive(false);
        o->Add<bg::RigidBody>()->BodyType = bg::RigidBodyType::Dynamic;
        o->Add<bg::CircleCollider>()->Radius = 0.2f;
        auto* a = o->Add<ScrAnimal>();
        a->AnimalTypeIndex = kind;
        a->AreaSize = areaSize;
        if (kind != Kind::Scorpion) o->Add<bg::Animator>()->Controller.set = &AnimalAnimations();
        scene->CreateObject("Body", o);
        if (configure) configure(*a);
        o->SetActive(true);
        return a;
    }
    static std::string Playing(const ScrAnimal& a) {
        const auto* animator = a.Get<bg::Animator>();
        return animator ? animator->CurrentState() : "";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Variable::DeltaTime = 1;
            scene->RunFrame(1.0 / 60.0);
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // Holds the animal where it is, as if it had walked there: game code moving a body teleports it.
    static void Place(ScrAnimal& a, const Vec3& at) { a.GetTransform().SetPosition(at); }

    std::unique_ptr<bg::Scene> scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
};

TEST_F(AnimalTest, StartsAtARandomPointOfItsHalvedAreaAndSetsOffOnItsFirstFrame) {
    Player(Vec3(50, 0, 50));
    ScrAnimal* a = Animal(Kind::Sheep, Vec3(2, 0, -1), Vec3(4, 2, 2));
    scene->RunFrame(0);  // start, then a first frame step that takes no time
    EXPECT_EQ(a->AreaSize, Vec3(2, 1, 1));
    EXPECT_EQ(a->AreaOrigin, Vec3(2, 0, -1));
    for (const Vec3& p : {a->GetTransform().Position(), a->MovePosition}) {
        EXPECT_LE(std::fabs(p.x - 2), 2);
        EXPECT_LE(std::fabs(p.z + 1), 1);
        EXPECT_EQ(p.y, 0);
    }
    EXPECT_NE(a->GetTransform().Position(), Vec3(2, 0, -1));  // moved there at once
    EXPECT_NE(a->GetTransform().Position(), a->MovePosition);   // and picked where to walk next
    EXPECT_EQ(a->StateIndex, State::Move);
    EXPECT_GE(a->StateAlarm, 2.5f);
    EXPECT_LE(a->StateAlarm, 5.0f);
    EXPECT_EQ(Playing(*a), "SheepMove");
}

// The dog's run check, case by case: where the player stands against the dog's area and distance.
TEST_F(AnimalTest, ADogRunsOnlyToAPlayerInsideItsAreaAndFartherThanTheFarDistance) {
    struct Case {
        const char* what;
        Vec3 player;
        bool runs;
    };
    const Case cases[] = {
        {"inside the area, 3 away", Vec3(3, 0, 0), true},
        {"inside the area, 2 away", Vec3(2, 0, 0), false},
        {"outside the area, 6 away", Vec3(6, 0, 0), false},
        {"exactly on the area's bound", Vec3(4, 0, 0), false},
    };
    for (const Case& c : cases) {
        SetUp();
        Object* player = Player(c.player);
        ScrAnimal* dog = Animal(Kind::Dog, Vec3(0), Vec3(8, 0, 8));
        scene->RunFrame(0);
        Place(*dog, Vec3(0));
        player->GetTransform().localPosition = c.player;
        Frames(1);
        EXPECT_EQ(dog->StateIndex == State::Run, c.runs) << c.what;
        if (c.runs) {
            EXPECT_EQ(Playing(*dog), "DogRun") << c.what;
        }
    }
}

TEST_F(AnimalTest, ARunningDogSitsOrIdlesNearThePlayerAndStopsWhenThePlayerLeavesItsArea) {
    Object* player = Player(Vec3(3.5f, 0, 0));
    ScrAnimal* dog = Animal(Kind::Dog, Vec3(0), Vec3(8, 0, 8));
    scene->RunFrame(0);
    Place(*dog, Vec3(-3, 0, 0));
    Frames(1);
    ASSERT_EQ(dog->StateIndex, State::Run);
    // It runs towards the player, up to the run speed, and comes to rest inside the near distance.
    ASSERT_TRUE(FramesUntil([&] { return dog->StateIndex != State::Run; }));
    EXPECT_LT(glm::distance(dog->GetTransform().Position(), player->GetTransform().Position()), 1.6f + 0.1f);
    EXPECT_TRUE(Playing(*dog) == "DogSit" || Playing(*dog) == "DogIdle") << Playing(*dog);

    // Running again after the player moves off inside the area; it gives up the moment the player is out.
    player->GetTransform().localPosition = Vec3(-3.5f, 0, 3.5f);
    Frames(1);
    ASSERT_EQ(dog->StateIndex, State::Run);
    Frames(5);
    ASSERT_EQ(dog->StateIndex, State::Run);
    player->GetTransform().localPosition = Vec3(-4.5f, 0, 3.5f);
    Frames(1);
    EXPECT_EQ(dog->StateIndex, State::Idle);
}

TEST_F(AnimalTest, AChickenFleesAwayFromANearPlayerAndSettlesOnceFarEnough) {
    Object* player = Player(Vec3(20, 0, 0));
    ScrAnimal* hen = Animal(Kind::Chicken, Vec3(0), Vec3(20, 0, 20));
    scene->RunFrame(0);
    Place(*hen, Vec3(0));
    Frames(1);
    player->GetTransform().localPosition = Vec3(-1.0f, 0, 0);  // 1 to the hen's west
    Frames(1);
    ASSERT_EQ(hen->StateIndex, State::Run);
    EXPECT_EQ(Playing(*hen), "ChickenRun");
    EXPECT_NEAR(hen->Angle, 90, 1.0f);  // heading east, away from the player
    float top = 0;
    ASSERT_TRUE(FramesUntil([&] {
        top = std::max(top, hen->Speed);
        return hen->StateIndex != State::Run;
    }));
    EXPECT_FLOAT_EQ(top, 5);
    EXPECT_GT(glm::distance(hen->GetTransform().Position(), player->GetTransform().Position()), 2.4f);
    EXPECT_GT(hen->GetTransform().Position().x, 0.9f);  // fled east
    EXPECT_TRUE(Playing(*hen) == "ChickenFeed" || Playing(*hen) == "ChickenIdle") << Playing(*hen);
}

TEST_F(AnimalTest, AChickenThatFleesOutOfItsAreaTurnsBackToTheCentreWhileStillRunning) {
    Object* player = Player(Vec3(20, 0, 0));
    ScrAnimal* hen = Animal(Kind::Chicken, Vec3(0), Vec3(2, 0, 2));
    scene->RunFrame(0);
    Place(*hen, Vec3(0.5f, 0, 0));
    player->GetTransform().localPosition = Vec3(-0.5f, 0, 0);
    Frames(1);
    ASSERT_EQ(hen->StateIndex, State::Run);
    ASSERT_TRUE(FramesUntil([&] { return hen->GetTransform().Position().x > 1.05f; }, 120));
    // The player follows, so the hen keeps running; outside its box it heads for the box's centre.
    player->GetTransform().localPosition = Vec3(0.5f, 0, 0);
    Frames(1);
    EXPECT_EQ(hen->StateIndex, State::Run);
    EXPECT_NEAR(hen->Angle, Function::TopDownOrintation(hen->GetTransform().Position(), Vec3(0)), 1.0f);
    EXPECT_GT(std::fabs(hen->Angle - 90), 90);  // pointing back west, not on along the flight
}

TEST_F(AnimalTest, AScorpionOnlyRestsAndWalksAndNeverLooksForThePlayer) {
    Player(Vec3(0.5f, 0, 0));
    ScrAnimal* s = Animal(Kind::Scorpion, Vec3(0), Vec3(3, 0, 3));
    ASSERT_NE(s->Get<bg::RigidBody>(), nullptr);
    scene->RunFrame(0);
    EXPECT_FALSE(s->Player);
    EXPECT_FALSE(s->AnimationController);
    bool walked = false, rested = false;
    for (int i = 0; i < 900; ++i) {
        Frames(1);
        ASSERT_NE(s->StateIndex, State::Run);
        walked |= s->StateIndex == State::Move;
        rested |= walked && s->StateIndex == State::Idle;
    }
    EXPECT_TRUE(walked);
    EXPECT_TRUE(rested);
}

TEST_F(AnimalTest, AWalkerThatCannotReachItsDestinationRestsWhenItsPeriodRunsOut) {
    Player(Vec3(50, 0, 50));
    ScrAnimal* sheep = Animal(Kind::Sheep, Vec3(0), Vec3(8, 0, 8));
    // A wall in the way: the sheep presses on it until its 2.5 to 5 seconds are up.
    Object* wall = scene->CreateObject("Wall");
    wall->layer = bg::LayerTable::Find("Solid");
    wall->GetTransform().localPosition = Vec3(0, 0, 1);
    wall->Add<bg::BoxCollider>()->Size = Vec3(6, 1, 0.4f);
    scene->RunFrame(0);
    Place(*sheep, Vec3(0));
    Frames(1);
    ASSERT_EQ(sheep->StateIndex, State::Move);
    sheep->MovePosition = Vec3(0, 0, 3);
    sheep->Rotation.y = sheep->Angle = 0;
    const float alarm = sheep->StateAlarm;
    int frames = 0;
    while (sheep->StateIndex == State::Move && frames < 600) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(sheep->StateIndex, State::Idle);
    EXPECT_NEAR(frames / 60.0f, alarm, 2.0f / 60.0f);
    EXPECT_LT(sheep->GetTransform().Position().z, 1);  // never got past the wall
}

TEST_F(AnimalTest, AnAnimalWalksOnlyWhereItFacesSoItsPathCurvesWhileItTurns) {
    Player(Vec3(50, 0, 50));
    ScrAnimal* dog = Animal(Kind::Dog, Vec3(0), Vec3(20, 0, 20));
    scene->RunFrame(0);
    Place(*dog, Vec3(0));
    Frames(1);
    ASSERT_EQ(dog->StateIndex, State::Move);
    // Facing +z with the destination due east: the dog sets off north and swings round.
    dog->Rotation.y = 0;
    dog->GetTransform().SetEulerAngles(Vec3(0));
    dog->MovePosition = Vec3(6, 0, 0);
    dog->StateAlarm = 100;
    Vec3 last = dog->GetTransform().Position();
    // A physics step sets the velocity along the body's facing and then turns the body to the heading of
    // the last frame step, so a frame moves along the heading of two frame steps before (give or take a
    // frame with no physics step: about one turn of 4.5 degrees).
    float facing[2] = {dog->Rotation.y, dog->Rotation.y};
    float maxZ = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        const Vec3 now = dog->GetTransform().Position();
        if (glm::length(now - last) > 1e-4f) {
            EXPECT_LT(std::fabs(ShortestTurn(Function::TopDownOrintation(last, now), facing[0])), 5) << i;
        }
        maxZ = std::max(maxZ, now.z);
        last = now;
        facing[0] = facing[1];
        facing[1] = dog->Rotation.y;
    }
    EXPECT_GT(maxZ, 0.2f);  // it curved out north before heading east
    EXPECT_GT(last.x, 1.0f);
}

// Content faults the loader reports for an animal, before it ever runs.
TEST_F(AnimalTest, ContentWithoutAStateAKindAsksForOrWithAnInvertedPeriodIsRefused) {
    bg::AnimationLibrary lib;
    std::string error;
    bg::Json clip = {{"length", 1}, {"tracks", bg::Json::array()}};
    ASSERT_TRUE(lib.Load({{"NoSit",
                           {{"clips", {{"c", clip}}},
                            {"states", {{"DogIdle", {{"clip", "c"}}}, {"DogMove", {{"clip", "c"}}},
                                        {"DogRun", {{"clip", "c"}}}}}}}},
                         &error))
        << error;
    ScrAnimal* dog = Animal(Kind::Dog, Vec3(0), Vec3(2, 0, 2));
    dog->Get<bg::Animator>()->Controller.set = lib.FindSet("NoSit");
    EXPECT_EQ(dog->CheckContent(), "animation set \"NoSit\" has no state \"DogSit\"");
    ScrAnimal* sheep = Animal(Kind::Sheep, Vec3(0), Vec3(2, 0, 2));
    EXPECT_EQ(sheep->CheckContent(), "");
    sheep->StateAlarmMax = 1;
    EXPECT_EQ(sheep->CheckContent(), "StateAlarmMax: shorter than StateAlarmMin");
    ScrAnimal* scorpion = Animal(Kind::Scorpion, Vec3(0), Vec3(-1, 0, 2));
    EXPECT_EQ(scorpion->CheckContent(), "AreaSize: the area's size may not be negative");
}

}  // namespace
