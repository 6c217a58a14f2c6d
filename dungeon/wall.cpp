/*
 * Settles the wall's drop once at start from its type, then waits for Hit; the next OnFrame
 * replaces the wall with its drop and effect. Until then OnFrame grows a wall whose Scale is below
 * 1.
 */
#include "dungeon/wall.h"

#include <algorithm>

void ScrWall::Describe(bg::FieldList<ScrWall>& f) {
    f.Add("Credit", &ScrWall::Credit);
    f.Add("PowerUp", &ScrWall::PowerUp);
    f.Add("Door", &ScrWall::Door);
    f.Add("Drop", &ScrWall::Drop);
    f.Add("Effect", &ScrWall::Effect);
    f.Add("ScaleSpeed", &ScrWall::ScaleSpeed);
    f.Add("Scale", &ScrWall::Scale);
    f.Add("Hit", &ScrWall::Hit);
    f.Add("TypeIndex", &ScrWall::TypeIndex);
}

void ScrWall::OnStart() {
    switch (TypeIndex) {
        case Type::PowerUp:
            Drop = PowerUp;
            break;
        case Type::Credit:
            Drop = Credit;
            break;
        case Type::Training:
            // Only this type is set to 0 here; the others keep the Scale they were given, 1 by
            // default, which skips the growth.
            Scale = 0;
            GetTransform().localScale = bg::Vec3(0);
            break;
        case Type::None:
        case Type::World:
            break;
    }
}

void ScrWall::OnFrame() {
    bg::Scene& scene = *GetObject().GetScene();
    if (Hit) {
        const bg::Vec3 position = GetTransform().Position();
        // The drop goes under the wall's own parent, so it outlives the wall.
        if (Drop) scene.Instantiate(*Drop.Get(), position, bg::Vec3(0), GetObject().Parent());
        if (Effect) scene.Instantiate(*Effect.Get(), position, bg::Vec3(0));
        scene.Destroy(&GetObject());
        return;
    }
    if (Scale < 1) {
        Scale = std::clamp(Scale + ScaleSpeed * Variable::DeltaTime, 0.0f, 1.0f);
        GetTransform().localScale = bg::Vec3(Scale);
    }
}
