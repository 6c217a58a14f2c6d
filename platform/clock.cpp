/*
 * Stores a date as one count of seconds from 0001-01-01 and derives calendar fields from it, so
 * constructors, factories and parsing all end in the same day-number conversion. Now() reads
 * whichever clock is installed through one atomic pointer, with the system clock standing in when
 * that pointer is null. Text goes both ways through a single tokenizer: Format and Parse each walk
 * the pattern with PatternReader, which keeps their reading of quotes, escapes and field runs
 * identical. Culture values live in one static table, and the lookups hand out references or
 * pointers into it.
 */
#include "platform/clock.h"

#include "platform/log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>

namespace bg {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 0001-01-01 to 1970-01-01, to rebase the civil-date algorithms below onto .NET's epoch.
constexpr int64_t kDaysTo1970 = 719162;

// Howard Hinnant's days_from_civil / civil_from_days, valid for every proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April
    // gives 155 / 5 = 31 and May 308 / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kDaysTo1970;
}

struct Civil {
    int Year = 1;
    int Month = 1;
    int Day = 1;
};

// The inverse of DaysFromCivil, so both must keep the same offsets and the same March-based year.
// Day 0 gives z = 306, then year 0, March-based month 10 and day 1, which is turned back into
// 0001-01-01.
Civil CivilFromDays(int64_t daysSinceEpoch) {
    const int64_t z = daysSinceEpoch - kDaysTo1970 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take the leap days out before dividing by 365. On the last day of an era,
    // 146096, the sum is 146096 - 100 + 4 - 1 = 145999 and the result 399; a plain division would
    // give 400 and spill into the next era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    Civil c;
    c.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so they get that year back here.
    c.Year = static_cast<int>(yoe + era * 400 + (c.Month <= 2));
    return c;
}

bool FieldsValid(int year, int month, int day, int hour, int minute, int second) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DateTime::DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
           minute <= 59 && second >= 0 && second <= 59;
}

int64_t SecondsFromFields(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

}  // namespace

// The day is clamped last because its upper bound depends on the year and month already being in
// range. With asserts compiled out, 2023-02-31 becomes 2023-02-28.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
    assert(FieldsValid(year, month, day, hour, minute, second) && "DateTime fields out of range");
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, DaysInMonth(year, month));
    Seconds = SecondsFromFields(year, month, day, std::clamp(hour, 0, 23), std::clamp(minute, 0, 59),
                                std::clamp(second, 0, 59));
}

std::optional<DateTime> DateTime::FromFields(int year, int month, int day, int hour, int minute, int second) {
    if (!FieldsValid(year, month, day, hour, minute, second)) return std::nullopt;
    DateTime t;
    t.Seconds = SecondsFromFields(year, month, day, hour, minute, second);
    return t;
}

std::optional<DateTime> DateTime::FromSeconds(int64_t secondsSinceEpoch) {
    if (secondsSinceEpoch < 0 || secondsSinceEpoch > kMaxSeconds) return std::nullopt;
    DateTime t;
    t.Seconds = secondsSinceEpoch;
    return t;
}

std::optional<DateTime> DateTime::FromTicks(int64_t ticks) {
    // Has to come before the division, which truncates toward zero: -1 tick would become 0 seconds
    // and pass as the epoch.
    if (ticks < 0) return std::nullopt;
    return FromSeconds(ticks / kTicksPerSecond);
}

bool DateTime::IsLeapYear(int year) {
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the array index below. The 0 also makes FieldsValid reject any day, since a day has
    // to be at least 1.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DateTime::Year() const {
    return CivilFromDays(Seconds / kSecondsPerDay).Year;
}
int DateTime::Month() const {
    return CivilFromDays(Seconds / kSecondsPerDay).Month;
}
int DateTime::Day() const {
    return CivilFromDays(Seconds / kSecondsPerDay).Day;
}

// Relies on Seconds staying within 0..kMaxSeconds, which makes both bounds computable without
// overflow. At Seconds = 10, adding -11 is below -10 and gives 0, while adding -10 takes the last
// branch and also lands on 0.
DateTime DateTime::AddSeconds(int64_t seconds) const {
    DateTime t;
    // Both operands are bounded on one side, so clamp before adding to stay clear of int64 overflow.
    if (seconds > kMaxSeconds - Seconds) {
        t.Seconds = kMaxSeconds;
    } else if (seconds < -Seconds) {
        t.Seconds = 0;
    } else {
        t.Seconds = Seconds + seconds;
    }
    return t;
}

