/*
 * Converts between .NET binary-formatter streams and an in-memory tree of values. Reading has two
 * phases: Parser first turns the records into a flat table of nodes keyed by object id, because a
 * reference may point at an object that comes later. It then checks the references and copies the
 * nodes reachable from the root into a tree, against a size budget and a depth limit. Writer goes
 * the other way, writing the root class and then a queue of referenced values, with ids from one
 * counter. Both sides translate between variant positions and the stream's type codes through one
 * shared table. Faults in the input travel as a thrown Failure, which Read turns into text.
 */
#include "platform/nrbf.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

namespace bg::nrbf {
namespace {

// std::bit_cast, which libc++ 13 (the browser build's) lacks.
template <class To, class From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    // Copying the bytes keeps this defined behaviour; reading through a cast pointer would break
    // the aliasing rules.
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Entry i is the stream code for alternative i of Primitive and also for the vector at position i
// of Primitives::Arrays, so the three orders must agree. The array takes its size from the
// variant: a new alternative without an entry here compiles, with a zero in its place.
constexpr std::array<PrimitiveType, std::variant_size_v<Primitive>> kPrimitiveOrder = {
    PrimitiveType::Boolean, PrimitiveType::Byte,     PrimitiveType::Char,     PrimitiveType::Double,
    PrimitiveType::Int16,   PrimitiveType::Int32,    PrimitiveType::Int64,    PrimitiveType::SByte,
    PrimitiveType::Single,  PrimitiveType::TimeSpan, PrimitiveType::DateTime, PrimitiveType::UInt16,
    PrimitiveType::UInt32,  PrimitiveType::UInt64,
};
// Compares the number of alternatives alone; that the element types line up has to be kept by
// hand.
static_assert(std::variant_size_v<Primitive> == std::variant_size_v<Primitives::Arrays>);

// The first byte of each record. The numbers are the stream's own, so they can't be renumbered.
enum RecordType : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};

// How a class record declares a member's type. Reader and writer cast straight between this enum
// and the stream's byte, so the values are fixed. A member declared Primitive has its value stored
// bare, while the other kinds are stored as records.
enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// ReadClassInfo compares the byte with this before casting it to BinaryType, so the switches over
// the enum meet named values only. It has to move with the enum's last entry.
constexpr std::uint8_t kLastBinaryType = 7;

// Turns a stream code into a position in kPrimitiveOrder, which is also the variant index to
// build. A code without an alternative gives nullopt, which PrimitiveCode reports as an error.
std::optional<std::size_t> PrimitiveIndex(std::uint8_t code) {
    for (std::size_t i = 0; i < kPrimitiveOrder.size(); ++i) {
        if (static_cast<std::uint8_t>(kPrimitiveOrder[i]) == code) return i;
    }
    return std::nullopt;
}

// Bridges a run-time index to emplace, which needs a compile-time one: the fold expands to one
// comparison per alternative and only the matching one emplaces. With index 2, I = 0 and 1 do
// nothing and I = 2 constructs the third alternative. An index past the end leaves the default,
// the first alternative.
template <class V, std::size_t... I>
V MakeAlternative(std::size_t index, std::index_sequence<I...>) {
    V result;
    ((index == I ? (void)result.template emplace<I>() : (void)0), ...);
    return result;
}

template <class V>
V MakeAlternative(std::size_t index) {
    return MakeAlternative<V>(index, std::make_index_sequence<std::variant_size_v<V>>{});
}

// Thrown inside the reader only; Read turns it into its error text.
struct Failure {
    // Position in the input of the value or record at fault, which Read appends to the message.
    std::size_t Offset = 0;
    std::string What;
};

// Being noreturn, a call to this can end a function that returns a value, as in ReadObject and
// ResolveSlot, without a dummy return.
[[noreturn]] void Fail(std::size_t offset, std::string what) {
    throw Failure{offset, std::move(what)};
}

// The declared type of a class member. The default, Object, accepts any node, which is why
// MemberType{} stands for "no declaration" at the root, for object array elements and for classes
// recorded without types.
struct MemberType {
    BinaryType Binary = BinaryType::Object;
    // A position in kPrimitiveOrder, not the code byte from the stream.
    std::size_t PrimitiveIndex = 0;  // for Primitive and PrimitiveArray
};

// A class definition, shared by all objects that name it through its metadata id. MemberNames and
// Types have the same length, and entry i of both describes slot i of such an object. LibraryName
// stays empty for system classes.
struct ClassInfo {
    std::string Name;
    std::string LibraryName;
    std::vector<std::string> MemberNames;
    std::vector<MemberType> Types;
};

// A value as it sits in the stream, before references are followed.
struct Slot {
    // Ref covers both a reference record and an object nested in place: the nested one becomes a
    // node of its own and the slot keeps its id.
    enum class Kind : std::uint8_t { Null, NullRun, Scalar, Ref };
    Kind What = Kind::Null;
    Primitive Scalar;
    std::int32_t Id = 0;
    std::int32_t Count = 1;  // elements a null run covers
    std::size_t Offset = 0;  // the record's first byte, for errors
};

// One object from the stream. What decides which of the other fields mean anything. Children are
// held as ids in Slots rather than as pointers, so forward references, shared objects and cycles
// can all be represented before they are judged.
struct Node {
    enum class Kind : std::uint8_t { String, PrimitiveArray, StringArray, ObjectArray, Class };
    Kind What = Kind::String;
    std::size_t Offset = 0;
    std::string Text;
    PrimitiveArray PrimitiveValues;
    // Counts elements with null runs expanded, so it can exceed Slots.size(): a reference followed
    // by a run of three nulls is two slots with Length 4.
    std::int32_t Length = 0;  // string and object arrays
    std::size_t ClassIndex = 0;
    std::vector<Slot> Slots;  // class members in order, or array elements
    // True while ResolveNode is working on this node further up the call stack; meeting it again
    // then means a cycle.
    bool Resolving = false;
};

const char* KindName(Node::Kind kind) {
    switch (kind) {
        case Node::Kind::String:
            return "string";
        case Node::Kind::PrimitiveArray:
            return "primitive array";
        case Node::Kind::StringArray:
            return "string array";
        case Node::Kind::ObjectArray:
            return "object array";
        case Node::Kind::Class:
            return "class object";
    }
    return "object";
}

// Parses one stream, once: position, budget and tables carry over from step to step and are not
// reset. The tables grow while records are read and stay fixed during resolving.
class Parser {
public:
    Parser(std::span<const std::uint8_t> bytes, const ReadLimits& limits) : in_(bytes), limits_(limits) {
        budget_ = limits.ExpansionAllowance;
        const std::size_t perByte = limits.ExpansionPerInputByte;
        // The budget is the allowance plus a share per input byte: allowance 1000, 4 per byte and
        // 500 bytes give 3000. Dividing tests for overflow without causing it, and a total that
        // would overflow becomes the largest size_t. The zero test guards the division.
        if (perByte != 0 && bytes.size() > (std::numeric_limits<std::size_t>::max() - budget_) / perByte) {
            budget_ = std::numeric_limits<std::size_t>::max();
        } else {
            budget_ += bytes.size() * perByte;
        }
    }

