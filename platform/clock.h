#pragma once

// Wall-clock time and the culture that turns it into text.
//
// Save data carries dates as the text .NET's DateTime.ToString() gives in the player's culture, so
// formatting and parsing follow .NET's custom format specifiers for the handful of cultures the game
// knows. Everything here is local time with one-second resolution.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bg {

// A signed duration in whole seconds. Components follow .NET's TimeSpan: Days/Hours/Minutes/Seconds
// are the parts of the duration (all carrying its sign, truncated toward zero), Total* the whole
// duration in that unit.
class TimeSpan {
public:
    constexpr TimeSpan() = default;
    static constexpr TimeSpan FromSeconds(int64_t seconds) {
        TimeSpan span;
        span.Value = seconds;
        return span;
    }

    constexpr int64_t WholeSeconds() const { return Value; }
    constexpr int64_t Days() const { return Value / 86400; }
    constexpr int Hours() const { return static_cast<int>(Value / 3600 % 24); }
    constexpr int Minutes() const { return static_cast<int>(Value / 60 % 60); }
    constexpr int Seconds() const { return static_cast<int>(Value % 60); }
    constexpr double TotalDays() const { return static_cast<double>(Value) / 86400.0; }
    constexpr double TotalHours() const { return static_cast<double>(Value) / 3600.0; }
    constexpr double TotalMinutes() const { return static_cast<double>(Value) / 60.0; }
    constexpr double TotalSeconds() const { return static_cast<double>(Value); }

    constexpr auto operator<=>(const TimeSpan&) const = default;
    constexpr TimeSpan operator-() const { return FromSeconds(-Value); }
    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return FromSeconds(a.Value + b.Value); }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return FromSeconds(a.Value - b.Value); }

private:
    int64_t Value = 0;
};

// A local date and time to the second in the proleptic Gregorian calendar, years 1 to 9999 as in .NET.
// Stored as seconds since 0001-01-01 00:00:00 so arithmetic and comparison are exact; the fields are
// derived on demand.
struct DateTime {
    static constexpr int64_t kMaxSeconds = 315537897599;    // 9999-12-31 23:59:59
    static constexpr int64_t kTicksPerSecond = 10'000'000;  // .NET ticks are 100 ns

    // 0001-01-01 00:00:00, .NET's DateTime.MinValue.
    constexpr DateTime() = default;

    // For dates written in code: invalid fields are a programmer fault (asserted); release builds clamp
    // each field into range so the value is still a real date.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // For fields that come from data: nullopt unless every field is in range.
    static std::optional<DateTime> FromFields(int year, int month, int day, int hour, int minute, int second);
    // Seconds since 0001-01-01; nullopt outside [0, kMaxSeconds].
    static std::optional<DateTime> FromSeconds(int64_t secondsSinceEpoch);
    // .NET ticks (the 62-bit value without DateTimeKind bits); the sub-second part is dropped.
    static std::optional<DateTime> FromTicks(int64_t ticks);
    static constexpr DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return *FromSeconds(kMaxSeconds); }

    static bool IsLeapYear(int year);
    // 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(Seconds % 86400 / 3600); }
    int Minute() const { return static_cast<int>(Seconds % 3600 / 60); }
    int Second() const { return static_cast<int>(Seconds % 60); }
    constexpr int64_t SecondsSinceEpoch() const { return Seconds; }
    constexpr int64_t Ticks() const { return Seconds * kTicksPerSecond; }

    // Results outside the representable range saturate at MinValue/MaxValue rather than wrap, since the
    // offsets can come from save data. AddHours rounds to the nearest second (half away from zero);
    // a non-finite argument leaves the value unchanged.
    DateTime AddSeconds(int64_t seconds) const;
    DateTime AddHours(double hours) const;

    constexpr auto operator<=>(const DateTime&) const = default;
    friend DateTime operator+(DateTime t, TimeSpan span) { return t.AddSeconds(span.WholeSeconds()); }
    friend DateTime operator-(DateTime t, TimeSpan span) { return t.AddSeconds(-span.WholeSeconds()); }
    friend constexpr TimeSpan operator-(DateTime a, DateTime b) {
        return TimeSpan::FromSeconds(a.Seconds - b.Seconds);
    }

private:
    int64_t Seconds = 0;
};

// ISO form "2026-12-23 01:27:20", for logs and test failure messages.
std::string ToIsoString(const DateTime& t);
std::ostream& operator<<(std::ostream& out, const DateTime& t);
std::ostream& operator<<(std::ostream& out, const TimeSpan& span);

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() = 0;  // local time
};

// The machine's local time (time() + localtime_r). A leap second reads as :59.
class SystemClock final : public Clock {
public:
    DateTime Now() override;
};

// A clock that only moves when told to; the headless twin for tests and deterministic runs.
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime start = DateTime()) : Current(start) {}
    DateTime Now() override { return Current; }
    void Set(DateTime t) { Current = t; }
    void Advance(TimeSpan span) { Current = Current + span; }

private:
    DateTime Current;
};

// The process-wide clock. SetClock installs a clock the caller keeps alive while installed; null
// restores the system clock. Installing is thread-safe, but tests should not swap clocks while another
// thread reads the time.
Clock& clock();
void SetClock(Clock* clockToUse);

// Installs a clock for one scope and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clockToUse);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* Previous = nullptr;
};

// The slice of .NET's culture data that date-time text needs.
struct Culture {
    std::string Name;  // "en-US", …; empty for the invariant culture, as in .NET
    std::string ShortDatePattern = "MM/dd/yyyy";
    std::string LongTimePattern = "HH:mm:ss";
    std::string AMDesignator = "AM";
    std::string PMDesignator = "PM";

    // Short date, a space, long time: what DateTime.ToString() writes.
    std::string GeneralPattern() const { return ShortDatePattern + " " + LongTimePattern; }

    static const Culture& Invariant();
    // Every culture the game knows, the invariant one first.
    static std::span<const Culture> All();
    // By exact Name ("en-US"); null when unknown.
    static const Culture* Find(std::string_view name);

    // Maps a POSIX locale name ("de_DE.UTF-8", "fr_FR@euro", "ja", "C") to a known culture. The
    // codeset and modifier are ignored; a bare language picks its main country; en_IE, en_AU and en_NZ
    // get en-GB since they also write the day first with a 24-hour clock closer to British usage than to
    // American; C, POSIX, empty and anything else unknown give the invariant culture.
    static const Culture& FromLocale(std::string_view posixLocale);
    // FromLocale of the first non-empty of LC_ALL, LC_TIME, LANG.
    static const Culture& FromEnvironment();
};

// .NET custom format specifiers: d dd M MM y yy yyyy h hh H HH m mm s ss t tt; 'quoted' text and \x
// are literal, as is every other character. Runs longer than a specifier supports act as its longest
// form (names of days and months are not supported).
std::string Format(const DateTime& t, std::string_view pattern, const Culture& culture);
// The general form: "12/23/2026 1:27:20 AM" in en-US.
std::string Format(const DateTime& t, const Culture& culture);

// Accepts text in exactly the given pattern, after trimming surrounding whitespace: one-letter numeric
// fields take one or two digits, longer ones exactly that many; literals match exactly; designators
// match without regard to ASCII case. Every field is range-checked against the calendar. Returns nullopt
// for anything else; never throws.
std::optional<DateTime> Parse(std::string_view text, std::string_view pattern, const Culture& culture);
std::optional<DateTime> Parse(std::string_view text, const Culture& culture);

}  // namespace bg