DateTime DateTime::AddHours(double hours) const {
    // NaN has to be caught before rounding, as it would fail both range comparisons and reach the
    // integer conversion.
    if (!std::isfinite(hours)) return *this;
    const double seconds = std::round(hours * 3600.0);
    // Anything beyond the whole range saturates; the bound keeps the conversion to int64 defined.
    const double limit = static_cast<double>(kMaxSeconds) + 1.0;
    // One second past the range is enough to saturate from any starting point. A finite hour count
    // whose product overflows to infinity ends up in one of these two branches as well.
    if (seconds >= limit) return AddSeconds(kMaxSeconds + 1);
    if (seconds <= -limit) return AddSeconds(-kMaxSeconds - 1);
    return AddSeconds(static_cast<int64_t>(seconds));
}

std::string ToIsoString(const DateTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.Year(), t.Month(), t.Day(),
                  t.Hour(), t.Minute(), t.Second());
    return buffer;
}

std::ostream& operator<<(std::ostream& out, const DateTime& t) {
    return out << ToIsoString(t);
}

std::ostream& operator<<(std::ostream& out, const TimeSpan& span) {
    return out << span.WholeSeconds() << " s";
}

DateTime SystemClock::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so concurrent calls share no result buffer.
    // Either failure yields the epoch with a warning, and callers get no other sign of it.
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
        BG_LOG_WARN("clock", "cannot read the local time, using 0001-01-01");
        return DateTime();
    }
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. The clamps keep a far-off
    // year or a leap second of 60 from tripping the constructor's assert.
    const int year = std::clamp(local.tm_year + 1900, 1, 9999);
    return DateTime(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    std::min(local.tm_sec, 59));
}

namespace {

// Null means that no clock is installed and clock() falls back to the system clock. The pointer
// does not own what it points to.
std::atomic<Clock*> gInstalledClock{nullptr};

}  // namespace

Clock& clock() {
    static SystemClock systemClock;
    // Acquire pairs with the release in SetClock, so a thread that sees the new pointer also sees
    // the clock object as it was set up before being installed.
    Clock* installed = gInstalledClock.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : systemClock;
}

void SetClock(Clock* clockToUse) {
    gInstalledClock.store(clockToUse, std::memory_order_release);
}

ScopedClock::ScopedClock(Clock& clockToUse) : Previous(gInstalledClock.exchange(&clockToUse)) {}

// Puts back whatever was installed at construction, so nested scopes have to end in reverse order;
// otherwise an outer clock that is already gone could be reinstalled.
ScopedClock::~ScopedClock() {
    gInstalledClock.store(Previous);
}

namespace {

Culture MakeCulture(const char* name, const char* shortDate, const char* longTime, const char* am,
                    const char* pm) {
    Culture c;
    c.Name = name;
    c.ShortDatePattern = shortDate;
    c.LongTimePattern = longTime;
    c.AMDesignator = am;
    c.PMDesignator = pm;
    return c;
}

// Designators of cultures whose patterns never show them are .NET's ICU values, kept for custom
// patterns with "tt".
const std::array<Culture, 6>& CultureTable() {
    // Built on first use and never changed, which keeps the references and pointers handed out
    // valid. The invariant culture has to stay first, because Invariant() returns element 0.
    static const std::array<Culture, 6> table = {
        MakeCulture("", "MM/dd/yyyy", "HH:mm:ss", "AM", "PM"),
        MakeCulture("en-US", "M/d/yyyy", "h:mm:ss tt", "AM", "PM"),
        MakeCulture("en-GB", "dd/MM/yyyy", "HH:mm:ss", "am", "pm"),
        MakeCulture("de-DE", "dd.MM.yyyy", "HH:mm:ss", "AM", "PM"),
        MakeCulture("fr-FR", "dd/MM/yyyy", "HH:mm:ss", "AM", "PM"),
        MakeCulture("ja-JP", "yyyy/MM/dd", "H:mm:ss", "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C"),
    };
    return table;
}

// Changes ASCII letters alone, whatever the C locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

const Culture& Culture::Invariant() {
    return CultureTable()[0];
}

std::span<const Culture> Culture::All() {
    return CultureTable();
}

const Culture* Culture::Find(std::string_view name) {
    for (const Culture& c : CultureTable()) {
        if (c.Name == name) return &c;
    }
    return nullptr;
}

const Culture& Culture::FromLocale(std::string_view posixLocale) {
    // language[_territory][.codeset][@modifier]; '-' is accepted as well for names written BCP-47 style.
    std::string_view rest = posixLocale.substr(0, posixLocale.find('@'));
    rest = rest.substr(0, rest.find('.'));
    const size_t split = rest.find_first_of("_-");
    std::string language(rest.substr(0, split));
    // Without the npos check, split + 1 would wrap to 0 and a bare "ja" would get itself as its
    // territory, "JA", and match no row.
    std::string territory(split == std::string_view::npos ? std::string_view() : rest.substr(split + 1));
    std::transform(language.begin(), language.end(), language.begin(), AsciiLower);
    std::transform(territory.begin(), territory.end(), territory.begin(), AsciiUpper);

    struct Mapping {
        const char* Language;
        const char* Territory;  // empty: the bare language
        const char* Culture;
    };
    static constexpr std::array<Mapping, 12> kMappings = {{
        {"en", "", "en-US"},
        {"en", "US", "en-US"},
        {"en", "GB", "en-GB"},
        {"en", "IE", "en-GB"},
        {"en", "AU", "en-GB"},
        {"en", "NZ", "en-GB"},
        {"de", "", "de-DE"},
        {"de", "DE", "de-DE"},
        {"fr", "", "fr-FR"},
        {"fr", "FR", "fr-FR"},
        {"ja", "", "ja-JP"},
        {"ja", "JP", "ja-JP"},
    }};
    // Language and territory must both match, so "de_AT" does not fall back to the bare "de" row
    // but ends at the invariant culture. Each culture named in the rows has to exist in
    // CultureTable, since the result of Find is dereferenced unchecked.
    for (const Mapping& m : kMappings) {
        if (language == m.Language && territory == m.Territory) return *Find(m.Culture);
    }
    return Invariant();
}

const Culture& Culture::FromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with a value decides, even if its locale is unknown: LC_ALL=C gives
        // the invariant culture although LANG may say de_DE.
        if (value != nullptr && value[0] != '\0') return FromLocale(value);
    }
    return Invariant();
}

