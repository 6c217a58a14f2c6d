#pragma once

#include "core/variable.h"
#include "platform/animation.h"

#include <vector>

// The practice ground: one training wall at a time on a 5 x 5 square of cells, a new one growing in a
// short while after the last was blown up, and the two tutorial prompts playing beside it.
class ScrTrainingArea : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrTrainingArea";

    bg::TemplateRef WallTraining;
    bg::ObjectRef Wall;
    bg::TransformRef TrainingArea;
    std::vector<bg::Vec3> TrainingGrid;
    bg::Ref<bg::Animator> MoveTutorialController;
    bg::Ref<bg::Animator> BombTutorialController;
    bool SpawnWall = true;
    float SpawnWallTimer = 2.5f;  // seconds
    float Timer = 0;
    bg::ObjectRef Player;

    void OnStart() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrTrainingArea>& f);

private:
    void PlaceWall();
};
