#pragma once

// Field traits for wall-clock values: a date and time reads and dumps as ISO text ("2026-12-23 01:27:20",
// culture-free so content and dumps mean the same on every machine), and the hours that go with it are
// 64-bit floats.

#include "platform/clock.h"
#include "platform/fields.h"

namespace bg {

template <>
struct FieldTraits<DateTime> {
    static constexpr const char* kName = "date and time";
    static bool Load(const Json& j, DateTime& v, LoadContext& ctx) {
        if (j.is_string()) {
            if (auto t = Parse(j.get<std::string>(), "yyyy-MM-dd HH:mm:ss", Culture::Invariant())) {
                v = *t;
                return true;
            }
        }
        return ctx.Fail("expected a date and time as \"yyyy-MM-dd HH:mm:ss\", got " + JsonKind(j));
    }
    static Json Dump(const DateTime& v) { return ToIsoString(v); }
    static void Remap(DateTime&, const RefMap&) {}
};

template <>
struct FieldTraits<double> {
    static constexpr const char* kName = "double";
    static bool Load(const Json& j, double& v, LoadContext& ctx) {
        if (!j.is_number()) return ctx.Fail("expected a number, got " + JsonKind(j));
        v = j.get<double>();
        return true;
    }
    static Json Dump(const double& v) { return v; }
    static void Remap(double&, const RefMap&) {}
};

}  // namespace bg