    Document Run() {
        if (in_.empty()) Fail(0, "empty input");
        if (U8("record type") != kHeader) Fail(0, "stream does not start with a header record");
        // Kept so that a root id missing from the stream is reported where the id was given.
        const std::size_t rootAt = pos_;
        const std::int32_t rootId = I32("root id");
        // Read to move past it; its value has no effect.
        I32("header id");
        const std::size_t versionAt = pos_;
        const std::int32_t major = I32("major version");
        const std::int32_t minor = I32("minor version");
        if (major != 1 || minor != 0) {
            Fail(versionAt, "unsupported version " + std::to_string(major) + "." + std::to_string(minor));
        }

        // Records follow until the end marker, and what comes after the marker is not read. Input
        // that stops without one fails in U8 as truncated.
        for (;;) {
            const std::size_t start = pos_;
            const std::uint8_t type = U8("record type");
            if (type == kMessageEnd) break;
            if (type == kBinaryLibrary) {
                ReadLibrary(start);
            } else if (IsObjectRecord(type)) {
                // A top-level object is at depth 1, and each object nested in its records adds
                // one.
                ReadObject(type, start, 1);
            } else {
                Fail(start, "unexpected record type " + std::to_string(type) + " at top level");
            }
        }

        // Has to wait until the last record, since ids may be used before their object appears,
        // and has to come before resolving: ResolveNode looks ids up with at(), whose out_of_range
        // Read does not catch.
        CheckReferences();
        const auto root = nodeById_.find(rootId);
        if (root == nodeById_.end())
            Fail(rootAt, "root object id " + std::to_string(rootId) + " is not in the stream");
        Document document;
        document.RootId = rootId;
        document.Root = ResolveNode(rootId, rootAt, MemberType{}, 1);
        return document;
    }

private:
    // The records that create a node. The list must match the cases of ReadObject; both the top
    // level and ReadSlot ask here before calling it.
    static bool IsObjectRecord(std::uint8_t type) {
        switch (type) {
            case kClassWithId:
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
            case kBinaryObjectString:
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString:
                return true;
            default:
                return false;
        }
    }

    // Cannot wrap, because pos_ moves forward only after a check that the bytes are there.
    std::size_t Left() const { return in_.size() - pos_; }

    // Compares with what is left instead of adding to pos_, so a huge count can't overflow the
    // test.
    void Need(std::size_t count, const char* what) const {
        if (count > Left()) Fail(pos_, std::string("truncated input reading ") + what);
    }

    std::uint8_t U8(const char* what) {
        Need(1, what);
        return in_[pos_++];
    }

    // Assembles the number byte by byte, so the result doesn't depend on the host's byte order.
    // The bytes 2C 01 00 00 give 0x2C + (0x01 << 8) = 300. Working in the unsigned type keeps the
    // shifts clear of the sign bit.
    template <class T>
    T LittleEndian(const char* what) {
        Need(sizeof(T), what);
        std::make_unsigned_t<T> bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bits |= static_cast<std::make_unsigned_t<T>>(in_[pos_ + i]) << (8 * i);
        }
        pos_ += sizeof(T);
        return static_cast<T>(bits);
    }

    std::int32_t I32(const char* what) { return LittleEndian<std::int32_t>(what); }

    // Reads a length that callers may cast to size_t, since a negative one, which would turn into
    // an enormous size, has failed here. The error points at the number, not past it.
    std::int32_t Count(const char* what) {
        const std::size_t at = pos_;
        const std::int32_t count = I32(what);
        if (count < 0) Fail(at, std::string("negative ") + what + " " + std::to_string(count));
        return count;
    }

