#include "app/register.h"

#include "core/vocabulary.h"
#include "platform/fields.h"

namespace app {

void RegisterGame() {
    RegisterVocabulary();
    bg::RegisterPlatformComponents();
}

}  // namespace app
