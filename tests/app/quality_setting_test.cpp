/*
 * Feeds ChooseQuality a table of options and settings.txt contents and checks the preset and
 * adaptive flag it leaves behind. A named preset turns adaptation off; auto, an unknown word or no
 * quality line gives no preset and keeps it on.
 */
#include "app/quality_setting.h"

#include "game_run.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(QualitySetting, TheOptionWinsOverTheSettingsLineWhichWinsOverAuto) {
    struct Case {
        std::optional<std::string> option;
        const char* file;  // settings.txt, or null for none
        std::optional<bg::QualityPreset> preset;
        bool adaptive;
    };
    const Case cases[] = {
        {std::nullopt, nullptr, std::nullopt, true},
        {"low", nullptr, bg::QualityPreset::Low, false},
        {std::nullopt, "# mine\nquality = software\n", bg::QualityPreset::Software, false},
        {std::nullopt, "quality=auto\n", std::nullopt, true},
        {"full", "quality = low\n", bg::QualityPreset::Full, false},
        {"auto", "quality = low\n", std::nullopt, true},
        {std::nullopt, "quality = shiny\n", std::nullopt, true},
        {std::nullopt, "volume = 3\n", std::nullopt, true},
    };
    const auto dir = game_run::TestFolder("quality");
    for (const Case& c : cases) {
        // The cases share one folder, so the previous case's file has to go, or a case without a
        // file would read it.
        std::filesystem::remove(dir / "settings.txt");
        if (c.file) std::ofstream(dir / "settings.txt") << c.file;
        // Built anew per case so no earlier choice carries over.
        bg::FrontendOptions view;
        app::ChooseQuality(c.option, dir, &view);
        const std::string what = c.option.value_or("-") + " / " + (c.file ? c.file : "no file");
        EXPECT_EQ(view.preset, c.preset) << what;
        EXPECT_EQ(view.adaptiveQuality, c.adaptive) << what;
    }
}

}  // namespace
