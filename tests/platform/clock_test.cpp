/*
 * Checks the calendar time type, the replaceable clock, and the formatting and parsing of dates by
 * culture. Most tests are tables of inputs and expected results, compared row by row, with the
 * failing row printed. Times have whole-second precision and run from the first second of year 1
 * to the last second of year 9999; results outside that range saturate or come back as nullopt,
 * depending on the call. The clock and environment tests change state shared by the whole process,
 * so each one puts back what it found.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace bg {
namespace {

// Looks up a culture that a test row names. ASSERT macros need a function returning void, so a
// missing name is recorded with EXPECT and the invariant culture is returned, which keeps the
// reference valid.
const Culture& Named(const char* name) {
    const Culture* c = Culture::Find(name);
    EXPECT_NE(c, nullptr) << name;
    return c != nullptr ? *c : Culture::Invariant();
}

TEST(DateTime, FieldsRoundTripThroughEveryDayOfTheCalendar) {
    // Walks 0001-01-01 to 9999-12-31 a day at a time, checking the derived fields against a calendar
    // counted by hand, so every leap rule and month length is exercised.
    int year = 1, month = 1, day = 1;
    // The time of day is neither zero nor noon, so a day step that disturbed the hour would show
    // up in the Hour check.
    DateTime t(1, 1, 1, 13, 14, 15);
    for (;;) {
        // ASSERT rather than EXPECT, because one wrong day would otherwise repeat its failure over
        // the rest of some 3.65 million days.
        ASSERT_EQ(t.Year(), year);
        ASSERT_EQ(t.Month(), month);
        ASSERT_EQ(t.Day(), day);
        ASSERT_EQ(t.Hour(), 13);
        // Leaves after the last day has been checked and before the next step, which would go
        // beyond MaxValue.
        if (year == 9999 && month == 12 && day == 31) break;
        // The counted date takes its month lengths from DaysInMonth, so this also compares that
        // function with the fields that the time itself derives.
        if (++day > DateTime::DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        t = t.AddSeconds(86400);
    }
    // FromFields returns an optional, hence the dereference. The greatest value is the last second
    // of the last day, not its midnight.
    EXPECT_EQ(DateTime::MaxValue(), *DateTime::FromFields(9999, 12, 31, 23, 59, 59));
}

// Seconds count from 0001-01-01, which puts 1970 at 719162 days * 86400 = 62135596800. A tick is a
// ten-millionth of a second.
TEST(DateTime, MatchesDotNetTicks) {
    EXPECT_EQ(DateTime(1970, 1, 1).SecondsSinceEpoch(), 62135596800);
    EXPECT_EQ(DateTime(2026, 12, 23, 1, 27, 20).Ticks(), 639335860400000000);
    // The added ticks are one short of a full second and must be dropped, not rounded up.
    EXPECT_EQ(DateTime::FromTicks(639335860400000000 + 9'999'999), DateTime(2026, 12, 23, 1, 27, 20));
    EXPECT_EQ(DateTime::FromTicks(-1), std::nullopt);
    // One second past the greatest value, the smallest step that must be refused at the upper end.
    EXPECT_EQ(DateTime::FromTicks(DateTime::MaxValue().Ticks() + DateTime::kTicksPerSecond), std::nullopt);
}

// Pairs of rows probe both sides of a limit. 2000 is a leap year and 1900 is not, because a
// century year must be divisible by 400. Second 60 is refused, so leap seconds cannot be
// represented.
TEST(DateTime, FromFieldsRejectsOutOfRange) {
    struct Case {
        int Year, Month, Day, Hour, Minute, Second;
        bool Valid;
    };
    const Case cases[] = {
        {2024, 2, 29, 0, 0, 0, true},  {2026, 2, 29, 0, 0, 0, false}, {1900, 2, 29, 0, 0, 0, false},
        {2000, 2, 29, 0, 0, 0, true},  {2026, 4, 31, 0, 0, 0, false}, {2026, 13, 1, 0, 0, 0, false},
        {2026, 0, 1, 0, 0, 0, false},  {2026, 1, 0, 0, 0, 0, false},  {0, 1, 1, 0, 0, 0, false},
        {10000, 1, 1, 0, 0, 0, false}, {2026, 1, 1, 24, 0, 0, false}, {2026, 1, 1, 0, 60, 0, false},
        {2026, 1, 1, 0, 0, 60, false}, {2026, 1, 1, -1, 0, 0, false}, {9999, 12, 31, 23, 59, 59, true},
    };
    for (const Case& c : cases) {
        const auto t = DateTime::FromFields(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second);
        EXPECT_EQ(t.has_value(), c.Valid) << c.Year << "-" << c.Month << "-" << c.Day << " " << c.Hour << ":"
                                          << c.Minute << ":" << c.Second;
    }
}

// Fractions of an hour become whole seconds: 1.25 seconds adds 1, and -1.75 takes away 2, giving
// 11:59:58, where cutting towards zero would give 11:59:59. A huge finite offset saturates, but
// infinity and NaN leave the time unchanged.
TEST(DateTime, AddHoursCrossesCalendarBoundaries) {
    struct Case {
        DateTime Start;
        double Hours;
        DateTime Expected;
    };
    const Case cases[] = {
        {DateTime(2026, 12, 23, 23, 30, 0), 1, DateTime(2026, 12, 24, 0, 30, 0)},
        {DateTime(2026, 1, 31, 23, 0, 0), 2, DateTime(2026, 2, 1, 1, 0, 0)},
        {DateTime(2026, 12, 31, 23, 59, 59), 1.0 / 3600, DateTime(2027, 1, 1, 0, 0, 0)},
        {DateTime(2024, 2, 28, 23, 0, 0), 1, DateTime(2024, 2, 29, 0, 0, 0)},
        {DateTime(2024, 2, 29, 23, 0, 0), 1, DateTime(2024, 3, 1, 0, 0, 0)},
        {DateTime(2023, 2, 28, 23, 0, 0), 1, DateTime(2023, 3, 1, 0, 0, 0)},
        {DateTime(2100, 2, 28, 23, 0, 0), 1, DateTime(2100, 3, 1, 0, 0, 0)},
        {DateTime(2000, 2, 28, 23, 0, 0), 1, DateTime(2000, 2, 29, 0, 0, 0)},
        {DateTime(2027, 1, 1, 0, 30, 0), -1, DateTime(2026, 12, 31, 23, 30, 0)},
        {DateTime(2024, 3, 1, 0, 0, 0), -24, DateTime(2024, 2, 29, 0, 0, 0)},
        {DateTime(2026, 6, 15, 12, 0, 0), 0.5, DateTime(2026, 6, 15, 12, 30, 0)},
        {DateTime(2026, 6, 15, 12, 0, 0), 24.0 * 366, DateTime(2027, 6, 16, 12, 0, 0)},
        {DateTime(2026, 6, 15, 12, 0, 0), 1.25 / 3600, DateTime(2026, 6, 15, 12, 0, 1)},
        {DateTime(2026, 6, 15, 12, 0, 0), -1.75 / 3600, DateTime(2026, 6, 15, 11, 59, 58)},
        // Offsets from save data may be absurd: saturate, never wrap.
        {DateTime::MaxValue(), 1, DateTime::MaxValue()},
        {DateTime::MinValue(), -1, DateTime::MinValue()},
        {DateTime(2026, 6, 15), 1e300, DateTime::MaxValue()},
        {DateTime(2026, 6, 15), -1e300, DateTime::MinValue()},
        {DateTime(2026, 6, 15), std::numeric_limits<double>::infinity(), DateTime(2026, 6, 15)},
        {DateTime(2026, 6, 15), std::nan(""), DateTime(2026, 6, 15)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Start.AddHours(c.Hours), c.Expected) << c.Start << " + " << c.Hours << " h";
    }
    // Adding the extreme int64_t values to the stored seconds without a range check would
    // overflow, which is undefined for signed integers.
    EXPECT_EQ(DateTime(2026, 6, 15).AddSeconds(std::numeric_limits<int64_t>::max()), DateTime::MaxValue());
    EXPECT_EQ(DateTime(2026, 6, 15).AddSeconds(std::numeric_limits<int64_t>::min()), DateTime::MinValue());
}

// Days, hours, minutes and seconds are the parts of the span, while the totals express the whole
// span in one unit. For example, 183845 seconds is 2 days, 3 hours, 4 minutes and 5 seconds.
TEST(DateTime, DifferenceHasDotNetComponents) {
    struct Case {
        // The names give the order of subtraction, not of time: the second row swaps the operands
        // of the first to get a negative span, in which each nonzero part carries the minus sign.
        DateTime Later, Earlier;
        int64_t WholeSeconds, Days;
        int Hours, Minutes, Seconds;
        double TotalHours;
    };
    const Case cases[] = {
        {DateTime(2026, 12, 24), DateTime(2026, 12, 23, 1, 27, 20), 81160, 0, 22, 32, 40, 81160 / 3600.0},
        {DateTime(2026, 12, 23, 1, 27, 20), DateTime(2026, 12, 24), -81160, 0, -22, -32, -40,
         -81160 / 3600.0},
        {DateTime(2027, 1, 2, 3, 4, 5), DateTime(2026, 12, 31), 183845, 2, 3, 4, 5, 183845 / 3600.0},
        {DateTime(2024, 3, 1), DateTime(2024, 2, 28), 2 * 86400, 2, 0, 0, 0, 48},
        {DateTime(2023, 3, 1), DateTime(2023, 2, 28), 86400, 1, 0, 0, 0, 24},
        {DateTime(2026, 5, 5), DateTime(2026, 5, 5), 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TimeSpan span = c.Later - c.Earlier;
        SCOPED_TRACE(::testing::Message() << c.Later << " - " << c.Earlier);
        EXPECT_EQ(span.WholeSeconds(), c.WholeSeconds);
        EXPECT_EQ(span.Days(), c.Days);
        EXPECT_EQ(span.Hours(), c.Hours);
        EXPECT_EQ(span.Minutes(), c.Minutes);
        EXPECT_EQ(span.Seconds(), c.Seconds);
        EXPECT_DOUBLE_EQ(span.TotalHours(), c.TotalHours);
        EXPECT_DOUBLE_EQ(span.TotalMinutes(), c.TotalHours * 60);
        // Adding or subtracting the span must lead back to the exact operand, for negative spans
        // as well.
        EXPECT_EQ(c.Earlier + span, c.Later);
        EXPECT_EQ(c.Later - span, c.Earlier);
    }
}

TEST(DateTime, ComparesChronologically) {
    // Ordered so that a comparison of any single field in the wrong priority would misorder them.
    const std::vector<DateTime> ordered = {
        DateTime::MinValue(),
        DateTime(999, 12, 31, 23, 59, 59),
        DateTime(2025, 12, 31, 23, 59, 59),
        DateTime(2026, 1, 1),
        DateTime(2026, 1, 1, 0, 0, 1),
        DateTime(2026, 1, 1, 0, 1, 0),
        DateTime(2026, 1, 1, 1, 0),
        DateTime(2026, 1, 2),
        DateTime(2026, 2, 1),
        DateTime::MaxValue(),
    };
    // Compares every pair in both directions, and each value with itself, so the position in the
    // list alone decides the expected answer.
    for (size_t i = 0; i < ordered.size(); ++i) {
        for (size_t j = 0; j < ordered.size(); ++j) {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << ordered[i] << " vs " << ordered[j];
            EXPECT_EQ(ordered[i] == ordered[j], i == j);
            EXPECT_EQ(ordered[i] >= ordered[j], i >= j);
        }
    }
}

TEST(Clock, ManualClockIsInstalledAndRestored) {
    ManualClock manual(DateTime(2026, 12, 23, 1, 27, 20));
    // Remembers the address of the clock in use at the start, which the test expects back once the
    // scopes have ended.
    Clock* system = &clock();
    {
        ScopedClock scope(manual);
        EXPECT_EQ(&clock(), &manual);
        EXPECT_EQ(clock().Now(), DateTime(2026, 12, 23, 1, 27, 20));
        // A manual clock moves only when told to: 3600 seconds take 01:27:20 to 02:27:20.
        manual.Advance(TimeSpan::FromSeconds(3600));
        EXPECT_EQ(clock().Now(), DateTime(2026, 12, 23, 2, 27, 20));
        manual.Set(DateTime(2030, 1, 1));
        EXPECT_EQ(clock().Now(), DateTime(2030, 1, 1));

        ManualClock inner;
        {
            ScopedClock nested(inner);
            // Scopes nest. Leaving the inner one must bring back the manual clock that was in
            // place before it, not the system clock.
            EXPECT_EQ(&clock(), &inner);
        }
        EXPECT_EQ(&clock(), &manual);
    }
    EXPECT_EQ(&clock(), system);

    SetClock(&manual);
    EXPECT_EQ(&clock(), &manual);
    // Null selects the system clock again. This has to happen before the test returns, because the
    // installed manual clock is a local variable.
    SetClock(nullptr);
    EXPECT_EQ(&clock(), system);
}

TEST(Clock, SystemClockReadsLocalTime) {
    // In UTC the local time is a fixed offset from the Unix epoch, which checks the calendar fields
    // taken from localtime_r (the year and month bases in particular).
    const char* savedTz = std::getenv("TZ");
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string saved = savedTz != nullptr ? savedTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ, since localtime_r is not required to look at the
    // variable again by itself.
    tzset();
    // Reading the Unix time before and after brackets the clock's answer, so the test holds even
    // when a second ticks over between the calls.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const DateTime now = SystemClock().Now();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    // A TZ that was unset must be unset again, not set to an empty string, since the two can mean
    // different time zones. The restore comes before the checks, and the tzset after it applies it
    // for later tests.
    if (savedTz != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    const int64_t sinceUnixEpoch = (now - DateTime(1970, 1, 1)).WholeSeconds();
    EXPECT_GE(sinceUnixEpoch, before);
    EXPECT_LE(sinceUnixEpoch, after);
}

const DateTime kDec23(2026, 12, 23, 1, 27, 20);

// The times are picked for the 12-hour clock: midnight and noon both show 12 in en-US, told apart
// by AM and PM, while ja-JP shows midnight as 0. The single-digit time shows that en-US pads
// neither month, day nor hour, ja-JP pads all but the hour, and the other cultures pad all three.
TEST(Format, GeneralFormInEveryCulture) {
    struct Case {
        const char* Culture;
        DateTime Time;
        const char* Expected;
    };
    const DateTime afternoon(2026, 12, 23, 13, 5, 9);
    const DateTime midnight(2026, 12, 23, 0, 0, 0);
    const DateTime noon(2026, 12, 23, 12, 0, 0);
    // Single-digit month and day show which fields pad.
    const DateTime march(2027, 3, 4, 5, 6, 7);
    const Case cases[] = {
        {"", kDec23, "12/23/2026 01:27:20"},
        {"", afternoon, "12/23/2026 13:05:09"},
        {"", midnight, "12/23/2026 00:00:00"},
        {"", noon, "12/23/2026 12:00:00"},
        {"", march, "03/04/2027 05:06:07"},
        {"en-US", kDec23, "12/23/2026 1:27:20 AM"},
        {"en-US", afternoon, "12/23/2026 1:05:09 PM"},
        {"en-US", midnight, "12/23/2026 12:00:00 AM"},
        {"en-US", noon, "12/23/2026 12:00:00 PM"},
        {"en-US", march, "3/4/2027 5:06:07 AM"},
        {"en-GB", kDec23, "23/12/2026 01:27:20"},
        {"en-GB", afternoon, "23/12/2026 13:05:09"},
        {"en-GB", midnight, "23/12/2026 00:00:00"},
        {"en-GB", noon, "23/12/2026 12:00:00"},
        {"en-GB", march, "04/03/2027 05:06:07"},
        {"de-DE", kDec23, "23.12.2026 01:27:20"},
        {"de-DE", afternoon, "23.12.2026 13:05:09"},
        {"de-DE", midnight, "23.12.2026 00:00:00"},
        {"de-DE", noon, "23.12.2026 12:00:00"},
        {"de-DE", march, "04.03.2027 05:06:07"},
        {"fr-FR", kDec23, "23/12/2026 01:27:20"},
        {"fr-FR", afternoon, "23/12/2026 13:05:09"},
        {"fr-FR", midnight, "23/12/2026 00:00:00"},
        {"fr-FR", noon, "23/12/2026 12:00:00"},
        {"fr-FR", march, "04/03/2027 05:06:07"},
        {"ja-JP", kDec23, "2026/12/23 1:27:20"},
        {"ja-JP", afternoon, "2026/12/23 13:05:09"},
        {"ja-JP", midnight, "2026/12/23 0:00:00"},
        {"ja-JP", noon, "2026/12/23 12:00:00"},
        {"ja-JP", march, "2027/03/04 5:06:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.Time, Named(c.Culture)), c.Expected) << "culture '" << c.Culture << "'";
    }
    // The table covers six cultures, so adding another one fails here until rows for it are
    // written.
    EXPECT_EQ(Culture::All().size(), 6u);
}

// The length of a run of letters matters. For the year 2005, yy gives 05 and y gives 5, while yyyy
// pads year 5 to 0005. Runs longer than two, such as hhh, act like two. Text in single quotes and
// a character after a backslash are copied as they are.
TEST(Format, CustomPatterns) {
    struct Case {
        DateTime Time;
        const char* Pattern;
        const char* Expected;
    };
    const Case cases[] = {
        {DateTime(5, 1, 2), "yyyy-MM-dd", "0005-01-02"},
        {kDec23, "yy/y", "26/26"},
        {DateTime(2005, 1, 1), "yy y", "05 5"},
        {kDec23, "t|tt", "A|AM"},
        {kDec23, "'dd at' H\\h", "dd at 1h"},
        {kDec23, "hhh:mmm:sss", "01:27:20"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.Time, c.Pattern, Named("en-US")), c.Expected) << c.Pattern;
    }
    EXPECT_EQ(Format(kDec23, "tt", Named("ja-JP")), "\xE5\x8D\x88\xE5\x89\x8D");
    // The single t takes the first whole character of the marker, here three bytes of UTF-8.
    // Taking one byte would produce invalid text.
    EXPECT_EQ(Format(kDec23, "t", Named("ja-JP")), "\xE5\x8D\x88");
}

// Formats each date and parses it back in the same culture. October 11 is useful because swapping
// day and month still gives a valid date, so a mix-up shows as a wrong value rather than a
// refusal.
TEST(Parse, RoundTripsInEveryCulture) {
    const DateTime dates[] = {
        DateTime(2024, 2, 29, 23, 59, 59),
        DateTime(2026, 12, 31, 23, 59, 59),
        DateTime(2027, 1, 1, 0, 0, 0),
        DateTime(2026, 6, 15, 12, 0, 0),
        DateTime(2026, 6, 15, 0, 0, 0),
        DateTime(2026, 6, 15, 12, 59, 59),
        DateTime(2026, 6, 15, 0, 30, 1),
        DateTime(2026, 1, 5, 9, 8, 7),
        DateTime(2026, 10, 11, 22, 10, 10),
        DateTime::MinValue(),
        DateTime::MaxValue(),
    };
    for (const Culture& culture : Culture::All()) {
        for (const DateTime& t : dates) {
            const std::string text = Format(t, culture);
            // Parse returns an optional, so a refusal fails this comparison just as a wrong date
            // does.
            EXPECT_EQ(Parse(text, culture), t) << "culture '" << culture.Name << "': " << text;
        }
    }
}

// Fields that print without padding accept one or two digits, AM and PM match in any case, and
// whitespace around the text is ignored. With the marker, 12 AM becomes hour 0, 12 PM stays 12,
// and 3 PM becomes 15.
TEST(Parse, AcceptsTheLenientFormsOfThePattern) {
    struct Case {
        const char* Culture;
        const char* Text;
        DateTime Expected;
    };
    const Case cases[] = {
        {"en-US", "1/2/2026 3:04:05 am", DateTime(2026, 1, 2, 3, 4, 5)},
        {"en-US", "01/02/2026 03:04:05 pM", DateTime(2026, 1, 2, 15, 4, 5)},
        {"en-US", " \t12/23/2026 1:27:20 AM\r\n", kDec23},
        {"en-US", "12/23/2026 12:00:00 AM", DateTime(2026, 12, 23, 0, 0, 0)},
        {"en-US", "12/23/2026 12:30:00 PM", DateTime(2026, 12, 23, 12, 30, 0)},
        {"en-US", "12/23/2026 11:59:59 PM", DateTime(2026, 12, 23, 23, 59, 59)},
        {"en-GB", "23/12/2026 01:27:20", kDec23},
        {"en-GB", "23/12/2026 01:27:20 ", kDec23},
        {"ja-JP", "2026/12/23 01:27:20", kDec23},
        {"", "02/29/2024 23:59:59", DateTime(2024, 2, 29, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.Text, Named(c.Culture)), c.Expected) << "culture '" << c.Culture << "': " << c.Text;
    }
}

// Marks where the leniency ends. Padded fields demand both digits, so en-GB refuses the hour 1
// that en-US takes. A 12-hour field runs from 1 to 12, so 0 AM and 13 PM fail. Years need exactly
// four digits, signs and inner spaces are refused, and nothing but whitespace may follow the
// pattern.
TEST(Parse, RejectsMalformedText) {
    struct Case {
        const char* Culture;
        // A std::string, because one row has a NUL after the date. Its explicit length of 22 is 10
        // characters of date, the NUL, and 11 more; a plain C string would end at the NUL.
        std::string Text;
    };
    const Case cases[] = {
        {"en-US", ""},
        {"en-US", "   "},
        {"en-US", "12-23-2026 1:27:20 AM"},
        {"en-US", "12/23/2026 1.27.20 AM"},
        {"en-US", "12/23/2026T1:27:20 AM"},
        {"en-US", "13/23/2026 1:27:20 AM"},
        {"en-US", "0/23/2026 1:27:20 AM"},
        {"en-US", "2/30/2026 1:27:20 AM"},
        {"en-US", "2/29/2026 1:27:20 AM"},
        {"en-US", "4/31/2026 1:27:20 AM"},
        {"en-US", "12/0/2026 1:27:20 AM"},
        {"en-US", "12/23/2026 13:27:20 PM"},
        {"en-US", "12/23/2026 0:27:20 AM"},
        {"en-US", "12/23/2026 1:60:20 AM"},
        {"en-US", "12/23/2026 1:27:60 AM"},
        {"en-US", "12/23/2026 1:27:20"},
        {"en-US", "12/23/2026 1:27:20 "},
        {"en-US", "12/23/2026 1:27:20 XM"},
        {"en-US", "12/23/2026 1:27:20 AMX"},
        {"en-US", "12/23/2026 1:27:20 AM x"},
        {"en-US", "123/23/2026 1:27:20 AM"},
        {"en-US", "12/23/26 1:27:20 AM"},
        {"en-US", "12/23/20266 1:27:20 AM"},
        {"en-US", "12/23/0000 1:27:20 AM"},
        {"en-US", "+1/23/2026 1:27:20 AM"},
        {"en-US", "-1/23/2026 1:27:20 AM"},
        {"en-US", "1/ 2/2026 1:27:20 AM"},
        {"en-US", std::string("12/23/2026\0 1:27:20 AM", 22)},
        {"en-US", "\xFF\xFE/\x80/2026"},
        {"en-GB", "23/12/2026 1:27:20"},
        {"en-GB", "12/23/2026 01:27:20"},
        {"en-GB", "23/12/2026 24:00:00"},
        {"en-GB", "23/12/2026 01:27:20 AM"},
        {"en-GB", "23/12/2026"},
        {"de-DE", "23/12/2026 01:27:20"},
        {"de-DE", "23.12.2026 01:27"},
        {"fr-FR", "23.12.2026 01:27:20"},
        {"ja-JP", "23/12/2026 1:27:20"},
        {"ja-JP", "2026/12/23 1:27:20 \xE5\x8D\x88\xE5\x89\x8D"},
        {"", "12/23/2026 1:27:20 AM"},
        {"", "12/23/2026 1:27:20"},
    };
    for (const Case& c : cases) {
        // Bad text must come back as nullopt; an exception would fail the test as well.
        EXPECT_EQ(Parse(c.Text, Named(c.Culture)), std::nullopt)
            << "culture '" << c.Culture << "': " << c.Text;
    }
}

// The encoding after a dot and the modifier after an at sign are dropped, case does not matter,
// and a hyphen works like an underscore. A bare language picks its one main culture. A region
// without an entry falls back to the invariant culture rather than to its language, so de_AT gives
// an empty name, although en_AU, en_NZ and en_IE map to en-GB.
TEST(Culture, FromLocaleName) {
    struct Case {
        const char* Locale;
        const char* Expected;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "en-US"},
        {"en_GB", "en-GB"},
        {"de_DE.UTF-8", "de-DE"},
        {"fr_FR@euro", "fr-FR"},
        {"ja_JP.utf8", "ja-JP"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {"en", "en-US"},
        {"de", "de-DE"},
        {"fr", "fr-FR"},
        {"ja", "ja-JP"},
        {"en_AU.UTF-8", "en-GB"},
        {"en_NZ", "en-GB"},
        {"en_IE@euro", "en-GB"},
        {"en_CA.UTF-8", ""},
        {"de_AT", ""},
        {"fr_CA.UTF-8", ""},
        {"pt_BR.UTF-8", ""},
        {"EN_us", "en-US"},
        {"en-GB", "en-GB"},
        {"de.UTF-8", "de-DE"},
        {"e", ""},
        {"_US", ""},
        {"garbage!!", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Culture::FromLocale(c.Locale).Name, c.Expected) << "'" << c.Locale << "'";
    }
}

// Saves the locale variables before each test and restores them afterwards, so a test may change
// them freely without affecting others in the same process.
class CultureEnvironment : public ::testing::Test {
protected:
    // Saved holds its entries in this same order, and TearDown matches the two by index.
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_TIME", "LANG"};

    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The optional keeps an unset variable apart from an empty one. The string is a copy,
            // because later setenv calls may invalidate the pointer from getenv.
            Saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // GoogleTest runs this even after the test body has failed, so the environment is restored in
    // that case too.
    void TearDown() override {
        for (size_t i = 0; i < Saved.size(); ++i)
            Set(kVariables[i], Saved[i] ? Saved[i]->c_str() : nullptr);
    }
    // A null value means unset. It needs its own branch because setenv must be given a real
    // string.
    static void Set(const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    std::vector<std::optional<std::string>> Saved;
};

// An empty variable counts like an unset one and the search moves on, but C or POSIX is a real
// answer that ends it. So LC_ALL=C gives the invariant culture even when LC_TIME is fr_FR.
TEST_F(CultureEnvironment, FirstNonEmptyOfLcAllLcTimeLang) {
    struct Case {
        const char* LcAll;  // null: unset
        const char* LcTime;
        const char* Lang;
        const char* Expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR", "ja_JP", "de-DE"},
        {nullptr, "fr_FR", "ja_JP", "fr-FR"},
        {"", "fr_FR", "ja_JP", "fr-FR"},
        {"", "", "ja_JP.utf8", "ja-JP"},
        {nullptr, nullptr, "en_GB.UTF-8", "en-GB"},
        {nullptr, nullptr, nullptr, ""},
        {"", "", "", ""},
        {"C", "fr_FR", "ja_JP", ""},
        {nullptr, "POSIX", "de_DE", ""},
    };
    for (const Case& c : cases) {
        // Each row sets or unsets all three variables, so nothing remains from the row before.
        Set("LC_ALL", c.LcAll);
        Set("LC_TIME", c.LcTime);
        Set("LANG", c.Lang);
        EXPECT_EQ(Culture::FromEnvironment().Name, c.Expected)
            << (c.LcAll ? c.LcAll : "(unset)") << " / " << (c.LcTime ? c.LcTime : "(unset)") << " / "
            << (c.Lang ? c.Lang : "(unset)");
    }
}

}  // namespace
}  // namespace bg
