#pragma once

// The global state a hub component test starts from: the vocabulary, a fresh process's values, one
// frame step per frame, the hub's oscillators at rest and the clock of frames at zero.

#include "core/variable.h"
#include "core/vocabulary.h"
#include "platform/time.h"

namespace hubtest {

inline void ResetHubState() {
    RegisterVocabulary();
    Variable::ResetToStartValues();
    Variable::DeltaTime = 1;
    Variable::SineValue.assign(2, bg::Vec3(0));
    bg::GameTime() = bg::Time{};
}

}  // namespace hubtest
