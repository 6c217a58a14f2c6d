// Kills the game with SIGKILL at random moments while it saves in a loop, and checks after every kill
// that the save reads back as the last save the game reported or the one it was writing, and that the
// next start leaves no temporary file behind.
//
//     hard_kill --exe build/blastgrid [--kills 100] [--seed 1] [--max-delay-ms 350]
//
// The game runs with --save-every 1: each frame it adds one credit and saves through Game::Save, and
// reports "save-every: saved credit N" on stderr once the file is in place. A kill can land before the
// first save, inside the content load, between saves or in the middle of one.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of the child's stdout, or -1
    int err = -1;  // read end of the child's stderr
};

Child Spawn(const std::vector<std::string>& args, bool captureStdout) {
    int errPipe[2];
    int outPipe[2] = {-1, -1};
    if (pipe2(errPipe, O_CLOEXEC) != 0) return {};
    if (captureStdout && pipe2(outPipe, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (captureStdout)
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(errPipe[1]);
    child.err = errPipe[0];
    if (captureStdout) {
        close(outPipe[1]);
        child.out = outPipe[0];
    }
    return child;
}

// Appends what is readable on fd to *text, waiting at most timeoutMs; false at end of file.
bool ReadSome(int fd, std::string* text, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    text->append(buffer, static_cast<size_t>(n));
    return true;
}

void ReadToEnd(int fd, std::string* text) {
    while (ReadSome(fd, text, 10000)) {
    }
}

// The highest credit the game reported as saved, if any.
std::optional<long> LastReportedSave(const std::string& err) {
    std::optional<long> last;
    const std::string key = "save-every: saved credit ";
    for (size_t at = err.find(key); at != std::string::npos; at = err.find(key, at + 1)) {
        const size_t end = err.find('\n', at);
        if (end == std::string::npos) break;  // a line cut short by the kill says nothing
        last = std::strtol(err.c_str() + at + key.size(), nullptr, 10);
    }
    return last;
}

std::vector<std::string> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    return found;
}

struct Options {
    std::string exe;
    int kills = 100;
    unsigned seed = 1;
    int maxDelayMs = 350;
};

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--exe")
            o->exe = argv[i + 1];
        else if (a == "--kills")
            o->kills = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            o->seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--max-delay-ms")
            o->maxDelayMs = std::atoi(argv[i + 1]);
        else
            return false;
    }
    return !o->exe.empty() && o->kills > 0 && o->maxDelayMs > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, &o)) {
        std::fprintf(stderr, "usage: hard_kill --exe BLASTGRID [--kills N] [--seed S] [--max-delay-ms MS]\n");
        return 2;
    }
    char pattern[] = "/tmp/blastgrid-hard-kill-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("hard_kill: mkdtemp");
        return 2;
    }
    const fs::path data = pattern;
    std::mt19937 random(o.seed);
    std::uniform_int_distribution<int> delay(0, o.maxDelayMs);

    // The credit the file held after the previous kill; none before the first save exists.
    std::optional<long> held;
    int failures = 0, midSave = 0, staleSeen = 0, beforeAnySave = 0;
    long savesReported = 0;
    for (int kill = 1; kill <= o.kills && failures == 0; ++kill) {
        Child game = Spawn({o.exe, "--headless", "--data-dir", data.string(), "--save-every", "1", "--frames",
                            "100000000", "--log-level", "error"},
                           false);
        if (game.pid < 0) {
            std::fprintf(stderr, "hard_kill: cannot start %s\n", o.exe.c_str());
            return 2;
        }
        std::string err;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay(random));
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
            if (!ReadSome(game.err, &err, left)) break;
        }
        ::kill(game.pid, SIGKILL);
        int status = 0;
        waitpid(game.pid, &status, 0);
        ReadToEnd(game.err, &err);
        close(game.err);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "hard_kill: kill %d: the game ended by itself (status %d):\n%s", kill, status,
                         err.c_str());
            ++failures;
            break;
        }

        // What the file may hold: the last save reported, or the one after it, whose rename may have
        // happened before the report could be written.
        const std::optional<long> reported = LastReportedSave(err);
        std::optional<long> lowest = reported ? reported : held;
        if (reported) savesReported += *reported - (held ? *held : *reported);
        if (!lowest) ++beforeAnySave;
        const auto stale = FilesStartingWith(data, ".Save.dat.tmp-");
        if (!stale.empty()) ++midSave;
        staleSeen += static_cast<int>(stale.size());

        Child check = Spawn({o.exe, "--headless", "--data-dir", data.string(), "--frames", "1", "--print-state",
                             "--log-level", "warn"},
                            true);
        std::string out, checkErr;
        ReadToEnd(check.out, &out);
        ReadToEnd(check.err, &checkErr);
        close(check.out);
        close(check.err);
        waitpid(check.pid, &status, 0);
        auto fail = [&](const std::string& what) {
            std::fprintf(stderr, "hard_kill: kill %d: %s\n  game's stderr tail: %s\n  check's stderr: %s\n", kill,
                         what.c_str(), err.substr(err.size() > 300 ? err.size() - 300 : 0).c_str(),
                         checkErr.c_str());
            ++failures;
        };
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fail("the next start failed");
            continue;
        }
        const auto state = nlohmann::json::parse(out, nullptr, false);
        if (!state.is_object() || !state.contains("Credit")) {
            fail("the next start printed no state");
            continue;
        }
        const long credit = state["Credit"].get<long>();
        if (!FilesStartingWith(data, "Save.dat.corrupt-").empty()) fail("the save was set aside as damaged");
        if (!FilesStartingWith(data, ".Save.dat.tmp-").empty()) fail("a temporary file survived the next start");
        // Before the first save a kill leaves no file, and the next start writes fresh values.
        if (lowest && credit != *lowest && credit != *lowest + 1)
            fail("the save holds credit " + std::to_string(credit) + ", expected " + std::to_string(*lowest) +
                 " or " + std::to_string(*lowest + 1));
        held = credit;
    }
    fs::remove_all(data);
    std::printf("hard_kill: %d kills, %d failures; %ld saves reported, %d kills left a temporary file "
                "(%d files, all removed at the next start), %d kills came before any save\n",
                o.kills, failures, savesReported, midSave, staleSeen, beforeAnySave);
    return failures == 0 ? 0 : 1;
}