    // Reads a string prefixed by its length in bytes. The length comes seven bits at a time,
    // lowest first, with the high bit set on every byte but the last: AC 02 is 0x2C + (2 << 7) =
    // 300.
    std::string String(const char* what) {
        const std::size_t at = pos_;
        std::uint32_t length = 0;
        // Needs no end condition: a fifth byte above 0x07 is rejected, which includes any with the
        // continuation bit set, so the loop ends by then.
        for (int i = 0;; ++i) {
            const std::uint8_t byte = U8(what);
            // The fifth byte may carry only the top bits of a non-negative 32-bit length.
            if (i == 4 && byte > 0x07) Fail(at, std::string("bad length prefix of ") + what);
            length |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0) break;
        }
        // Checked before the string is built, so a false length can't cause a large allocation.
        if (length > Left()) {
            Fail(at, std::string(what) + " length " + std::to_string(length) + " exceeds the " +
                         std::to_string(Left()) + " bytes left");
        }
        std::string text(reinterpret_cast<const char*>(in_.data() + pos_), length);
        pos_ += length;
        return text;
    }

    // Decodes one character of one to four bytes. E2 82 AC starts with 2, then becomes (2 << 6) |
    // 2 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    char32_t Utf8Char() {
        const std::size_t at = pos_;
        const std::uint8_t lead = U8("char");
        if (lead < 0x80) return lead;
        int extra = 0;
        char32_t code = 0;
        // The smallest code that needs this many bytes. A longer spelling of a smaller code is
        // refused: C0 80 decodes to 0, which is below 0x80.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            // Reached by a continuation byte in first place and by leads from F8 up.
            Fail(at, "bad UTF-8 char");
        }
        for (int i = 0; i < extra; ++i) {
            const std::uint8_t next = U8("char");
            if ((next & 0xC0) != 0x80) Fail(at, "bad UTF-8 char");
            code = (code << 6) | (next & 0x3F);
        }
        // Surrogates and codes past 10FFFF are no Unicode characters, even where the bit pattern
        // is well formed.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            Fail(at, "bad UTF-8 char");
        return code;
    }

    // Reads one value of exactly type T, without a type code; the caller already knows the type.
    // bool and char32_t need their own branches: make_unsigned doesn't accept bool, and a char is
    // UTF-8 in the stream rather than four fixed bytes.
    template <class T>
    T Scalar() {
        if constexpr (std::is_same_v<T, bool>) {
            return U8("boolean") != 0;  // any non-zero byte is true, as .NET reads it
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            return U8("byte");
        } else if constexpr (std::is_same_v<T, std::int8_t>) {
            return static_cast<std::int8_t>(U8("sbyte"));
        } else if constexpr (std::is_same_v<T, char32_t>) {
            return Utf8Char();
        } else if constexpr (std::is_same_v<T, float>) {
            return BitCast<float>(LittleEndian<std::uint32_t>("single"));
        } else if constexpr (std::is_same_v<T, double>) {
            return BitCast<double>(LittleEndian<std::uint64_t>("double"));
        } else if constexpr (std::is_same_v<T, TimeSpan>) {
            return TimeSpan{LittleEndian<std::int64_t>("time span")};
        } else if constexpr (std::is_same_v<T, DateTime>) {
            return DateTime{LittleEndian<std::uint64_t>("date time")};
        } else {
            // The 16, 32 and 64-bit integers, signed and unsigned.
            return LittleEndian<T>("integer");
        }
    }

    // The fewest stream bytes one element can take. Array lengths are tested against it before
    // memory is reserved, so a value too high would reject valid arrays.
    template <class T>
    static constexpr std::size_t MinimumSize() {
        if constexpr (std::is_same_v<T, char32_t>) {
            return 1;  // UTF-8, one to four bytes
        } else if constexpr (std::is_same_v<T, TimeSpan> || std::is_same_v<T, DateTime>) {
            return 8;
        } else {
            return sizeof(T);
        }
    }

    // Returns the variant index for a code byte. The caller passes the byte's own offset, because
    // pos_ has moved past it by now.
    std::size_t PrimitiveCode(std::size_t at, std::uint8_t code) const {
        const std::optional<std::size_t> index = PrimitiveIndex(code);
        if (!index) Fail(at, "unsupported primitive type " + std::to_string(code));
        return *index;
    }

    // Creates the right alternative first, so that the visit can tell from its type what to read.
    Primitive ReadPrimitive(std::size_t index) {
        Primitive value = MakeAlternative<Primitive>(index);
        std::visit([this](auto& scalar) { scalar = Scalar<std::decay_t<decltype(scalar)>>(); }, value);
        return value;
    }

    // Library ids live in a table apart from object ids, so the two may overlap without a clash in
    // the reader.
    void ReadLibrary(std::size_t start) {
        const std::int32_t id = I32("library id");
        std::string name = String("library name");
        if (!libraries_.emplace(id, std::move(name)).second)
            Fail(start, "duplicate library id " + std::to_string(id));
    }

    // Registers an object and returns its index in nodes_. An index, unlike a reference, stays
    // valid when nested objects make the vector grow. Id 0 and repeated ids fail, so an id names
    // at most one node.
    std::size_t AddNode(std::int32_t id, std::size_t offset, Node::Kind kind) {
        if (id == 0) Fail(offset, "object id 0");
        if (!nodeById_.emplace(id, nodes_.size()).second)
            Fail(offset, "duplicate object id " + std::to_string(id));
        Node& node = nodes_.emplace_back();
        node.What = kind;
        node.Offset = offset;
        return nodes_.size() - 1;
    }

    // Reads one object record whose type byte at start has been consumed; returns its id.
    std::int32_t ReadObject(std::uint8_t type, std::size_t start, int depth) {
        // Bounds the recursion from here through ReadClassValues or the array loop and ReadSlot
        // back to here. An object at exactly MaxDepth still passes.
        if (depth > limits_.MaxDepth)
            Fail(start, "objects nested deeper than " + std::to_string(limits_.MaxDepth));
        switch (type) {
            case kClassWithId: {
                const std::int32_t id = I32("object id");
                const std::size_t metaAt = pos_;
                // Names the object whose record carried the definition. Objects that borrowed a
                // definition are not entered in classById_, so their ids don't work here.
                const std::int32_t metaId = I32("metadata id");
                const auto meta = classById_.find(metaId);
                if (meta == classById_.end())
                    Fail(metaAt, "unknown class metadata id " + std::to_string(metaId));
                ReadClassValues(AddNode(id, start, Node::Kind::Class), meta->second, depth);
                return id;
            }
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes: {
                const std::int32_t id = I32("object id");
                const std::size_t nodeIndex = AddNode(id, start, Node::Kind::Class);
                const std::size_t classIndex = ReadClassInfo(type);
                // Done before the values are read, so that a nested object of the same class, such
                // as the next node of a list, can already refer to this definition. The emplace
                // can't collide, since AddNode has refused a repeated id.
                classById_.emplace(id, classIndex);
                ReadClassValues(nodeIndex, classIndex, depth);
                return id;
            }
            case kBinaryObjectString: {
                const std::int32_t id = I32("object id");
                const std::size_t index = AddNode(id, start, Node::Kind::String);
                nodes_[index].Text = String("string");
                return id;
            }
            case kArraySinglePrimitive: {
                const std::int32_t id = I32("object id");
                const std::size_t index = AddNode(id, start, Node::Kind::PrimitiveArray);
                const std::size_t lengthAt = pos_;
                const std::int32_t length = Count("array length");
                const std::size_t typeAt = pos_;
                const std::uint8_t code = U8("element type");
                PrimitiveArray array;
                // Chooses the vector type from the code; the visit below then reads elements of
                // that type.
                array.Elements = MakeAlternative<Primitives::Arrays>(PrimitiveCode(typeAt, code));
                std::visit(
                    [&](auto& elements) {
                        using T = typename std::decay_t<decltype(elements)>::value_type;
                        // Runs before the reserve, and divides rather than multiplies so that it
                        // can't overflow. Ten doubles with 79 bytes left fail, as 79 / 8 = 9.
                        if (static_cast<std::size_t>(length) > Left() / MinimumSize<T>()) {
                            Fail(lengthAt, "array length " + std::to_string(length) + " exceeds the " +
                                               std::to_string(Left()) + " bytes left");
                        }
                        elements.reserve(static_cast<std::size_t>(length));
                        for (std::int32_t i = 0; i < length; ++i)
                            elements.push_back(Scalar<T>());
                    },
                    array.Elements);
                nodes_[index].PrimitiveValues = std::move(array);
                return id;
            }
            case kArraySingleObject:
            case kArraySingleString: {
                const std::int32_t id = I32("object id");
                const std::size_t index =
                    AddNode(id, start,
                            type == kArraySingleString ? Node::Kind::StringArray : Node::Kind::ObjectArray);
                const std::int32_t length = Count("array length");
                std::vector<Slot> slots;
                // Unlike a primitive array, a length above the bytes left can be valid here,
                // because a null run covers many elements in a few bytes. Each slot takes at least
                // one byte, though, so the bytes left bound the number of slots.
                slots.reserve(std::min(static_cast<std::size_t>(length), Left()));
                std::int32_t filled = 0;
                while (filled < length) {
                    Slot slot = ReadSlot(depth, true);
                    // Comparing with the room left keeps filled from passing length. In an array
                    // of 5, a reference and a run of 3 fill 4; a run of 2 then fails, as only 1 is
                    // left.
                    if (slot.Count > length - filled) {
                        Fail(slot.Offset,
                             "null run of " + std::to_string(slot.Count) + " overruns the array");
                    }
                    filled += slot.Count;
                    slots.push_back(std::move(slot));
                }
                // The node is looked up by index after the loop, since nested objects may have
                // moved nodes_ in the meantime.
                nodes_[index].Length = length;
                nodes_[index].Slots = std::move(slots);
                return id;
            }
            default:
                break;
        }
        Fail(start, "unexpected record type " + std::to_string(type));
    }

    // Reads a definition in stream order: name, member count, names, then for typed records the
    // type bytes and their details, then the library id unless it is a system class. Returns its
    // index in classes_.
    std::size_t ReadClassInfo(std::uint8_t type) {
        const bool typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
        const bool system = type == kSystemClassWithMembersAndTypes || type == kSystemClassWithMembers;
        ClassInfo info;
        info.Name = String("class name");
        const std::size_t countAt = pos_;
        const std::int32_t count = Count("member count");
        // Every member needs at least a name and a value byte, so this bounds the reservation.
        if (static_cast<std::size_t>(count) > Left() / 2) {
            Fail(countAt, "member count " + std::to_string(count) + " exceeds the " + std::to_string(Left()) +
                              " bytes left");
        }
        info.MemberNames.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i)
            info.MemberNames.push_back(String("member name"));
        // Sized for untyped records too, whose members keep the default Object. ReadClassValues
        // takes its member count from here and then reads every such value as a record.
        info.Types.resize(static_cast<std::size_t>(count));
        if (typed) {
            for (MemberType& memberType : info.Types) {
                const std::size_t at = pos_;
                const std::uint8_t binary = U8("member type");
                if (binary > kLastBinaryType) Fail(at, "bad member type " + std::to_string(binary));
                memberType.Binary = static_cast<BinaryType>(binary);
            }
            // A second pass, because the stream lists all type bytes before any detail. An int, a
            // string and a library class come as the three type bytes, then the int's primitive
            // code, then the class's name and library id; the string adds nothing.
            for (MemberType& memberType : info.Types) {
                switch (memberType.Binary) {
                    case BinaryType::Primitive:
                    case BinaryType::PrimitiveArray: {
                        // Taken in a statement of its own: were pos_ passed next to the U8 call,
                        // the order in which the two arguments are evaluated would be open.
                        const std::size_t at = pos_;
                        memberType.PrimitiveIndex = PrimitiveCode(at, U8("member primitive type"));
                        break;
                    }
                    case BinaryType::SystemClass:
                        // Read only to move past it. The declared class name isn't kept, so
                        // Accepts later checks that the value is some class object, not which one.
                        String("member class name");
                        break;
                    case BinaryType::Class:
                        String("member class name");
                        I32("member library id");
                        break;
                    case BinaryType::String:
                    case BinaryType::Object:
                    case BinaryType::ObjectArray:
                    case BinaryType::StringArray:
                        break;
                }
            }
        }
        // The library must have appeared earlier in the stream. Its name is copied into the
        // definition, so later steps no longer need the id.
        if (!system) {
            const std::size_t at = pos_;
            const std::int32_t libraryId = I32("library id");
            const auto library = libraries_.find(libraryId);
            if (library == libraries_.end()) Fail(at, "unknown library id " + std::to_string(libraryId));
            info.LibraryName = library->second;
        }
        classes_.push_back(std::move(info));
        return classes_.size() - 1;
    }

    // Reads an object's members in the order of its definition. Primitive members sit in the
    // stream as bare values with no record byte; the others go through ReadSlot.
    void ReadClassValues(std::size_t nodeIndex, std::size_t classIndex, int depth) {
        nodes_[nodeIndex].ClassIndex = classIndex;
        // Nested records may add classes and nodes, so nothing is held by reference across reads.
        const std::size_t count = classes_[classIndex].Types.size();
        std::vector<Slot> slots;
        slots.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const MemberType type = classes_[classIndex].Types[i];
            if (type.Binary == BinaryType::Primitive) {
                Slot& slot = slots.emplace_back();
                slot.What = Slot::Kind::Scalar;
                slot.Offset = pos_;
                slot.Scalar = ReadPrimitive(type.PrimitiveIndex);
            } else {
                slots.push_back(ReadSlot(depth, false));
            }
        }
        nodes_[nodeIndex].Slots = std::move(slots);
    }

    // One member value or array element that is a record of its own.
    Slot ReadSlot(int depth, bool inArray) {
        // Loops because library records may stand in front of a value. They are stored and
        // skipped, and the next record is tried.
        for (;;) {
            Slot slot;
            slot.Offset = pos_;
            const std::uint8_t type = U8("record type");
            switch (type) {
                case kBinaryLibrary:
                    ReadLibrary(slot.Offset);
                    continue;
                case kMemberReference:
                    slot.What = Slot::Kind::Ref;
                    // The object may not have been read yet, so the id isn't looked up here;
                    // CheckReferences does that at the end.
                    slot.Id = I32("reference id");
                    return slot;
                case kObjectNull:
                    // A fresh Slot is already a Null that covers one element.
                    return slot;
                case kObjectNullMultiple256:
                case kObjectNullMultiple: {
                    // Each class member needs a slot of its own so that slots and names stay
                    // aligned; a run would cover several members with one slot.
                    if (!inArray) Fail(slot.Offset, "null run outside an array");
                    slot.What = Slot::Kind::NullRun;
                    slot.Count = type == kObjectNullMultiple256 ? U8("null count") : I32("null count");
                    // A negative count would make the array loop's filled run backwards.
                    if (slot.Count <= 0) Fail(slot.Offset, "null run of " + std::to_string(slot.Count));
                    return slot;
                }
                case kMemberPrimitiveTyped: {
                    const std::size_t at = pos_;
                    slot.What = Slot::Kind::Scalar;
                    slot.Scalar = ReadPrimitive(PrimitiveCode(at, U8("primitive type")));
                    return slot;
                }
                default:
                    if (!IsObjectRecord(type)) {
                        Fail(slot.Offset, "unexpected record type " + std::to_string(type) + " in a value");
                    }
                    slot.What = Slot::Kind::Ref;
                    // The nested object is stored as a node and linked by id, so from here on it
                    // resolves just like a reference.
                    slot.Id = ReadObject(type, slot.Offset, depth + 1);
                    return slot;
            }
        }
    }

    // Covers every node, including those the root doesn't lead to, so a dangling id fails even in
    // an unused object.
    void CheckReferences() const {
        for (const Node& node : nodes_) {
            for (const Slot& slot : node.Slots) {
                if (slot.What == Slot::Kind::Ref && !nodeById_.contains(slot.Id)) {
                    Fail(slot.Offset, "reference to missing object id " + std::to_string(slot.Id));
                }
            }
        }
    }

    // Takes units from the budget before the matching memory is allocated. An object referenced
    // twice is copied twice, so a short stream can describe a huge tree: arrays that each hold the
    // next one twice, 30 levels deep, end in 2^30 copies of the last.
    void Charge(std::size_t units, std::size_t offset) {
        if (units > budget_) Fail(offset, "object expands the stream beyond the size limit");
        budget_ -= units;
    }

    // Whether a node may stand where this type was declared. For a primitive array the element
    // type has to match as well. Primitive accepts no node, since a bare primitive never becomes
    // one.
    static bool Accepts(const MemberType& type, const Node& node) {
        switch (type.Binary) {
            case BinaryType::Object:
                return true;
            case BinaryType::String:
                return node.What == Node::Kind::String;
            case BinaryType::SystemClass:
            case BinaryType::Class:
                return node.What == Node::Kind::Class;
            case BinaryType::ObjectArray:
                return node.What == Node::Kind::ObjectArray;
            case BinaryType::StringArray:
                return node.What == Node::Kind::StringArray;
            case BinaryType::PrimitiveArray:
                return node.What == Node::Kind::PrimitiveArray &&
                       node.PrimitiveValues.Elements.index() == type.PrimitiveIndex;
            case BinaryType::Primitive:
                return false;
        }
        return false;
    }

    // Turns a slot into a value. Null passes for any declared type. A null run is no single value,
    // so the array cases of ResolveNode expand it before calling this, and one that arrives here
    // ends in the failure below.
    Value ResolveSlot(const Slot& slot, const MemberType& type, int depth) {
        switch (slot.What) {
            case Slot::Kind::Null:
                return Value{};
            case Slot::Kind::NullRun:
                break;  // arrays expand runs themselves
            case Slot::Kind::Scalar:
                // A primitive can also arrive as a record with its own type code, which fits a
                // member or element declared Object but not, say, a string array's element.
                if (type.Binary != BinaryType::Primitive && type.Binary != BinaryType::Object) {
                    Fail(slot.Offset, "primitive value where an object was declared");
                }
                Charge(1, slot.Offset);
                return Value{slot.Scalar};
            case Slot::Kind::Ref:
                return ResolveNode(slot.Id, slot.Offset, type, depth);
        }
        Fail(slot.Offset, "null run outside an array");
    }

    // Builds the value for one node, recursing into its children. The result is a copy, so two
    // references to the same object give two independent values. The id must exist, which Run has
    // made sure of. refOffset is where the reference stands and is used for faults of the
    // reference; faults of size point at the object itself.
    Value ResolveNode(std::int32_t id, std::size_t refOffset, const MemberType& type, int depth) {
        const std::size_t index = nodeById_.at(id);
        if (nodes_[index].Resolving)
            Fail(refOffset, "reference cycle through object id " + std::to_string(id));
        if (!Accepts(type, nodes_[index])) {
            Fail(refOffset, "object id " + std::to_string(id) + " is a " + KindName(nodes_[index].What) +
                                ", not the declared type");
        }
        // Needed besides the check in ReadObject: a chain of top-level objects linked by
        // references is parsed at depth 1 throughout but nests one level per link here.
        if (depth > limits_.MaxDepth) {
            Fail(refOffset, "objects nested deeper than " + std::to_string(limits_.MaxDepth));
        }
        nodes_[index].Resolving = true;
        Value value;
        const Node& node = nodes_[index];  // nodes_ no longer grows once parsing is done
        switch (node.What) {
            case Node::Kind::String:
                // The extra 1 gives empty strings, arrays and classes a cost too.
                Charge(1 + node.Text.size(), node.Offset);
                value = Value{node.Text};
                break;
            case Node::Kind::PrimitiveArray:
                Charge(1 + node.PrimitiveValues.Size(), node.Offset);
                value = Value{node.PrimitiveValues};
                break;
            case Node::Kind::StringArray: {
                // Charged on the expanded length and before the reserve, since a few bytes of null
                // run can stand for a very long array.
                Charge(1 + static_cast<std::size_t>(node.Length), node.Offset);
                StringArray strings;
                strings.reserve(static_cast<std::size_t>(node.Length));
                const MemberType elementType{BinaryType::String};
                for (const Slot& slot : node.Slots) {
                    if (slot.What == Slot::Kind::NullRun) {
                        strings.insert(strings.end(), static_cast<std::size_t>(slot.Count), std::nullopt);
                    } else if (slot.What == Slot::Kind::Null) {
                        strings.emplace_back();
                    } else {
                        Value element = ResolveSlot(slot, elementType, depth + 1);
                        // The pointer can't be null: nulls were handled above, and with String
                        // declared ResolveSlot either returns a string or fails.
                        strings.emplace_back(std::move(*element.As<std::string>()));
                    }
                }
                value = Value{std::move(strings)};
                break;
            }
            case Node::Kind::ObjectArray: {
                Charge(1 + static_cast<std::size_t>(node.Length), node.Offset);
                ObjectArray objects;
                objects.reserve(static_cast<std::size_t>(node.Length));
                for (const Slot& slot : node.Slots) {
                    if (slot.What == Slot::Kind::NullRun) {
                        objects.insert(objects.end(), static_cast<std::size_t>(slot.Count), Value{});
                    } else {
                        // Elements have no declared type, so anything is accepted; a single null
                        // comes back as an empty Value.
                        objects.push_back(ResolveSlot(slot, MemberType{}, depth + 1));
                    }
                }
                value = Value{std::move(objects)};
                break;
            }
            case Node::Kind::Class: {
                const ClassInfo& info = classes_[node.ClassIndex];
                Charge(1 + info.MemberNames.size(), node.Offset);
                ClassObject object;
                object.ClassName = info.Name;
                object.LibraryName = info.LibraryName;
                object.Members.reserve(info.MemberNames.size());
                for (std::size_t i = 0; i < info.MemberNames.size(); ++i) {
                    // Names are copied into every object, so they count each time. An object with
                    // members x and y costs 1 + 2 for itself and 1 + 1 for the names, before its
                    // values.
                    Charge(info.MemberNames[i].size(), node.Offset);
                    object.Members.push_back(
                        Member{info.MemberNames[i], ResolveSlot(node.Slots[i], info.Types[i], depth + 1)});
                }
                value = Value{std::move(object)};
                break;
            }
        }
        // Cleared once the node is complete, so a later reference to it counts as sharing and not
        // as a cycle. A failure skips this, but it also ends the parse.
        nodes_[index].Resolving = false;
        return value;
    }

    // A view: the caller's bytes must outlive the parser.
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    ReadLimits limits_;
    // What resolving may still produce; see Charge.
    std::size_t budget_ = 0;
    std::vector<Node> nodes_;
    // Object id to index in nodes_.
    std::unordered_map<std::int32_t, std::size_t> nodeById_;
    std::vector<ClassInfo> classes_;
    // Id of the object that carried a definition to index in classes_.
    std::unordered_map<std::int32_t, std::size_t> classById_;
    std::unordered_map<std::int32_t, std::string> libraries_;
};

