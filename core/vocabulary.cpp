/*
 * Puts each entry of Tag::All into the tag table, in array order.
 */
#include "core/vocabulary.h"

#include "platform/scene.h"

void RegisterVocabulary() {
    for (auto t : Tag::All) bg::TagTable::Intern(t);
}
