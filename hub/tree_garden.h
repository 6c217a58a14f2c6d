#pragma once

#include "core/variable.h"
#include "platform/clock.h"
#include "platform/physics.h"
#include "platform/time_fields.h"

#include <string>

// One plot of the hub's garden: bare until the garden panel sells it a tree, then a tree that grows in
// and bears fruit on the wall clock. A ripe fruit is harvested by a bomb: the tree shakes and showers
// credits, and the next fruit is due a fixed number of hours after the blast.
class ScrTreeGarden : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrTreeGarden";
    enum class State : int32_t {
        Idle = 0,
        Buy = 1,
        TreeGrow = 2,
        TreeIdle = 3,
        FruitIdle = 4,
        FruitHarvest = 5,
        HarvestNotification = 6,
        Harvestinitialise = 7
    };

    bg::ObjectRef DirtPile;
    bg::ObjectRef Tree;
    bg::ObjectRef Fruit;
    bg::TransformRef Spawner;
    bg::TemplateRef Credit;
    double FruitRipedTime = 6;  // hours
    bg::DateTime HarvestTime;
    float FruitCount = 8;
    float FruitsHarvested = 0;
    float PlantSpeed = 0.02f;
    float HarvestSpeed = 0.02f;
    bg::Vec3 ShakeAmount{6, 6, 6};
    bg::Vec3 Rotation{0, 0, 0};
    float Timer = 0;
    int32_t Frame = 0;
    int Index = 0;
    State StateIndex = State::Idle;

    void OnStart() override;
    void OnFrame() override;

    // "5h 3m 7s": the parts of the span, hours within the day, each cut rather than rounded.
    static std::string TimeLeftText(bg::TimeSpan span);

    static void Describe(bg::FieldList<ScrTreeGarden>& f);

private:
    bool Planted() const;
    void Planting();
    void ShowBareOrTree(bool planted);
    void SetTreeAngles(const bg::Vec3& euler);
};

BG_ENUM_NAMES(ScrTreeGarden::State, {ScrTreeGarden::State::Idle, "Idle"}, {ScrTreeGarden::State::Buy, "Buy"},
              {ScrTreeGarden::State::TreeGrow, "TreeGrow"}, {ScrTreeGarden::State::TreeIdle, "TreeIdle"},
              {ScrTreeGarden::State::FruitIdle, "FruitIdle"},
              {ScrTreeGarden::State::FruitHarvest, "FruitHarvest"},
              {ScrTreeGarden::State::HarvestNotification, "HarvestNotification"},
              {ScrTreeGarden::State::Harvestinitialise, "Harvestinitialise"});