// Writes one stream. It keeps pointers into the caller's tree until Run returns, so the tree must
// not change meanwhile, and its ids and tables belong to a single output, so each Writer serves
// one Run.
class Writer {
public:
    std::vector<std::uint8_t> Run(const ClassObject& root) {
        U8(kHeader);
        // The header: root id, header id, then version 1.0. The root id is written before any id
        // is handed out, so the 1 here relies on nextId_ starting at 1 and on the root taking the
        // first id below.
        I32(1);
        I32(-1);
        I32(1);
        I32(0);
        const std::int32_t rootId = nextId_++;
        WriteClass(rootId, root);
        // Breadth-first, as .NET writes: each object follows everything referenced before it.
        for (std::size_t next = 0; next < pending_.size(); ++next) {
            // Copies the pair for the same reason: a reference into pending_ could dangle as soon
            // as the object queues its own children.
            const auto [id, value] = pending_[next];
            // Four cases are enough, since Reference isn't called for nulls, strings or
            // primitives; those are written where they occur.
            if (const auto* object = value->As<ClassObject>()) {
                WriteClass(id, *object);
            } else if (const auto* primitives = value->As<PrimitiveArray>()) {
                WritePrimitiveArray(id, *primitives);
            } else if (const auto* strings = value->As<StringArray>()) {
                WriteStringArray(id, *strings);
            } else if (const auto* objects = value->As<ObjectArray>()) {
                WriteObjectArray(id, *objects);
            }
        }
        U8(kMessageEnd);
        return std::move(out_);
    }

private:
    void U8(std::uint8_t byte) { out_.push_back(byte); }

