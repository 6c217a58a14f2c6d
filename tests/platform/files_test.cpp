/*
 * Exercises the file helpers on real files: atomic writing, reading, clearing stale temporaries,
 * renaming aside and choosing the data folder. The fixture gives each test its own temporary
 * folder and afterwards restores the environment and deletes the folder. Tests judge a helper by
 * its return value, the bytes on disk, the folder's listing and what it logs to stderr. A stderr
 * capture has to begin just before the call and be collected right after it, since only one can be
 * open at a time.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

namespace bg {
namespace {

namespace fs = std::filesystem;

// Copies the characters alone, without a terminating zero: "new" gives three bytes.
std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Sorted because directory iteration has no fixed order. Dot files are included, so a leftover
// temporary shows up in comparisons.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder per test, and HOME / XDG_DATA_HOME put back afterwards.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six trailing X's and overwrites them in place, so the string must be
        // writable and afterwards holds the real folder name.
        std::string templ = (fs::temp_directory_path() / "bg_files_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        Root = templ;
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            // Copies the text, because later setenv calls may invalidate the pointer from getenv.
            // The nullopt keeps an unset variable apart from an empty one.
            SavedEnv.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : SavedEnv)
            SetEnv(name, value ? value->c_str() : nullptr);
        std::error_code ignored;
        // Tests may leave folders without write permission, which would stop the removal. Root is
        // opened up first, then each entry before the iterator descends into it. The error codes
        // keep cleanup from throwing.
        fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(Root, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(Root, ignored);
    }
    // A null value removes the variable, which differs from setting it to an empty string. The 1
    // lets setenv replace an existing value.
    static void SetEnv(const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    fs::path Root;
    std::vector<std::pair<const char*, std::optional<std::string>>> SavedEnv;
};

TEST_F(FilesTest, AtomicWriteReplacesTheWholeFile) {
    const fs::path save = Root / "Save.dat";
    // Zero bytes, 255, newline and carriage return would expose any text translation or stopping
    // at a zero.
    std::vector<uint8_t> binary = {0, 1, 2, 0, 255, 10, 13};
    ASSERT_TRUE(WriteFileAtomic(save, binary));
    EXPECT_EQ(ReadFile(save), binary);

    // A shorter save must not keep the old one's tail.
    ASSERT_TRUE(WriteFileAtomic(save, std::vector<uint8_t>(5000, 'x')));
    ASSERT_TRUE(WriteFileAtomic(save, Bytes("new")));
    EXPECT_EQ(ReadFile(save), Bytes("new"));

    // Empty content must still produce a file: reading it gives an empty vector, not the nullopt
    // of a missing file.
    ASSERT_TRUE(WriteFileAtomic(save, {}));
    EXPECT_EQ(ReadFile(save), std::vector<uint8_t>());

    EXPECT_EQ(FolderEntries(Root), std::vector<std::string>{"Save.dat"}) << "temporary files left behind";
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileAndReportsOneLine) {
    struct Case {
        const char* Name;
        bool NeedsPermissions;  // root ignores permission bits
        fs::path Target;
        fs::path Untouched;  // must keep its old content
    };
    const fs::path blocker = Root / "blocker";
    const fs::path readOnly = Root / "readonly";
    // Covers a regular file in the place of a parent folder, a parent that does not exist, a
    // folder standing where the file should go, and a folder that refuses new entries. The helper
    // is expected to fail on the missing parent, not create it.
    const Case cases[] = {
        {"folder is a regular file", false, blocker / "sub" / "Save.dat", blocker},
        {"folder is missing", false, Root / "missing" / "Save.dat", blocker},
        {"target is a folder", false, Root / "adir", blocker},
        {"read-only folder", true, readOnly / "Save.dat", readOnly / "Save.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // With root's rights the write would succeed, so the case cannot be tested.
        if (c.NeedsPermissions && geteuid() == 0) continue;
        ASSERT_TRUE(WriteFileAtomic(blocker, Bytes("blocker")));
        fs::create_directories(readOnly);
        fs::create_directories(Root / "adir");
        // The previous round left this folder read-only, so it is opened again before the old save
        // is rewritten.
        fs::permissions(readOnly, fs::perms::owner_all);
        ASSERT_TRUE(WriteFileAtomic(readOnly / "Save.dat", Bytes("old save")));
        // Read and execute stay on, so the old save can still be read and the folder listed.
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        // Safe to dereference, as both possible files were written just above.
        const std::vector<uint8_t> before = *ReadFile(c.Untouched);

        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(WriteFileAtomic(c.Target, Bytes("new save")));
        const std::string log = ::testing::internal::GetCapturedStderr();

        // Only the prefix is pinned, because the reason after it differs from case to case.
        EXPECT_EQ(log.rfind("files: cannot write " + c.Target.string() + ": ", 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(ReadFile(c.Untouched), before);
        // These listings show that no temporary stayed behind and that "missing" was not created.
        EXPECT_EQ(FolderEntries(readOnly), std::vector<std::string>{"Save.dat"});
        EXPECT_EQ(FolderEntries(Root), (std::vector<std::string>{"adir", "blocker", "readonly"}));
    }
}

TEST_F(FilesTest, ReadFileReportsAllButAMissingFile) {
    ::testing::internal::CaptureStderr();
    // A file that is not there is a normal outcome, so it gives nullopt without a log line.
    EXPECT_EQ(ReadFile(Root / "Save.dat"), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    // A folder exists but has no bytes to read, so unlike a missing file it is logged.
    EXPECT_EQ(ReadFile(Root), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("files: cannot read ", 0), 0u);

    // A pipe with no writer would block a plain open for ever.
    const fs::path fifo = Root / "Pipe.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadFile(fifo), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "files: cannot read " + fifo.string() + ": not a regular file\n");
}

TEST_F(FilesTest, StaleTemporariesAreRemovedAndLiveOnesKept) {
    const fs::path save = Root / "Save.dat";
    // No process has this id (above the kernel's limit); the live one is this test's parent.
    const std::string dead = ".Save.dat.tmp-99999999-3", live = ".Save.dat.tmp-" + std::to_string(::getppid()) + "-0";
    // Only the dead one may go: the live one has a running owner, the Other one belongs to a
    // different target, and Save.dat is the save itself.
    for (const std::string& name : {dead, live, std::string(".Other.dat.tmp-99999999-0"), std::string("Save.dat")})
        std::ofstream(Root / name) << "x";
    EXPECT_EQ(RemoveStaleTemporaries(save), 1);
    EXPECT_FALSE(fs::exists(Root / dead));
    EXPECT_TRUE(fs::exists(Root / live));
    EXPECT_TRUE(fs::exists(Root / ".Other.dat.tmp-99999999-0"));
    EXPECT_TRUE(fs::exists(save));
    // Old enough, whoever wrote it.
    fs::last_write_time(Root / live, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Backdated by an hour, the file is removed although its process still runs: age alone is
    // enough.
    EXPECT_EQ(RemoveStaleTemporaries(save), 1);
    EXPECT_FALSE(fs::exists(Root / live));
}

TEST_F(FilesTest, RenameAsideKeepsTheContentUnderANewName) {
    const fs::path save = Root / "Save.dat";
    // Two rounds with the same suffix: the second replaces the first, so Save.dat.bad ends up
    // holding "bad" and not "older bad".
    ASSERT_TRUE(WriteFileAtomic(save, Bytes("older bad")));
    ASSERT_TRUE(RenameAside(save, ".bad"));
    ASSERT_TRUE(WriteFileAtomic(save, Bytes("bad")));
    ASSERT_TRUE(RenameAside(save, ".bad"));
    EXPECT_FALSE(fs::exists(save));
    EXPECT_EQ(ReadFile(Root / "Save.dat.bad"), Bytes("bad"));

    ::testing::internal::CaptureStderr();
    // The save has already been moved, so there is nothing to rename. The call must fail, log it
    // and leave the earlier aside copy alone.
    EXPECT_FALSE(RenameAside(save, ".bad"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("files: cannot rename ", 0), 0u);
    EXPECT_EQ(ReadFile(Root / "Save.dat.bad"), Bytes("bad"));
}

TEST_F(FilesTest, DataFolderPrecedence) {
    struct Case {
        const char* Name;
        std::optional<std::string> Override;  // "@" stands for the test's folder
        const char* Xdg;                      // null: unset
        const char* Home;
        std::string Expected;
    };
    // The override comes first, then an absolute XDG_DATA_HOME, then .local/share under HOME. An
    // override is used as it stands, while the other two get the program's own folder appended.
    const Case cases[] = {
        {"override wins", "@/custom", "@/xdg", "@/home", "@/custom"},
        {"empty override is none", "", "@/xdg", "@/home", "@/xdg/blastgrid"},
        {"absolute XDG_DATA_HOME", std::nullopt, "@/xdg", "@/home", "@/xdg/blastgrid"},
        {"relative XDG_DATA_HOME ignored", std::nullopt, "relative/xdg", "@/home",
         "@/home/.local/share/blastgrid"},
        {"empty XDG_DATA_HOME ignored", std::nullopt, "", "@/home", "@/home/.local/share/blastgrid"},
        {"unset XDG_DATA_HOME", std::nullopt, nullptr, "@/home", "@/home/.local/share/blastgrid"},
        {"nested override", "@/a/b/c", nullptr, "@/home", "@/a/b/c"},
    };
    // Swaps a leading @ for the test's folder, so "@/xdg" becomes Root plus "/xdg". Other strings,
    // such as "relative/xdg" or an empty one, pass through unchanged.
    const auto resolve = [&](std::string s) {
        if (s.rfind("@", 0) == 0) s = Root.string() + s.substr(1);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The temporary string lives until the call returns, and setenv takes its own copy.
        SetEnv("XDG_DATA_HOME", c.Xdg != nullptr ? resolve(c.Xdg).c_str() : nullptr);
        SetEnv("HOME", resolve(c.Home).c_str());
        std::optional<std::string> overrideDir;
        if (c.Override) overrideDir = resolve(*c.Override);

        const fs::path folder = DataFolder(overrideDir);
        EXPECT_EQ(folder, fs::path(resolve(c.Expected)));
        // DataFolder also creates what it returns, including missing parents as in a/b/c.
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST_F(FilesTest, DataFolderThatCannotBeCreatedIsEmpty) {
    ASSERT_TRUE(WriteFileAtomic(Root / "file", Bytes("x")));
    // A regular file blocks both paths, once as the folder itself and once as its parent. An empty
    // path signals the failure.
    for (const fs::path& bad : {Root / "file", Root / "file" / "sub"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(DataFolder(bad.string()), fs::path());
        EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("files: ", 0), 0u) << bad;
    }
}

}  // namespace
}  // namespace bg
