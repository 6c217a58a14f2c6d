#pragma once

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/content.h"

#include <filesystem>
#include <string>

namespace app {

// Everything the game loads from its content folder, in the order the pieces name each other: sounds,
// models and sprites, animations, then the templates and the scene that refer to them. Loading makes
// these the current libraries; the object must outlive every scene built from it.
struct GameContent {
    bg::ClipLibrary clips;
    bg::AnimationLibrary animations;
    bg::Content content;

    // False with the one-line fault in *error ("scene.json: World/Player: ...").
    bool Load(const std::filesystem::path& dir, std::string* error);
};

}  // namespace app
