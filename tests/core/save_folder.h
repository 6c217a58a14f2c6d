/*
 * Gives each test its own empty folder. SetUp points the game's data folder, LC_ALL and the bg
 * clock at test values, and TearDown puts the folder and locale back and clears the clock. The
 * helpers work on raw bytes and file names, so tests can compare files without the game's codec. A
 * derived fixture that overrides SetUp or TearDown has to call these versions too.
 */
#pragma once

// A private data folder, a fixed clock and the en-US culture, for tests that go through Save.dat.

#include "core/game.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// A file that cannot be opened reads as an empty vector, not as an error.
inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps the same test apart in parallel runs.
        dir = Root() / ("bg_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                        "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        previousFolder = Game::DataFolder();
        Game::SetDataFolder(dir);
        // Copied before setenv, which may invalidate the pointer; when unset, TearDown unsets it
        // again.
        if (const char* locale = std::getenv("LC_ALL")) previousLocale = locale;
        setenv("LC_ALL", "en_US.UTF-8", 1);
        bg::SetClock(&clock);
    }

    virtual std::filesystem::path Root() const { return std::filesystem::temp_directory_path(); }

    void TearDown() override {
        // The clock is a member, so the global pointer must go before the fixture does.
        bg::SetClock(nullptr);
        if (previousLocale) {
            setenv("LC_ALL", previousLocale->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
        Game::SetDataFolder(previousFolder);
        std::filesystem::remove_all(dir);
    }

    void WriteSave(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(Game::SavePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::filesystem::path> CorruptFiles() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().filename().string().starts_with("Save.dat.corrupt-"))
                found.push_back(entry.path());
        }
        return found;
    }

    std::filesystem::path dir;
    // 13:05:09 gives an en-US text of 21 characters, "12/23/2026 1:05:09 PM".
    bg::ManualClock clock{bg::DateTime(2026, 12, 23, 13, 5, 9)};

private:
    std::filesystem::path previousFolder;
    std::optional<std::string> previousLocale;
};
