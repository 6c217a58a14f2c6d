/*
 * Runs whole scene frames over a training area and checks where and when it places walls, how it
 * prunes its grid under the player, and how the yard's scale follows the shared pulse. SetUp
 * builds a scene with a player, a yard and a stored wall template, and seeds the shared random
 * source so that a run repeats. Some tests call SetUp and TearDown again in their own bodies, so
 * that each case starts from a full grid.
 */
#include "hub/training_area.h"

#include "core/vocabulary.h"
#include "dungeon/wall.h"
#include "platform/random.h"
#include "platform/time.h"

#include "hub_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using bg::Vec3;

// The yard centred on a grid point, a player, and a stored training wall; prompts with no animation set.
class TrainingAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        hubtest::ResetHubState();
        bg::SharedRandom().Seed(3);
        scenePtr = std::make_unique<bg::Scene>();
        scenePtr->MakeCurrent();
        wallTemplate = bg::Scene::CreateStored("WallTraining");
        wallTemplate->Add<ScrWall>()->TypeIndex = ScrWall::Type::Training;
        player = scene().CreateObject("Player");
        player->SetTag(Tag::Player);
        player->GetTransform().localPosition = Vec3(0, 0, -8);  // away from the yard
        bg::Object* root = scene().CreateObject("TrainingArea");
        yard = scene().CreateObject("Yard", root);
        yard->GetTransform().localPosition = Vec3(5.6f, 0, -4.0f);
        area = root->Add<ScrTrainingArea>();
        area->WallTraining = bg::TemplateRef{wallTemplate};
        area->TrainingArea = yard;
    }
    void TearDown() override {
        // The scene goes first, while the template its area refers to still exists. Nulling the
        // pointer below lets the framework call this again after a test body already has.
        scenePtr.reset();
        if (wallTemplate) bg::Scene::DestroyStored(wallTemplate);
        wallTemplate = nullptr;
    }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            scene().RunFrame(dt);
    }
    // The stored template is not counted, so 1 means exactly one placed wall.
    int Walls() const {
        std::vector<ScrWall*> walls;
        scene().FindComponents(walls);
        return static_cast<int>(walls.size());
    }

    std::unique_ptr<bg::Scene> scenePtr;
    bg::Scene& scene() { return *scenePtr; }
    const bg::Scene& scene() const { return *scenePtr; }
    bg::Object* wallTemplate = nullptr;
    bg::Object* player = nullptr;
    bg::Object* yard = nullptr;
    ScrTrainingArea* area = nullptr;
};

TEST_F(TrainingAreaTest, TheFirstWallStandsInTheFirstFrameOnACellOfTheSquare) {
    Frames(1);
    ASSERT_EQ(area->TrainingGrid.size(), 25u);
    // Five by five cells, 0.8 apart, centred on the yard: the first lies two cells back on both
    // axes, at (4.0, 0, -5.6), and the next differs only in z.
    EXPECT_EQ(area->TrainingGrid.front(), Vec3(5.6f - 1.6f, 0, -4.0f - 1.6f));
    EXPECT_EQ(area->TrainingGrid[1], Vec3(5.6f - 1.6f, 0, -4.0f - 0.8f)) << "j runs in the inner loop";
    ASSERT_TRUE(area->Wall);
    EXPECT_EQ(Walls(), 1);
    const Vec3 at = area->Wall->GetTransform().Position();
    EXPECT_NE(std::find(area->TrainingGrid.begin(), area->TrainingGrid.end(), at), area->TrainingGrid.end());
    const float heading = area->Wall->GetTransform().localEulerAngles.y;
    EXPECT_EQ(std::fmod(heading, 90.0f), 0);
    EXPECT_EQ(area->Wall->Parent(), nullptr) << "placed at the top level";
    Frames(30);
    EXPECT_EQ(Walls(), 1) << "one wall at a time";
}

// 2.5 seconds of frame time after the wall goes, at whatever frame rate.
TEST_F(TrainingAreaTest, TheNextWallComesTwoAndAHalfSecondsAfterTheLastOneWent) {
    for (double fps : {30.0, 60.0}) {
        SCOPED_TRACE(fps);
        SetUp();
        Frames(1, 1 / fps);
        ASSERT_TRUE(area->Wall);
        scene().Destroy(area->Wall.Get());  // gone at the end of the next frame, as a blast's wall goes
        Frames(1, 1 / fps);
        ASSERT_FALSE(area->Wall);
        // The wait is about 151 frames at 60 frames a second and 76 at 30; the limit of 1000 ends
        // the loop if no wall comes.
        int frames = 0;
        while (!area->Wall && frames < 1000) {
            Frames(1, 1 / fps);
            ++frames;
        }
        // Counting starts in the first frame that finds the wall gone; the frame after the timer runs out
        // places the next one.
        EXPECT_NEAR(frames / fps, 2.5 + 1 / fps, 1.5 / fps);
        TearDown();
    }
}

TEST_F(TrainingAreaTest, TheCellUnderThePlayerIsTakenOutBeforeEachWallAndNeverComesBack) {
    struct Case {
        const char* where;
        Vec3 player;
        size_t left;
    };
    // The centre case stands 0.02 and 0.03 off the grid point, so a cell must be matched by
    // nearness, not equality. The corner is the last cell, 5.6 + 1.6 and -4.0 + 1.6.
    const Case cases[] = {{"outside the square", Vec3(0, 0, -8), 25},
                          {"on the centre cell", Vec3(5.62f, 0, -3.97f), 24},
                          {"on a corner cell", Vec3(7.2f, 0, -2.4f), 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SetUp();
        player->GetTransform().localPosition = c.player;
        Frames(1);
        EXPECT_EQ(area->TrainingGrid.size(), c.left);
        const Vec3 wall = area->Wall->GetTransform().Position();
        // 0.4 is half the cell spacing, so the wall cannot share the player's cell.
        EXPECT_GT(std::hypot(wall.x - c.player.x, wall.z - c.player.z), 0.4f) << "never on the player";
        TearDown();
    }
    SetUp();
    player->GetTransform().localPosition = Vec3(5.6f, 0, -4.0f);
    // The first placement takes the grid from 25 cells to 24; the next two find the player's cell
    // already gone.
    for (int placement = 1; placement <= 3; ++placement) {
        Frames(1);
        scene().Destroy(area->Wall.Get());
        area->SpawnWall = true;  // as the timer would, without waiting
        // Standing on the same cell again takes nothing more out.
        EXPECT_EQ(area->TrainingGrid.size(), 24u);
    }
}

TEST_F(TrainingAreaTest, TheYardBreathesWithTheTriggerPulse) {
    Frames(1);
    // The scale is 1 + 0.01 times the pulse, so -1 gives 0.99 and 1 gives 1.01. The pulse is
    // written by hand before each frame.
    Variable::SineValue[0] = Vec3(-1);
    Frames(1);
    EXPECT_FLOAT_EQ(yard->GetTransform().localScale.x, 0.99f);
    Variable::SineValue[0] = Vec3(1);
    Frames(1);
    EXPECT_FLOAT_EQ(yard->GetTransform().localScale.z, 1.01f);
}

}  // namespace
