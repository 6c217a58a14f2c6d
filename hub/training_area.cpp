/*
 * Keeps a list of free cells and spawns training walls on them. OnStart fills TrainingGrid and
 * requests the first wall. OnFrame serves a request through PlaceWall or, once Wall is empty, runs
 * Timer down to raise the next one. The list only shrinks between starts, because PlaceWall
 * strikes out the cell under the player.
 */
#include "hub/training_area.h"

#include "core/vocabulary.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"

#include <cmath>

void ScrTrainingArea::Describe(bg::FieldList<ScrTrainingArea>& f) {
    f.Add("WallTraining", &ScrTrainingArea::WallTraining).Required();
    f.Add("Wall", &ScrTrainingArea::Wall);
    f.Add("TrainingArea", &ScrTrainingArea::TrainingArea).Required();
    f.Add("TrainingGrid", &ScrTrainingArea::TrainingGrid);
    f.Add("MoveTutorialController", &ScrTrainingArea::MoveTutorialController);
    f.Add("BombTutorialController", &ScrTrainingArea::BombTutorialController);
    f.Add("SpawnWall", &ScrTrainingArea::SpawnWall);
    f.Add("SpawnWallTimer", &ScrTrainingArea::SpawnWallTimer).Min(0.0f);
    f.Add("Timer", &ScrTrainingArea::Timer);
    f.Add("Player", &ScrTrainingArea::Player);
}

void ScrTrainingArea::OnStart() {
    Player = GetObject().GetScene()->FindWithTag(Tag::Player);
    SpawnWall = true;
    Timer = SpawnWallTimer;
    const bg::Vec3 c = TrainingArea ? TrainingArea->Position() : GetTransform().Position();
    const float cell = Variable::CellSize;
    // TrainingGrid is also a content field, so loaded entries would otherwise add to the 25 built
    // here. With a cell size of 1 and the centre at x 0, x runs from -2 to 2.
    TrainingGrid.clear();
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            TrainingGrid.emplace_back(c.x + cell * static_cast<float>(i), c.y,
                                      c.z + cell * static_cast<float>(j));
    if (MoveTutorialController) MoveTutorialController->Play(AnimState::TutorialMove);
    if (BombTutorialController) BombTutorialController->Play(AnimState::TutorialBomb);
}

void ScrTrainingArea::PlaceWall() {
    const bg::Vec3 c = TrainingArea ? TrainingArea->Position() : GetTransform().Position();
    if (Player) {
        const bg::Vec3 p = Player->GetTransform().Position();
        const float cell = Variable::CellSize;
        // Snaps to the nearest multiple of CellSize: with cells of 2, x 3.2 gives 1.6, rounded to
        // 2, times 2 = 4. Height comes from the yard, so the player's own y plays no part in the
        // match.
        const bg::Vec3 under(std::nearbyint(p.x / cell) * cell, c.y, std::nearbyint(p.z / cell) * cell);
        for (auto it = TrainingGrid.begin(); it != TrainingGrid.end(); ++it) {
            // Within a millimetre rather than bit for bit: the yard's centre plus whole cells and the
            // player's rounded cell can differ in the last bit of a float.
            if (std::abs(it->x - under.x) < 1e-3f && std::abs(it->y - under.y) < 1e-3f &&
                std::abs(it->z - under.z) < 1e-3f) {
                // Erasing invalidates the iterator, so the loop must be left at once.
                TrainingGrid.erase(it);
                break;
            }
        }
    }
    // Only 25 placements with the player on 25 different cells can empty the list; the yard then rests
    // without a wall until the next hub load rather than stacking one onto the player.
    if (TrainingGrid.empty()) {
        // Being static, this is shared by all instances and lasts for the whole run of the
        // program.
        static bool warned = false;
        if (!warned)
            BG_LOG_INFO("training", "every cell of the yard has been stood on; no more walls this visit");
        warned = true;
        return;
    }
    bg::Random& random = bg::SharedRandom();
    // Relies on integer Range leaving out its upper end: the index stays inside the list, and
    // quarter is 0 to 3, for 0, 90, 180 or 270 degrees. The chosen cell stays in the list and may
    // be drawn again.
    const auto index = static_cast<size_t>(random.Range(0, static_cast<int32_t>(TrainingGrid.size())));
    const int quarter = random.Range(0, 4);
    Wall = GetObject().GetScene()->Instantiate(*WallTraining.Get(), TrainingGrid[index],
                                               bg::Vec3(0, static_cast<float>(quarter * 90), 0));
}

void ScrTrainingArea::OnFrame() {
    if (SpawnWall) {
        if (WallTraining) PlaceWall();
        // Cleared even if no wall was placed; Wall is then still empty, so the timer leads to
        // another try.
        SpawnWall = false;
    } else if (!Wall) {
        Timer -= bg::GameTime().deltaTime;
        if (Timer <= 0) {
            SpawnWall = true;
            Timer = SpawnWallTimer;
        }
    }
    if (TrainingArea && !Variable::SineValue.empty())
        TrainingArea->localScale = bg::Vec3(1) + 0.01f * Variable::SineValue[0];
}
