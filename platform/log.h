#pragma once

// Logging goes to stderr, one line per message, prefixed by its subsystem ("save: ...").
// stdout is reserved for what an option asks for (--help, --print-state).

namespace bg {

// Report is for lines an option asked for (--autoplay's tally, --save-every's confirmations): they print
// whatever the level, since scripts read them.
enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4, Report = 5 };

void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
bool ParseLogLevel(const char* text, LogLevel* out);

void Log(LogLevel level, const char* subsystem, const char* format, ...) __attribute__((format(printf, 3, 4)));

#define BG_LOG_DEBUG(sub, ...) ::bg::Log(::bg::LogLevel::Debug, sub, __VA_ARGS__)
#define BG_LOG_INFO(sub, ...) ::bg::Log(::bg::LogLevel::Info, sub, __VA_ARGS__)
#define BG_LOG_WARN(sub, ...) ::bg::Log(::bg::LogLevel::Warn, sub, __VA_ARGS__)
#define BG_LOG_ERROR(sub, ...) ::bg::Log(::bg::LogLevel::Error, sub, __VA_ARGS__)
#define BG_LOG_REPORT(sub, ...) ::bg::Log(::bg::LogLevel::Report, sub, __VA_ARGS__)

}  // namespace bg
