#include "platform/files.h"

#include "platform/files_flush.h"
#include "platform/log.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace bg {

namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

// Writes everything, riding out short writes and signals.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

fs::path DataFolder(std::optional<std::string> overrideDir) {
    fs::path folder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (overrideDir && !overrideDir->empty()) {
        folder = *overrideDir;
    } else if (xdg != nullptr && fs::path(xdg).is_absolute()) {
        folder = fs::path(xdg) / "blastgrid";
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) {
            BG_LOG_ERROR("files", "cannot find a data folder: HOME is not set and there is no home folder");
            return {};
        }
        folder = fs::path(home) / ".local" / "share" / "blastgrid";
    }

    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        BG_LOG_ERROR("files", "cannot create data folder %s: %s", folder.c_str(), error.message().c_str());
        return {};
    }
    if (!fs::is_directory(folder, error)) {
        BG_LOG_ERROR("files", "cannot use data folder %s: it is not a folder", folder.c_str());
        return {};
    }
    return folder;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path) {
    // Non-blocking, so a pipe put where the file should be cannot hold the open up; the check below
    // turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) BG_LOG_WARN("files", "cannot read %s: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    // Only regular files: reading a folder fails late and a pipe could block forever.
    struct stat info {};
    const int reason = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (reason != 0 || !S_ISREG(info.st_mode)) {
        BG_LOG_WARN("files", "cannot read %s: %s", path.c_str(),
                    reason != 0 ? std::strerror(reason) : "not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    // The size is only a hint: read to the end in case the file grows or shrinks meanwhile.
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            BG_LOG_WARN("files", "cannot read %s: %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

bool WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string name = path.filename().string();

    fs::path temp;
    int fd = -1;
    bool renamed = false;
    const auto fail = [&]() {
        const int reason = errno;
        if (fd >= 0) ::close(fd);
        if (!temp.empty() && !renamed) ::unlink(temp.c_str());
        BG_LOG_ERROR("files", "cannot write %s: %s", path.c_str(), std::strerror(reason));
        return false;
    };

    if (name.empty() || name == "." || name == "..") {
        errno = EISDIR;
        return fail();
    }

    // The name is unique per process and call; O_EXCL settles races with other processes. Creating it
    // with 0666 lets the umask pick the mode, as for any other file the player owns.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / ("." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            temp.clear();
            return fail();
        }
    }
    if (fd < 0) {
        temp.clear();
        return fail();
    }

    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) return fail();
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail();
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail();
    renamed = true;

    // Makes the rename itself durable. The new content is already in place, so a failure here is only
    // reported: some file systems cannot sync a folder at all.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        if (::fsync(folderFd) != 0 && errno != EINVAL && errno != ENOTSUP) {
            BG_LOG_WARN("files", "cannot sync folder %s: %s", folder.c_str(), std::strerror(errno));
        }
        ::close(folderFd);
    }
    FlushDataFolder();
    return true;
}

int RemoveStaleTemporaries(const fs::path& path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    std::error_code error;
    int removed = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // ".<name>.tmp-<pid>-<n>": a temporary is stale once the process that wrote it is gone (or,
        // where process ids do not tell, once it is older than any write can take).
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        const bool writerGone = pid <= 0 || pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        struct stat info {};
        const bool old = ::lstat(it->path().c_str(), &info) == 0 && info.st_mtime + 600 < ::time(nullptr);
        if (!writerGone && !old) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool RenameAside(const fs::path& path, std::string_view suffix) {
    fs::path aside = path;
    aside += std::string(suffix);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        BG_LOG_ERROR("files", "cannot rename %s to %s: %s", path.c_str(), aside.c_str(),
                     std::strerror(errno));
        return false;
    }
    FlushDataFolder();
    return true;
}

}  // namespace bg
