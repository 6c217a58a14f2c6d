#include "app/game_content.h"

#include "flow/game_controller.h"
#include "platform/audio_source.h"
#include "platform/render.h"

#include <algorithm>

namespace app {

namespace {
// The three places of the scene: exactly one of them starts active.
bool CheckRoots(const bg::Content& content, std::string* error) {
    int active = 0;
    for (const char* name : {"World", "Dungeon", "RaceTrack"}) {
        const bg::Object* found = nullptr;
        for (const bg::Object* r : content.SceneRoots())
            if (r->name == name) found = r;
        if (!found) {
            *error = std::string("scene.json: the root \"") + name + "\" is missing";
            return false;
        }
        if (found->ActiveSelf()) ++active;
    }
    // Without an active controller at the top the game would run but never load the save nor write it.
    const bool controlled = std::any_of(content.SceneRoots().begin(), content.SceneRoots().end(), [](const bg::Object* r) {
        return r->ActiveSelf() && r->Get<ScrGameController>() != nullptr;
    });
    if (!controlled) {
        *error = "scene.json: no active root carries the ScrGameController";
        return false;
    }
    if (active != 1) {
        *error = "scene.json: exactly one of World, Dungeon and RaceTrack must be active, " + std::to_string(active) +
                 " are";
        return false;
    }
    return true;
}
}  // namespace

bool GameContent::Load(const std::filesystem::path& dir, std::string* error) {
    if (!clips.LoadFolder(dir / "sounds", error)) return false;
    // The effects are made while the rest loads; a source asked to play one not made yet starts once it is.
    clips.StartSynthesis();
    bg::SetCurrentClipLibrary(&clips);
    if (!bg::LoadRenderContent(dir.string(), error)) return false;
    if (!animations.LoadFolder(dir / "animations", error)) return false;
    bg::SetCurrentAnimationLibrary(&animations);
    return content.Load(dir, error) && CheckRoots(content, error);
}

}  // namespace app
