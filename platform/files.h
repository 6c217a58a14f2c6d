#pragma once

// The player's data folder and crash-safe whole-file I/O for what lives in it (the save file).
// Failures are reported on stderr as "files: ..." and returned as empty/false; nothing here throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

// The folder for the player's data, created when missing:
//   overrideDir when given and non-empty (--data-dir), else
//   $XDG_DATA_HOME/blastgrid when XDG_DATA_HOME is an absolute path (relative values are ignored, as the
//   XDG base directory rules ask), else
//   $HOME/.local/share/blastgrid, with the password database standing in for an unset HOME.
// Returns an empty path when the folder cannot be found or created.
std::filesystem::path DataFolder(std::optional<std::string> overrideDir = std::nullopt);

// The whole file; nullopt when it cannot be read. A missing file is not reported, since a first run
// has no save yet; any other failure is.
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path);

// Replaces the file so that after a crash it holds either the old or the new content, never a mix:
// a uniquely named temporary in the same folder is written and synced, renamed over the target, and
// the folder synced. On failure the temporary is removed, the old file is left as it was, one line
// "files: cannot write <path>: <reason>" is logged and false returned.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Removes the temporaries that WriteFileAtomic left beside path when a process died mid-write (their
// writer is gone, or they are older than any write takes); returns how many. Call before the first write.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// Moves a file out of the way (a save that cannot be read, kept for inspection) by appending suffix to
// its name, replacing an older file of that name. False, with a log line, if it cannot be renamed.
bool RenameAside(const std::filesystem::path& path, std::string_view suffix);

}  // namespace bg
