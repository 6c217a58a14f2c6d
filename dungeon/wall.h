#pragma once

#include "core/variable.h"

// A breakable wall: an explosion marks it hit, and on its next frame it leaves its drop and its break
// effect and goes. Training walls grow in first.
class ScrWall : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrWall";
    enum class Type : int32_t { None = 0, World = 1, Training = 2, Credit = 3, PowerUp = 4 };

    bg::TemplateRef Credit;
    bg::TemplateRef PowerUp;
    bg::TemplateRef Door;
    bg::TemplateRef Drop;
    bg::TemplateRef Effect;
    float ScaleSpeed = 0.1f;
    float Scale = 1;
    bool Hit = false;
    Type TypeIndex = Type::None;

    void OnStart() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrWall>& f);
};

BG_ENUM_NAMES(ScrWall::Type, {ScrWall::Type::None, "None"}, {ScrWall::Type::World, "World"},
              {ScrWall::Type::Training, "Training"}, {ScrWall::Type::Credit, "Credit"},
              {ScrWall::Type::PowerUp, "PowerUp"});
