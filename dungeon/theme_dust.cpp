#include "dungeon/theme_dust.h"

#include "dungeon/dungeon.h"
#include "platform/particles.h"

void ScrThemeDust::Describe(bg::FieldList<ScrThemeDust>& f) {
    f.Add("StartColors", &ScrThemeDust::StartColors).Count(ScrDungeon::kThemeCount);
    f.Add("EndColors", &ScrThemeDust::EndColors).Count(ScrDungeon::kThemeCount);
}

void ScrThemeDust::OnStart() {
    auto* emitter = Get<bg::ParticleEmitter>();
    const size_t theme = static_cast<size_t>(ScrDungeon::ThemeIndex());
    if (!emitter || theme >= StartColors.size() || theme >= EndColors.size()) return;
    // A particle's colour is worked out from these at each draw, so motes already in the air change too.
    emitter->startColor = StartColors[theme];
    emitter->endColor = EndColors[theme];
}