namespace {

// Splits a .NET custom pattern into field runs and literal text.
struct PatternToken {
    char Letter = 0;  // 0 for literal text
    int Count = 0;
    std::string_view Literal;
};

class PatternReader {
public:
    explicit PatternReader(std::string_view pattern) : Pattern(pattern) {}

    // Returns one token per call and false at the end. "dd/MM" comes out as d with count 2, the
    // literal "/", then M with count 2; equal neighbouring letters always merge into one run.
    bool Next(PatternToken& token) {
        if (Position >= Pattern.size()) return false;
        token = PatternToken();
        const char c = Pattern[Position];
        if (std::string_view("dMyhHmst").find(c) != std::string_view::npos) {
            size_t end = Position;
            while (end < Pattern.size() && Pattern[end] == c)
                ++end;
            token.Letter = c;
            token.Count = static_cast<int>(end - Position);
            Position = end;
        } else if (c == '\'' || c == '"') {
            const size_t close = Pattern.find(c, Position + 1);
            // An unclosed quote takes the rest of the pattern as literal text, and the min below
            // keeps Position from passing the end.
            const size_t end = close == std::string_view::npos ? Pattern.size() : close;
            token.Literal = Pattern.substr(Position + 1, end - Position - 1);
            Position = std::min(end + 1, Pattern.size());
        } else if (c == '\\' && Position + 1 < Pattern.size()) {
            token.Literal = Pattern.substr(Position + 1, 1);
            Position += 2;
        } else {
            token.Literal = Pattern.substr(Position, 1);
            Position += 1;
        }
        return true;
    }

private:
    std::string_view Pattern;
    size_t Position = 0;
};

// Pads with zeros but does not cut: 7 with two digits gives "07", and 12 with one digit stays
// "12".
void AppendNumber(std::string& out, int value, int minDigits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", minDigits, value);
    out += buffer;
}

// The first UTF-8 character of a designator, for the one-letter "t".
std::string_view FirstCharacter(std::string_view s) {
    if (s.empty()) return s;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut never falls inside one.
    size_t end = 1;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        ++end;
    return s.substr(0, end);
}

}  // namespace

std::string Format(const DateTime& t, std::string_view pattern, const Culture& culture) {
    const int year = t.Year();
    const int month = t.Month();
    const int day = t.Day();
    const int hour = t.Hour();
    std::string out;
    PatternReader reader(pattern);
    PatternToken token;
    while (reader.Next(token)) {
        const int width = std::min(token.Count, 2);
        switch (token.Letter) {
            case 0:
                out += token.Literal;
                break;
            case 'd':
                AppendNumber(out, day, width);
                break;
            case 'M':
                AppendNumber(out, month, width);
                break;
            case 'y':
                if (token.Count <= 2) {
                    // Year 2007 gives "7" for y, "07" for yy and "2007" for yyyy.
                    AppendNumber(out, year % 100, token.Count);
                } else {
                    AppendNumber(out, year, token.Count);
                }
                break;
            case 'h':
                // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
                AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, width);
                break;
            case 'H':
                AppendNumber(out, hour, width);
                break;
            case 'm':
                AppendNumber(out, t.Minute(), width);
                break;
            case 's':
                AppendNumber(out, t.Second(), width);
                break;
            case 't': {
                const std::string& designator = hour < 12 ? culture.AMDesignator : culture.PMDesignator;
                out += token.Count == 1 ? FirstCharacter(designator) : std::string_view(designator);
                break;
            }
            default:
                assert(false && "PatternReader produced an unknown field");
        }
    }
    return out;
}

