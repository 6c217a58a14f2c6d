/*
 * Reads typed values out of one JSON object, checking kind and range, and keeps the first fault
 * together with the path of its field. The typed readers go through Take, which records the key,
 * so the set of accepted keys is simply what the caller has asked for. After a fault the reader
 * stays failed and later reads change nothing, which lets a caller issue a run of reads and test
 * the outcome once. Finish must therefore come after the last read, or a valid key would be called
 * unknown.
 */
#pragma once

// Strict reading of a JSON object's keys for the content formats whose fields are not component fields
// (models, sprites): every key must be known, and a fault names the path of the field.

#include "platform/fields.h"
#include "platform/model.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace bg {

// Reads the keys of one JSON object, remembering which were used so that a misspelt key is a fault
// rather than a silently ignored value.
class KeyReader {
public:
    // Only a reference to j is kept, so the document must outlive the reader. An empty path means
    // the top level, and faults then start with the key itself.
    KeyReader(const Json& j, std::string path) : j_(j), path_(std::move(path)) {}

    // Does not record the key: a caller that tests it must also read or Mark it, as BuildModel
    // does with colorTop, or Finish rejects it.
    bool Has(const char* key) const { return j_.contains(key); }
    // Accepts a key that the caller reads by itself.
    void Mark(const char* key) { Take(key); }

    // An absent key leaves *v at the caller's default and counts as success unless an earlier read
    // failed. With min 0, a value of 0 passes normally but is refused when minExclusive is set.
    bool Number(const char* key, float* v, float min, bool minExclusive = false) {
        const Json* e = Take(key);
        if (!e) return ok_;
        if (!e->is_number()) return Fail(key, "expected a number, got " + JsonKind(*e));
        const float f = e->get<float>();
        if (!std::isfinite(f) || f < min || (minExclusive && f == min)) {
            std::ostringstream s;
            s << "expected a number " << (minExclusive ? "above " : "of at least ") << min << ", got "
              << e->dump();
            return Fail(key, s.str());
        }
        *v = f;
        return true;
    }
    // Both bounds are inclusive. A value written as 12.0 is refused, since the JSON library stores
    // it as a floating-point number.
    bool Whole(const char* key, int* v, int min, int max) {
        const Json* e = Take(key);
        if (!e) return ok_;
        if (!e->is_number_integer() && !e->is_number_unsigned())
            return Fail(key, "expected a whole number, got " + JsonKind(*e));
        // Compared in the wider type before narrowing: 4294967298 cast straight to a 32-bit int
        // would become 2 and could pass the range test.
        const long long n = e->get<long long>();
        if (n < min || n > max)
            return Fail(key, "expected a whole number from " + std::to_string(min) + " to " +
                                 std::to_string(max) + ", got " + e->dump());
        *v = static_cast<int>(n);
        return true;
    }
    // Unlike the optional readers, absence is a fault here. After an earlier fault this also lands
    // on "missing", but Fail keeps the first message.
    bool Text(const char* key, std::string* v) {
        const Json* e = Take(key);
        if (!e) return Fail(key, "missing");
        if (!e->is_string()) return Fail(key, "expected a name, got " + JsonKind(*e));
        *v = e->get<std::string>();
        return true;
    }
    bool Flag(const char* key, bool* v) {
        const Json* e = Take(key);
        if (!e) return ok_;
        if (!e->is_boolean()) return Fail(key, "expected true or false, got " + JsonKind(*e));
        *v = e->get<bool>();
        return true;
    }
    // Writes N consecutive floats from out, so callers pass the first component of a vector.
    // Elements are stored as they are checked: [1, "a", 3] fails with out[0] already set to 1.
    template <int N>
    bool Floats(const char* key, float* out) {
        const Json* e = Take(key);
        if (!e) return ok_;
        if (!e->is_array() || e->size() != N)
            return Fail(key, "expected an array of " + std::to_string(N) + " numbers, got " + JsonKind(*e));
        for (int i = 0; i < N; ++i) {
            if (!(*e)[i].is_number())
                return Fail(key, "expected numbers, got " + JsonKind((*e)[i]) + " inside");
            out[i] = (*e)[i].get<float>();
        }
        return true;
    }
    bool Colour(const char* key, Vec4* out) {
        const Json* e = Take(key);
        if (!e) return ok_;
        std::string why;
        if (!ParseColor(*e, out, &why)) return Fail(key, why);
        return true;
    }
    // The old contents of *out go only once the array's length is accepted. A bad point is named
    // by its index, as in "parts[0].points[2]: expected [x, y], ...".
    bool Points(const char* key, std::vector<Vec2>* out, size_t minCount = 3, bool required = true) {
        const Json* e = Take(key);
        if (!e) return required ? Fail(key, "missing (an array of [x, y] points)") : ok_;
        if (!e->is_array() || e->size() < minCount)
            return Fail(key, "expected an array of at least " + std::to_string(minCount) + " [x, y] points");
        out->clear();
        for (size_t i = 0; i < e->size(); ++i) {
            const Json& p = (*e)[i];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                return Fail(std::string(key) + "[" + std::to_string(i) + "]",
                            "expected [x, y], got " + JsonKind(p));
            out->emplace_back(p[0].get<float>(), p[1].get<float>());
        }
        return true;
    }
    // Null means either absent or of the wrong kind; the caller tells them apart by looking at
    // error. The pointer refers into the document being read.
    const Json* Object(const char* key) {
        const Json* e = Take(key);
        if (e && !e->is_object()) {
            Fail(key, "expected an object, got " + JsonKind(*e));
            return nullptr;
        }
        return e;
    }

    // Every key of the object must have been read; `accepted` lists them for the message.
    bool Finish(const std::string& what) {
        if (!ok_) return false;
        // A "size" on a sphere fails here, because BuildPart never asks for it in that branch; the
        // message lists the keys that were asked for, in reading order.
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            if (std::find(used_.begin(), used_.end(), it.key()) != used_.end()) continue;
            std::string names;
            for (const auto& u : used_)
                names += (names.empty() ? "" : ", ") + u;
            return Fail(it.key(), "unknown field (" + what + " takes " + names + ")");
        }
        return true;
    }

    // Returns false so that a reader can fail in a single return statement.
    bool Fail(const std::string& key, const std::string& why) {
        if (ok_) error = path_ + (path_.empty() ? "" : ".") + key + ": " + why;
        ok_ = false;
        return false;
    }

    // Empty until the first fault; BuildModel tests this after reads whose results it ignored.
    std::string error;

private:
    const Json* Take(const char* key) {
        // Recorded even when the key is absent, so that the list in Finish's message includes
        // optional fields the object left out.
        used_.emplace_back(key);
        if (!ok_) return nullptr;
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    const Json& j_;
    std::string path_;
    std::vector<std::string> used_;
    bool ok_ = true;
};

}  // namespace bg
