#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace bg {

namespace {
LogLevel gLevel = LogLevel::Info;
}

void SetLogLevel(LogLevel level) { gLevel = level; }
LogLevel GetLogLevel() { return gLevel; }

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
    if (level < gLevel) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", subsystem, buffer);
}

}  // namespace bg
