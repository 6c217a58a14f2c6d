#pragma once

// MS-NRBF, the .NET BinaryFormatter stream format, as plain data. The reader follows every reference and
// hands back a tree of values; the writer turns such a tree back into a stream. The codec knows no game
// types: callers pick their record out of the tree by class and member names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace bg::nrbf {

// The format's own type codes; 4 is unused by the format.
enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

struct Null {
    bool operator==(const Null&) const = default;
};

struct TimeSpan {
    std::int64_t Ticks = 0;  // 100 ns units
    bool operator==(const TimeSpan&) const = default;
};

// Kept as the 64 bits .NET stores: ticks in the low 62 bits, the kind (none, UTC, local) in the
// top two, so a value survives a round trip untouched.
struct DateTime {
    std::uint64_t Bits = 0;
    bool operator==(const DateTime&) const = default;
};

template <class... T>
struct PrimitiveList {
    using Scalar = std::variant<T...>;
    using Arrays = std::variant<std::vector<T>...>;
    template <class U>
    static constexpr bool Contains = (std::is_same_v<U, T> || ...);
};

// One alternative per primitive type code, in code order. Char is held as a Unicode code point. Decimal
// (a decimal text on the wire) is not supported: the reader rejects it.
using Primitives =
    PrimitiveList<bool, std::uint8_t, char32_t, double, std::int16_t, std::int32_t, std::int64_t, std::int8_t,
                  float, TimeSpan, DateTime, std::uint16_t, std::uint32_t, std::uint64_t>;
using Primitive = Primitives::Scalar;

PrimitiveType TypeOf(const Primitive& value);

// An ArraySinglePrimitive: the element type is the vector's type.
struct PrimitiveArray {
    Primitives::Arrays Elements;

    PrimitiveType ElementType() const;
    std::size_t Size() const;
    bool operator==(const PrimitiveArray&) const = default;
};

using StringArray = std::vector<std::optional<std::string>>;

struct Value;
struct Member;
using ObjectArray = std::vector<Value>;

struct ClassObject {
    std::string ClassName;
    std::string LibraryName;  // empty for a system class (one written without a library)
    std::vector<Member> Members;

    // The first member of that name, or nullptr.
    const Value* Find(std::string_view name) const;
    Value* Find(std::string_view name);
    bool operator==(const ClassObject&) const = default;
};

struct Value {
    using Storage =
        std::variant<Null, Primitive, std::string, PrimitiveArray, StringArray, ObjectArray, ClassObject>;
    Storage Data;

    // Defined below Member: constructing the variant needs ClassObject and so Member complete, and clang
    // (with libstdc++) checks that at the constructor's definition, not at its first use.
    Value();
    Value(Null);
    template <class T>
    requires Primitives::Contains<T> Value(T scalar);
    Value(Primitive scalar);
    Value(std::string text);
    Value(const char* text);
    Value(PrimitiveArray array);
    Value(StringArray array);
    Value(ObjectArray array);
    Value(ClassObject object);

    bool IsNull() const { return std::holds_alternative<Null>(Data); }

    // Scalars are looked up inside the Primitive alternative, so As<std::int32_t>() works directly.
    template <class T>
    const T* As() const {
        if constexpr (Primitives::Contains<T>) {
            const Primitive* scalar = std::get_if<Primitive>(&Data);
            return scalar ? std::get_if<T>(scalar) : nullptr;
        } else {
            return std::get_if<T>(&Data);
        }
    }
    template <class T>
    T* As() {
        return const_cast<T*>(static_cast<const Value*>(this)->As<T>());
    }

    bool operator==(const Value&) const = default;
};

struct Member {
    std::string Name;
    Value Data;
    bool operator==(const Member&) const = default;
};

inline Value::Value() = default;
inline Value::Value(Null) {}
template <class T>
requires Primitives::Contains<T> Value::Value(T scalar) : Data(Primitive(scalar)) {}
inline Value::Value(Primitive scalar) : Data(std::move(scalar)) {}
inline Value::Value(std::string text) : Data(std::move(text)) {}
inline Value::Value(const char* text) : Data(std::string(text)) {}
inline Value::Value(PrimitiveArray array) : Data(std::move(array)) {}
inline Value::Value(StringArray array) : Data(std::move(array)) {}
inline Value::Value(ObjectArray array) : Data(std::move(array)) {}
inline Value::Value(ClassObject object) : Data(std::move(object)) {}

struct Document {
    std::int32_t RootId = 0;
    Value Root;
};

struct ReadLimits {
    // Nesting of objects in the stream and in the resolved tree, the root being depth 1.
    int MaxDepth = 64;
    // An object referenced many times is copied at each reference, so a small stream of shared objects
    // could expand without bound. The resolved tree may hold this many values and string bytes in all.
    std::size_t ExpansionPerInputByte = 64;
    std::size_t ExpansionAllowance = 1 << 16;
};

// Parses a whole stream up to its MessageEnd record (later bytes are ignored) and resolves the root
// named by the header. On failure returns nothing and, when error is given, sets it to a short text
// naming the fault and its byte offset.
std::optional<Document> Read(std::span<const std::uint8_t> bytes, std::string* error,
                             const ReadLimits& limits = {});

// The first class object, in depth-first order from root, with that class name and all those members.
const ClassObject* FindClass(const Value& root, std::string_view className,
                             std::span<const std::string_view> memberNames);

// Writes root as the stream's root object (id 1): a header, a BinaryLibrary for each library, the class
// record with member types taken from the values, then the referenced arrays and objects in the order
// they were first referenced, then MessageEnd. Equal trees give equal bytes. Repeated strings are
// written once and referenced; a null member is typed Object, since no other type can be inferred.
std::vector<std::uint8_t> Write(const ClassObject& root);

}  // namespace bg::nrbf