    // Appends the lowest byte first, so 300 as a 32-bit value becomes 2C 01 00 00. The buffer is a
    // parameter because WriteClass assembles its metadata apart from out_.
    template <class T>
    static void LittleEndian(std::vector<std::uint8_t>& out, T value) {
        const auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }

    template <class T>
    void LittleEndian(T value) {
        LittleEndian(out_, value);
    }

    // The format stores counts as signed 32-bit numbers, so sizes have to stay within that range;
    // the assert states this precondition.
    static std::int32_t Count32(std::size_t count) {
        assert(count <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
        return static_cast<std::int32_t>(count);
    }

    void I32(std::int32_t value) { LittleEndian(value); }

    // The counterpart of Parser::String, with the length in bytes rather than characters. For 300
    // the first byte is the low seven bits with the high bit set, AC, and 300 >> 7 = 2 follows as
    // the last byte.
    static void String(std::vector<std::uint8_t>& out, std::string_view text) {
        auto length = static_cast<std::uint32_t>(Count32(text.size()));
        while (length >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), text.begin(), text.end());
    }

    void String(std::string_view text) { String(out_, text); }

    // Encodes one character so that Utf8Char can read it back. A code that isn't a valid character
    // trips the assert; with asserts compiled out it is replaced by U+FFFD, written EF BF BD,
    // since the reader would reject the original.
    void Utf8(char32_t code) {
        const bool valid = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        assert(valid && "char is not a Unicode scalar value");
        if (!valid) code = 0xFFFD;
        if (code < 0x80) {
            U8(static_cast<std::uint8_t>(code));
        } else if (code < 0x800) {
            U8(static_cast<std::uint8_t>(0xC0 | (code >> 6)));
            U8(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            U8(static_cast<std::uint8_t>(0xE0 | (code >> 12)));
            U8(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
            U8(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
        } else {
            U8(static_cast<std::uint8_t>(0xF0 | (code >> 18)));
            U8(static_cast<std::uint8_t>(0x80 | ((code >> 12) & 0x3F)));
            U8(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
            U8(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
        }
    }

    // Writes the bare value in the form Parser::Scalar reads, so the branches of the two must
    // change together. The type code is the caller's job.
    template <class T>
    void Scalar(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            U8(value ? 1 : 0);
        } else if constexpr (std::is_same_v<T, char32_t>) {
            Utf8(value);
        } else if constexpr (std::is_same_v<T, float>) {
            LittleEndian(BitCast<std::uint32_t>(value));
        } else if constexpr (std::is_same_v<T, double>) {
            LittleEndian(BitCast<std::uint64_t>(value));
        } else if constexpr (std::is_same_v<T, TimeSpan>) {
            LittleEndian(value.Ticks);
        } else if constexpr (std::is_same_v<T, DateTime>) {
            LittleEndian(value.Bits);
        } else {
            LittleEndian(value);
        }
    }

    void Scalar(const Primitive& value) {
        std::visit([this](const auto& scalar) { Scalar(scalar); }, value);
    }

    // Returns the id of a library, writing its record on first use. As that goes straight to out_,
    // this must not be called in the middle of another record.
    std::int32_t Library(const std::string& name) {
        const auto found = libraries_.find(name);
        if (found != libraries_.end()) return found->second;
        const std::int32_t id = nextId_++;
        libraries_.emplace(name, id);
        U8(kBinaryLibrary);
        I32(id);
        String(name);
        return id;
    }

    // The type to declare for a member, derived from the value it holds now. A null falls to
    // Object, which accepts anything on reading. Two objects of one class can therefore differ in
    // metadata, for instance when a member is a string in one and null in the other.
    static BinaryType TypeOfValue(const Value& value) {
        return std::visit(
            [](const auto& data) {
                using T = std::decay_t<decltype(data)>;
                if constexpr (std::is_same_v<T, Primitive>) {
                    return BinaryType::Primitive;
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return BinaryType::String;
                } else if constexpr (std::is_same_v<T, PrimitiveArray>) {
                    return BinaryType::PrimitiveArray;
                } else if constexpr (std::is_same_v<T, StringArray>) {
                    return BinaryType::StringArray;
                } else if constexpr (std::is_same_v<T, ObjectArray>) {
                    return BinaryType::ObjectArray;
                } else if constexpr (std::is_same_v<T, ClassObject>) {
                    return data.LibraryName.empty() ? BinaryType::SystemClass : BinaryType::Class;
                } else {
                    return BinaryType::Object;
                }
            },
            value.Data);
    }

    void WriteClass(std::int32_t id, const ClassObject& object) {
        // Libraries come first: a class record may only name libraries already in the stream.
        const bool system = object.LibraryName.empty();
        // The 0 is a filler; for a system class no library id is written.
        const std::int32_t libraryId = system ? 0 : Library(object.LibraryName);
        // The metadata below names the libraries of nested classes, so they are registered now,
        // while no record is open. This is also what lets libraries_.at further down find each of
        // them.
        for (const Member& member : object.Members) {
            const auto* nested = member.Data.As<ClassObject>();
            if (nested && !nested->LibraryName.empty()) Library(nested->LibraryName);
        }

        // Everything that follows the object id in a full class record, built apart from out_ so
        // that its bytes can serve as the key for spotting a repeated definition.
        std::vector<std::uint8_t> meta;
        String(meta, object.ClassName);
        LittleEndian(meta, Count32(object.Members.size()));
        for (const Member& member : object.Members)
            String(meta, member.Name);
        // Type bytes for all members first and details afterwards, in the order ReadClassInfo
        // expects. Strings, nulls, string arrays and object arrays have no detail.
        for (const Member& member : object.Members)
            meta.push_back(static_cast<std::uint8_t>(TypeOfValue(member.Data)));
        for (const Member& member : object.Members) {
            if (const auto* scalar = member.Data.As<Primitive>()) {
                meta.push_back(static_cast<std::uint8_t>(TypeOf(*scalar)));
            } else if (const auto* primitives = member.Data.As<PrimitiveArray>()) {
                meta.push_back(static_cast<std::uint8_t>(primitives->ElementType()));
            } else if (const auto* nested = member.Data.As<ClassObject>()) {
                String(meta, nested->ClassName);
                if (!nested->LibraryName.empty()) {
                    LittleEndian(meta, libraries_.at(nested->LibraryName));
                }
            }
        }
        if (!system) LittleEndian(meta, libraryId);

        // With identical names, types and library, a short record pointing at the first such
        // object is enough. If the first had id 1, an equal one with id 7 is written as the type
        // byte, 7 and 1, followed by its values.
        const auto seen = metadataIds_.find(meta);
        if (seen != metadataIds_.end()) {
            U8(kClassWithId);
            I32(id);
            I32(seen->second);
        } else {
            U8(system ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
            I32(id);
            // The object id stands between the type byte and the metadata. It differs for each
            // object, so it has to stay out of the key.
            out_.insert(out_.end(), meta.begin(), meta.end());
            metadataIds_.emplace(std::move(meta), id);
        }

        // Values go in the order of the metadata, as the reader pairs them by position. Primitives
        // are bare because their type has just been declared.
        for (const Member& member : object.Members) {
            if (const auto* scalar = member.Data.As<Primitive>()) {
                Scalar(*scalar);
            } else if (const auto* text = member.Data.As<std::string>()) {
                StringRecord(*text);
            } else if (member.Data.IsNull()) {
                U8(kObjectNull);
            } else {
                Reference(member.Data);
            }
        }
    }

    // Reserves an id and writes a reference to an object that doesn't exist in the stream yet; Run
    // writes it when the queue gets there. The queue stores the address of the value, which
    // therefore must be the one inside the tree and not a temporary copy.
    void Reference(const Value& value) {
        const std::int32_t id = nextId_++;
        pending_.emplace_back(id, &value);
        U8(kMemberReference);
        I32(id);
    }

    // Writes a string in full once and afterwards as a reference: if the first "Bomb" got id 5,
    // the next is a reference to 5. Reading it back gives each place its own copy.
    void StringRecord(const std::string& text) {
        const auto seen = stringIds_.find(text);
        if (seen != stringIds_.end()) {
            U8(kMemberReference);
            I32(seen->second);
            return;
        }
        const std::int32_t id = nextId_++;
        stringIds_.emplace(text, id);
        U8(kBinaryObjectString);
        I32(id);
        String(text);
    }

    // Picks the shortest record: one byte for a single null, two for up to 255, five beyond that.
    // Zero writes nothing, so callers can flush their count without testing it, and the reader,
    // which refuses empty runs, doesn't meet one.
    void NullRun(std::size_t count) {
        if (count == 0) {
            return;
        } else if (count == 1) {
            U8(kObjectNull);
        } else if (count <= 255) {
            U8(kObjectNullMultiple256);
            U8(static_cast<std::uint8_t>(count));
        } else {
            U8(kObjectNullMultiple);
            I32(Count32(count));
        }
    }

    // The element type is written once, ahead of the elements, which then follow bare.
    void WritePrimitiveArray(std::int32_t id, const PrimitiveArray& array) {
        U8(kArraySinglePrimitive);
        I32(id);
        I32(Count32(array.Size()));
        U8(static_cast<std::uint8_t>(array.ElementType()));
        std::visit(
            [this](const auto& elements) {
                // Named, because a vector<bool> hands out proxies rather than bools.
                using Element = typename std::decay_t<decltype(elements)>::value_type;
                for (const auto& element : elements)
                    Scalar<Element>(element);
            },
            array.Elements);
    }

    void WriteStringArray(std::int32_t id, const StringArray& strings) {
        U8(kArraySingleString);
        I32(id);
        I32(Count32(strings.size()));
        // Nulls are counted and written only when a string or the end of the array is reached.
        // "a", null, null, "b", null becomes a string, a run of two, a string and a single null.
        std::size_t nulls = 0;
        for (const std::optional<std::string>& text : strings) {
            if (!text) {
                ++nulls;
                continue;
            }
            NullRun(nulls);
            nulls = 0;
            StringRecord(*text);
        }
        // Nulls at the end still have to be written: the declared length includes them, and the
        // reader goes on until it is filled.
        NullRun(nulls);
    }

    void WriteObjectArray(std::int32_t id, const ObjectArray& objects) {
        U8(kArraySingleObject);
        I32(id);
        I32(Count32(objects.size()));
        std::size_t nulls = 0;
        for (const Value& element : objects) {
            if (element.IsNull()) {
                ++nulls;
                continue;
            }
            NullRun(nulls);
            nulls = 0;
            if (const auto* scalar = element.As<Primitive>()) {
                // Elements of an object array have no declared type, so a primitive brings its own
                // code, unlike a primitive class member.
                U8(kMemberPrimitiveTyped);
                U8(static_cast<std::uint8_t>(TypeOf(*scalar)));
                Scalar(*scalar);
            } else if (const auto* text = element.As<std::string>()) {
                StringRecord(*text);
            } else {
                Reference(element);
            }
        }
        // Flushes the nulls at the end, as in WriteStringArray.
        NullRun(nulls);
    }

    std::vector<std::uint8_t> out_;
    // One counter for objects, strings and libraries. It starts at 1 to match the root id in the
    // header.
    std::int32_t nextId_ = 1;
    // Values that have been referenced but not yet written, with the ids promised for them;
    // entries stay after being written.
    std::vector<std::pair<std::int32_t, const Value*>> pending_;
    std::unordered_map<std::string, std::int32_t> libraries_;
    std::unordered_map<std::string, std::int32_t> stringIds_;
    // Metadata bytes to the id of the first object written with them. An ordered map, because
    // vectors can be compared but the standard library has no hash for them.
    std::map<std::vector<std::uint8_t>, std::int32_t> metadataIds_;
};

}  // namespace

PrimitiveType TypeOf(const Primitive& value) {
    return kPrimitiveOrder[value.index()];
}

// Depends on which vector type is held, not on its contents, so an empty array still has an
// element type.
PrimitiveType PrimitiveArray::ElementType() const {
    return kPrimitiveOrder[Elements.index()];
}

std::size_t PrimitiveArray::Size() const {
    return std::visit([](const auto& elements) { return elements.size(); }, Elements);
}

// Returns the first member of that name, or null. The pointer leads into Members and lasts only as
// long as that vector isn't changed.
const Value* ClassObject::Find(std::string_view name) const {
    for (const Member& member : Members) {
        if (member.Name == name) return &member.Data;
    }
    return nullptr;
}

Value* ClassObject::Find(std::string_view name) {
    // Casting the const away is sound because this overload runs on an object that isn't const.
    return const_cast<Value*>(static_cast<const ClassObject*>(this)->Find(name));
}

// Returns the document, or nullopt with a message such as "empty input at byte 0". error may be
// null and is left alone on success. Running out of memory is reported in the same way as bad
// input; other exceptions would pass through.
std::optional<Document> Read(std::span<const std::uint8_t> bytes, std::string* error,
                             const ReadLimits& limits) {
    try {
        Parser parser(bytes, limits);
        return parser.Run();
    } catch (const Failure& failure) {
        if (error) *error = failure.What + " at byte " + std::to_string(failure.Offset);
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
    }
    return std::nullopt;
}

// Searches the tree, root included, for a class object with exactly this name that has at least
// the given members; with no member names given, the class name decides alone. Returns the first
// match in tree order, or null. The pointer leads into root.
const ClassObject* FindClass(const Value& root, std::string_view className,
                             std::span<const std::string_view> memberNames) {
    // An explicit stack, since trees built in code have no depth limit.
    std::vector<const Value*> stack{&root};
    while (!stack.empty()) {
        const Value* value = stack.back();
        stack.pop_back();
        if (const auto* object = value->As<ClassObject>()) {
            const bool match =
                object->ClassName == className &&
                std::all_of(memberNames.begin(), memberNames.end(),
                            [&](std::string_view name) { return object->Find(name) != nullptr; });
            // Tested before the children are pushed, so an outer object wins over a match inside
            // it.
            if (match) return object;
            // Pushed in reverse, so the first member is popped first and the search follows the
            // order of the tree.
            for (auto it = object->Members.rbegin(); it != object->Members.rend(); ++it)
                stack.push_back(&it->Data);
        } else if (const auto* objects = value->As<ObjectArray>()) {
            for (auto it = objects->rbegin(); it != objects->rend(); ++it)
                stack.push_back(&*it);
        }
    }
    return nullptr;
}

// Uses a new Writer for each call, because ids and the tables of strings, libraries and
// definitions hold for one stream only.
std::vector<std::uint8_t> Write(const ClassObject& root) {
    return Writer().Run(root);
}

}  // namespace bg::nrbf