std::string Format(const DateTime& t, const Culture& culture) {
    // GeneralPattern() returns a temporary string, which lives until this call has returned, long
    // enough for the views the reader takes of it.
    return Format(t, culture.GeneralPattern(), culture);
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

// Reads between minDigits and maxDigits ASCII digits, as many as are there.
std::optional<int> ReadNumber(std::string_view text, size_t& position, int minDigits, int maxDigits) {
    int value = 0;
    int digits = 0;
    while (digits < maxDigits && position < text.size() && text[position] >= '0' && text[position] <= '9') {
        value = value * 10 + (text[position] - '0');
        ++position;
        ++digits;
    }
    if (digits < minDigits) return std::nullopt;
    return value;
}

}  // namespace

std::optional<DateTime> Parse(std::string_view text, std::string_view pattern, const Culture& culture) {
    text = Trim(text);
    // Fields the pattern does not mention keep these defaults, so a time-only pattern yields a
    // time on 0001-01-01.
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The 12-hour value and the designator are kept apart until the loop ends, because a pattern
    // may place "tt" before or after the hour.
    std::optional<int> hour12;
    std::optional<bool> pm;

    size_t position = 0;
    PatternReader reader(pattern);
    PatternToken token;
    while (reader.Next(token)) {
        const int minDigits = token.Count == 1 ? 1 : 2;
        std::optional<int> value;
        switch (token.Letter) {
            case 0:
                // Position moves only over characters that matched, so it never exceeds
                // text.size() and substr cannot throw. Text that ends too early gives a shorter
                // piece, which does not match.
                if (text.substr(position, token.Literal.size()) != token.Literal) return std::nullopt;
                position += token.Literal.size();
                // Goes straight to the next token; a break would reach the check for a missing
                // value below and reject the text.
                continue;
            case 'd':
            case 'M':
            case 'h':
            case 'H':
            case 'm':
            case 's':
                value = ReadNumber(text, position, minDigits, 2);
                break;
            case 'y':
                value = token.Count <= 2 ? ReadNumber(text, position, minDigits, 2)
                                         : ReadNumber(text, position, token.Count, token.Count);
                break;
            case 't': {
                const std::string_view am = token.Count == 1 ? FirstCharacter(culture.AMDesignator)
                                                             : std::string_view(culture.AMDesignator);
                const std::string_view pmText = token.Count == 1 ? FirstCharacter(culture.PMDesignator)
                                                                 : std::string_view(culture.PMDesignator);
                const std::string_view rest = text.substr(position);
                const bool isAm = StartsWithIgnoringAsciiCase(rest, am);
                const bool isPm = StartsWithIgnoringAsciiCase(rest, pmText);
                // Prefer the longer designator when one is a prefix of the other.
                if (isPm && (!isAm || pmText.size() > am.size())) {
                    pm = true;
                    position += pmText.size();
                } else if (isAm) {
                    pm = false;
                    position += am.size();
                } else {
                    return std::nullopt;
                }
                continue;
            }
            default:
                assert(false && "PatternReader produced an unknown field");
                return std::nullopt;
        }
        if (!value) return std::nullopt;
        switch (token.Letter) {
            case 'd':
                day = *value;
                break;
            case 'M':
                month = *value;
                break;
            case 'y':
                // Two-digit years use .NET's default window: 00-49 are 2000s, 50-99 the 1900s.
                year = token.Count <= 2 ? (*value < 50 ? 2000 + *value : 1900 + *value) : *value;
                break;
            case 'h':
                hour12 = *value;
                break;
            case 'H':
                hour = *value;
                break;
            case 'm':
                minute = *value;
                break;
            case 's':
                second = *value;
                break;
            default:
                break;
        }
    }
    // Leftover text is a failure, so a valid date followed by anything but whitespace is rejected.
    if (position != text.size()) return std::nullopt;

    if (hour12) {
        // Checked before the modulo, which would otherwise quietly turn 13 into 1. If a pattern
        // holds both h and H, the 12-hour value replaces the other.
        if (*hour12 < 1 || *hour12 > 12) return std::nullopt;
        // 12 AM is midnight and 12 PM noon; without a designator the hour reads as AM, as .NET does.
        hour = *hour12 % 12 + (pm.value_or(false) ? 12 : 0);
    }
    // The calendar check waits until here because the day may be read before its month and year;
    // 30 February is turned down at this point.
    return DateTime::FromFields(year, month, day, hour, minute, second);
}

std::optional<DateTime> Parse(std::string_view text, const Culture& culture) {
    return Parse(text, culture.GeneralPattern(), culture);
}

}  // namespace bg
