/*
 * Filters messages against one process-wide threshold and prints those that pass to stderr,
 * formatting in a stack buffer and using the heap only for long ones.
 */
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace bg {

namespace {
LogLevel gLevel = LogLevel::Info;
}

void SetLogLevel(LogLevel level) { gLevel = level; }
LogLevel GetLogLevel() { return gLevel; }

// Matches exact lower-case names and leaves *out alone when none fits; Report has no name here, so
// text cannot select it.
bool ParseLogLevel(const char* text, LogLevel* out) {
    static const struct {
        const char* name;
        LogLevel level;
    } kNames[] = {{"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warn", LogLevel::Warn},
                  {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (const auto& n : kNames) {
        if (std::strcmp(text, n.name) == 0) {
            *out = n.level;
            return true;
        }
    }
    return false;
}

void Log(LogLevel level, const char* subsystem, const char* format, ...) {
    // At Warn (2) an Info message (1) is dropped; at Off (4) only Report (5) still passes.
    if (level < gLevel) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A content error can quote a long path and object chain: never cut a message short.
    std::string longer;
    // The returned length excludes the terminator: 1023 characters fit the buffer, 1024 do not.
    if (length >= static_cast<int>(sizeof buffer)) {
        longer.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(longer.data(), longer.size(), format, again);
        longer.pop_back();
    }
    va_end(again);
    std::fprintf(stderr, "%s: %s\n", subsystem, longer.empty() ? buffer : longer.c_str());
}

}  // namespace bg
