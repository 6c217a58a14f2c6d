/*
 * Checks that an NRBF reader and writer agree with each other and with byte streams put together
 * by hand. The stream builder appends records piece by piece, and the tests feed its bytes to Read
 * or compare them with what Write produces. Two fixture objects supply the round trips and then
 * serve as seeds for truncation and random damage. Tables of hand-built streams cover layouts the
 * writer does not choose, and malformed input that must fail with a given message. Decoded trees
 * are inspected through pointers into the document, so the document has to outlive them.
 */
#include "platform/nrbf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace bg::nrbf;

// Record and type codes, spelled out so the streams below read like a hex dump with notes.
enum : std::uint8_t {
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
// How a class record declares a member. These numbers overlap the record codes above and the
// primitive codes below, so only a byte's position tells them apart: 1 is a ClassWithId record, a
// string member or a Boolean.
enum : std::uint8_t {
    kPrim = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kStringArray = 6,
    kPrimArray = 7
};
// Element or value type that follows a kPrim or kPrimArray declaration. Decimal appears only in
// the malformed table, where the reader must refuse it.
enum : std::uint8_t { kBoolean = 1, kDecimal = 5, kDouble = 6, kInt16 = 7, kInt32 = 8 };

struct MemberDecl {
    // The defaults make {"Credit"} a complete Int32 member. Arguments that the chosen binary type
    // does not use are never written, so {"D", kStringArray} may leave Primitive at its default.
    MemberDecl(std::string name, std::uint8_t binary = kPrim, std::uint8_t primitive = kInt32,
               std::string className = {}, std::int32_t libraryId = 0)
        : Name(std::move(name)),
          Binary(binary),
          Primitive(primitive),
          ClassName(std::move(className)),
          LibraryId(libraryId) {}

    std::string Name;
    std::uint8_t Binary = kPrim;
    std::uint8_t Primitive = kInt32;
    std::string ClassName;
    std::int32_t LibraryId = 0;
};

// Hand assembly of streams as another writer might lay them out.
struct Stream {
    // Builders append here and return the stream itself, so records chain. A call may stop in the
    // middle of a record, with the next calls supplying its values. ReferenceChain also patches a
    // byte here directly.
    std::vector<std::uint8_t> Data;

    std::size_t Size() const { return Data.size(); }
    Stream& Byte(std::uint8_t value) {
        Data.push_back(value);
        return *this;
    }
    Stream& Bytes(std::initializer_list<std::uint8_t> values) {
        Data.insert(Data.end(), values);
        return *this;
    }
    // Little-endian, lowest byte first: -2 becomes FE FF FF FF. The cast to unsigned comes before
    // the shift so that negative values shift in zeros on any compiler.
    Stream& Int(std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            Data.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        return *this;
    }
    // A length prefix holds seven bits per byte, with the top bit meaning that more follow. Text
    // under 128 bytes therefore needs just one prefix byte, and the check stops a longer text from
    // silently writing a wrong one.
    Stream& Str(std::string_view text) {
        EXPECT_LT(text.size(), 0x80u);
        Byte(static_cast<std::uint8_t>(text.size()));
        Data.insert(Data.end(), text.begin(), text.end());
        return *this;
    }
    // Seventeen bytes: the record type, then four integers, of which the last two are version 1.0.
    // Offsets in the expected errors build on this: the version starts at byte 9 and the first
    // record after the header at byte 17.
    Stream& Header(std::int32_t rootId) { return Byte(0).Int(rootId).Int(-1).Int(1).Int(0); }
    Stream& Library(std::int32_t id, std::string_view name) { return Byte(kBinaryLibrary).Int(id).Str(name); }
    Stream& Text(std::int32_t id, std::string_view text) {
        return Byte(kBinaryObjectString).Int(id).Str(text);
    }
    Stream& Ref(std::int32_t id) { return Byte(kMemberReference).Int(id); }
    Stream& End() { return Byte(kMessageEnd); }
    // A ClassWithMembersAndTypes, or its system twin when libraryId is 0; the member values follow.
    Stream& Class(std::int32_t id, std::string_view name, const std::vector<MemberDecl>& members,
                  std::int32_t libraryId) {
        // A zero libraryId selects the system form, which has no library id at its end, so zero
        // cannot be used as a real library here.
        Byte(libraryId ? kClassWithMembersAndTypes : kSystemClassWithMembersAndTypes).Int(id).Str(name);
        Int(static_cast<std::int32_t>(members.size()));
        // The format groups the metadata by kind, not by member: all names, then all binary types,
        // then the extra type details. Two Int32 members X and Y give "X" "Y", 0 0, 8 8. Merging
        // these loops would produce a different stream.
        for (const MemberDecl& m : members)
            Str(m.Name);
        for (const MemberDecl& m : members)
            Byte(m.Binary);
        // Strings, objects and string arrays have no extra details, so they add nothing in this
        // pass. A kClass member adds its class name and then its library id, while a kSystemClass
        // member adds the name alone.
        for (const MemberDecl& m : members) {
            if (m.Binary == kPrim || m.Binary == kPrimArray) Byte(m.Primitive);
            if (m.Binary == kSystemClass || m.Binary == kClass) Str(m.ClassName);
            if (m.Binary == kClass) Int(m.LibraryId);
        }
        return libraryId ? Int(libraryId) : *this;
    }
    // Each element takes a whole byte, and raw bytes are accepted so that a test controls exactly
    // what is stored. The length comes before the element type.
    Stream& BoolArray(std::int32_t id, std::initializer_list<std::uint8_t> values) {
        Byte(kArraySinglePrimitive).Int(id).Int(static_cast<std::int32_t>(values.size())).Byte(kBoolean);
        return Bytes(values);
    }
};

// The failed expectation reports the reader's message but does not end the calling test. The
// result may be empty, so callers check it before dereferencing.
std::optional<Document> ReadOk(const std::vector<std::uint8_t>& bytes) {
    std::string error;
    std::optional<Document> document = Read(bytes, &error);
    EXPECT_TRUE(document) << error;
    return document;
}

// A missing member, a value that is no primitive array and an array of other elements all give an
// empty vector. A comparison with a non-empty expectation then fails cleanly instead of
// dereferencing null.
std::vector<bool> Bools(const Value* value) {
    const PrimitiveArray* array = value ? value->As<PrimitiveArray>() : nullptr;
    const auto* bools = array ? std::get_if<std::vector<bool>>(&array->Elements) : nullptr;
    return bools ? *bools : std::vector<bool>{};
}

// Serves as the expected member order and as the list of names FindClass must match. It has to
// stay in step with the members in SaveDataShaped, in both order and number.
constexpr std::array<std::string_view, 23> kSaveDataMembers = {
    "Credit",      "Characters",      "Character",    "Vehicles",         "Vehicle",    "HomeLevel",
    "TreePlanted", "TreeHarvestTime", "DungeonLevel", "DungeonScore",     "RaceLevel",  "BlastRange",
    "ExtraBomb",   "FireSuit",        "PassThrough",  "RemoteDetonator",  "SpeedShoes", "GameFinished",
    "Sound",       "Music",           "Vibration",    "TargetVisibility", "Ads",
};

// Distinct values everywhere, so a member read into the wrong slot shows.
ClassObject SaveDataShaped() {
    std::vector<bool> characters(36, false);
    // Setting the first and the last element exposes an array that is shifted or cut short by one.
    characters[0] = characters[35] = true;
    std::vector<bool> vehicles(12, false);
    vehicles[0] = vehicles[7] = true;
    std::vector<bool> planted(9, false);
    planted[2] = true;
    // Seven slots keep the same text, so the writer gets repeated strings to share. Slot 4 uses
    // another date style, which must come through as plain text, and the last slot is null, so the
    // array ends in a null.
    StringArray harvest(9, std::string("12/23/2026 1:27:20 AM"));
    harvest[4] = "23.12.2026 01:27:20";
    harvest[8] = std::nullopt;

    ClassObject save;
    save.ClassName = "SaveData";
    save.LibraryName = "Blastgrid, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    save.Members = {
        {"Credit", std::int32_t{100}},
        {"Characters", PrimitiveArray{characters}},
        {"Character", std::int32_t{3}},
        {"Vehicles", PrimitiveArray{vehicles}},
        {"Vehicle", std::int32_t{4}},
        {"HomeLevel", std::int32_t{5}},
        {"TreePlanted", PrimitiveArray{planted}},
        {"TreeHarvestTime", harvest},
        {"DungeonLevel", std::int32_t{16}},
        {"DungeonScore", std::int32_t{-7}},
        {"RaceLevel", std::int32_t{8}},
        {"BlastRange", std::int32_t{9}},
        {"ExtraBomb", std::int32_t{10}},
        {"FireSuit", true},
        {"PassThrough", false},
        {"RemoteDetonator", true},
        {"SpeedShoes", std::int32_t{2147483647}},
        {"GameFinished", false},
        {"Sound", true},
        {"Music", false},
        {"Vibration", true},
        {"TargetVisibility", false},
        {"Ads", true},
    };
    return save;
}

// Every kind of value the writer can infer a member type for, nested classes and shared metadata included.
ClassObject EveryValueKind() {
    // Both points have the same class, library and member names but different values. Metadata can
    // be shared between them, and mixing up their values would show.
    ClassObject point{"Point", "Geometry", {{"X", std::int16_t{-3}}, {"Y", std::int16_t{4}}}};
    ClassObject otherPoint{"Point", "Geometry", {{"X", std::int16_t{30}}, {"Y", std::int16_t{-40}}}};
    ClassObject systemPair{"System.Pair", "", {{"Key", "k"}, {"Value", 2.5}}};
    // The gaps are chosen for null runs of different sizes: single nulls at 0, 2 and 4, then 256
    // nulls from 6 to 261, one more than a one-byte count can hold, and 337 after "c". The second
    // "a" repeats an earlier string.
    StringArray sparse(600);
    sparse[1] = "a";
    sparse[3] = "b";
    sparse[5] = "a";
    sparse[262] = "c";
    ObjectArray objects{Value{}, std::int64_t{-9}, "b",
                        Value{}, Value{},          point,
                        1.5f,    Value{},          PrimitiveArray{std::vector<std::uint8_t>{1, 2}}};
    // Nine elements grow to 309 with nulls, and the character goes in as the last. A miscounted
    // run of 300 would move or lose it.
    objects.resize(objects.size() + 300);
    objects.push_back(char32_t{U'\u00e9'});
    // Values sit at awkward edges: the lowest Int16, the highest UInt16 and UInt64, an Int64 that
    // needs more than 32 bits, an empty string beside a null, and an array with no elements. The
    // four entries of Chars take one, two, three and four bytes in UTF-8, so a reader that assumes
    // a fixed width loses its place.
    return ClassObject{
        "Everything",
        "Tests.Library",
        {
            {"Bool", true},
            {"Byte", std::uint8_t{200}},
            {"Char", char32_t{U'\U0001F600'}},
            {"Double", -0.125},
            {"Int16", std::int16_t{-32768}},
            {"Int32", std::int32_t{-2}},
            {"Int64", std::int64_t{1} << 40},
            {"SByte", std::int8_t{-100}},
            {"Single", 3.5f},
            {"TimeSpan", TimeSpan{-1234567}},
            {"DateTime", DateTime{0x48D0000000000001ull}},
            {"UInt16", std::uint16_t{65535}},
            {"UInt32", std::uint32_t{4000000000u}},
            {"UInt64", std::uint64_t{~0ull}},
            {"Text", "a"},
            {"Empty", ""},
            {"Nothing", Value{}},
            {"Chars", PrimitiveArray{std::vector<char32_t>{U'a', U'\u00df', U'\u20ac', U'\U00010348'}}},
            {"Doubles", PrimitiveArray{std::vector<double>{1.0, -2.0}}},
            {"Longs", PrimitiveArray{std::vector<std::uint64_t>{}}},
            {"Spans", PrimitiveArray{std::vector<TimeSpan>{{1}, {-1}}}},
            {"Sparse", sparse},
            {"Objects", objects},
            {"Start", point},
            {"End", otherPoint},
            {"Pair", systemPair},
        },
    };
}

TEST(NrbfRoundTrip, SaveDataShapedObjectKeepsMembersInOrder) {
    const ClassObject save = SaveDataShaped();
    const std::optional<Document> document = ReadOk(Write(save));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->RootId, 1);
    const ClassObject* read = document->Root.As<ClassObject>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*read, save);
    ASSERT_EQ(read->Members.size(), kSaveDataMembers.size());
    for (std::size_t i = 0; i < kSaveDataMembers.size(); ++i)
        EXPECT_EQ(read->Members[i].Name, kSaveDataMembers[i]);
    // Compares pointers: the search must return the node inside the document's own tree, not an
    // equal copy.
    EXPECT_EQ(FindClass(document->Root, "SaveData", kSaveDataMembers), read);
}

TEST(NrbfRoundTrip, EveryValueKindSurvives) {
    const ClassObject everything = EveryValueKind();
    const std::vector<std::uint8_t> bytes = Write(everything);
    // Writing the same object twice must give identical bytes. The comparison of rewritten streams
    // in the mutation test depends on this.
    EXPECT_EQ(Write(everything), bytes);
    const std::optional<Document> document = ReadOk(bytes);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->Root, Value{everything});
}

// Pins the writer's exact bytes, which a round trip cannot do because reader and writer could
// share a mistake. Ids run in order of output: the class is 1, its library 2, the two arrays 3 and
// 4, and the string "x" 5.
TEST(NrbfWriter, LaysOutTheStreamAsDocumented) {
    const ClassObject tiny{"Tiny",
                           "Lib",
                           {{"A", std::int32_t{7}},
                            {"B", true},
                            {"C", PrimitiveArray{std::vector<bool>{true, false}}},
                            {"D", StringArray{"x", std::nullopt, std::nullopt, "x", std::nullopt}}}};
    Stream expected;
    expected.Header(1).Library(2, "Lib");
    expected.Class(
        1, "Tiny",
        {{"A", kPrim, kInt32}, {"B", kPrim, kBoolean}, {"C", kPrimArray, kBoolean}, {"D", kStringArray}}, 2);
    // Members declared as primitive are bare bytes with no record type in front. The arrays are
    // only referenced here and follow the class as records of their own.
    expected.Int(7).Byte(1).Ref(3).Ref(4);
    expected.BoolArray(3, {1, 0});
    expected.Byte(kArraySingleString).Int(4).Int(5);
    // Shows the writer's choices inside an array: two nulls in a row become one counted record, a
    // lone null gets the short record, and the second "x" refers back to id 5.
    expected.Text(5, "x").Bytes({kObjectNullMultiple256, 2}).Ref(5).Byte(kObjectNull);
    expected.End();
    EXPECT_EQ(Write(tiny), expected.Data);
}

// A few fixed streams laid out differently from our writer.
struct ForeignCase {
    const char* Name;
    // Build lambdas end in a chained call that yields a reference to a local stream. Their deduced
    // return type is a plain Stream, so the bytes are copied out before the local dies; declaring
    // a reference return type would leave it dangling.
    std::function<Stream()> Build;
    // Returns void because the fatal ASSERT macros used in the checks can only leave a void
    // function.
    std::function<void(const Document&)> Check;
};

// EveryTruncationFails picks an entry by its index, 4, so a case inserted before that one changes
// which stream it cuts.
const ForeignCase kForeignCases[] = {
    {"arrays before the class, other ids, a string repeated by reference",
     [] {
         Stream s;
         s.Header(7).Library(20, "Other.Lib");
         s.BoolArray(30, {1, 0, 1});
         // String 40 is defined inside the array and used twice by reference, here and as the Name
         // member, so ids must resolve across the whole stream and not just within one record.
         s.Byte(kArraySingleString).Int(31).Int(3).Text(40, "a").Ref(40).Byte(kObjectNull);
         s.Class(7, "SaveData",
                 {{"Credit"},
                  {"Characters", kPrimArray, kBoolean},
                  {"TreeHarvestTime", kStringArray},
                  {"Name", kString}},
                 20);
         s.Int(55).Ref(30).Ref(31).Ref(40);
         return s.End();
     },
     [](const Document& d) {
         const ClassObject* save = d.Root.As<ClassObject>();
         ASSERT_NE(save, nullptr);
         EXPECT_EQ(d.RootId, 7);
         EXPECT_EQ(save->LibraryName, "Other.Lib");
         EXPECT_EQ(*save->Find("Credit")->As<std::int32_t>(), 55);
         EXPECT_EQ(Bools(save->Find("Characters")), (std::vector<bool>{true, false, true}));
         EXPECT_EQ(*save->Find("TreeHarvestTime")->As<StringArray>(), (StringArray{"a", "a", std::nullopt}));
         EXPECT_EQ(*save->Find("Name")->As<std::string>(), "a");
     }},
    {"null runs of both multiple-null records",
     [] {
         Stream s;
         s.Header(1).Library(2, "L").Class(1, "Holder", {{"Texts", kStringArray}}, 2).Ref(3);
         s.Byte(kArraySingleString).Int(3).Int(300);
         // The runs must fill the declared length exactly: 2 nulls, "x", 296 nulls and 1 more make
         // 300, which leaves the only text at index 2.
         s.Bytes({kObjectNullMultiple256, 2})
             .Text(4, "x")
             .Byte(kObjectNullMultiple)
             .Int(296)
             .Byte(kObjectNull);
         return s.End();
     },
     [](const Document& d) {
         const StringArray& texts = *d.Root.As<ClassObject>()->Find("Texts")->As<StringArray>();
         ASSERT_EQ(texts.size(), 300u);
         for (std::size_t i = 0; i < texts.size(); ++i)
             EXPECT_EQ(texts[i].has_value(), i == 2) << i;
         EXPECT_EQ(texts[2], "x");
     }},
    {"class metadata reused by ClassWithId",
     [] {
         Stream s;
         s.Header(1).Library(2, "Geo");
         s.Class(1, "Line", {{"From", kClass, 0, "Point", 2}, {"To", kClass, 0, "Point", 2}}, 2)
             .Ref(3)
             .Ref(4);
         s.Class(3, "Point", {{"X"}, {"Y"}}, 2).Int(1).Int(2);
         // The first number is the new object's id, the second the id of an earlier object whose
         // names and types are reused. Only the values follow, so Point 4 reads -5 and 6 as X and
         // Y in Int32 form.
         s.Byte(kClassWithId).Int(4).Int(3).Int(-5).Int(6);
         return s.End();
     },
     [](const Document& d) {
         const ClassObject& line = *d.Root.As<ClassObject>();
         const ClassObject& from = *line.Find("From")->As<ClassObject>();
         const ClassObject& to = *line.Find("To")->As<ClassObject>();
         EXPECT_EQ(to.ClassName, "Point");
         EXPECT_EQ(to.LibraryName, "Geo");
         EXPECT_EQ(*from.Find("Y")->As<std::int32_t>(), 2);
         EXPECT_EQ(*to.Find("X")->As<std::int32_t>(), -5);
         EXPECT_EQ(*to.Find("Y")->As<std::int32_t>(), 6);
     }},
    {"old bytes left behind MessageEnd",
     [] {
         Stream s;
         s.Header(1).Library(2, "L").Class(1, "C", {{"N"}}, 2).Int(9).End();
         // The first byte, 0xFF, is no record type, so reading on past the end marker would fail.
         // The reader must stop at MessageEnd and ignore what follows.
         return s.Bytes({0xFF, 0x00, kArraySingleString, 0x41, 0x41});
     },
     [](const Document& d) { EXPECT_EQ(*d.Root.As<ClassObject>()->Find("N")->As<std::int32_t>(), 9); }},
    {"untyped members, an inline system struct and a library announced mid-value",
     [] {
         Stream s;
         s.Header(1).Library(2, "L");
         // This record form names its members but gives no types, so each value must be a full
         // record that describes itself. The final 2 is the library id.
         s.Byte(kClassWithMembers).Int(1).Str("Untyped").Int(3).Str("Count").Str("Where").Str("Owner").Int(2);
         // FE FF is -2 as a little-endian Int16. The check asks for that very type, so widening it
         // to Int32 would fail.
         s.Byte(kMemberPrimitiveTyped).Byte(kInt16).Bytes({0xFE, 0xFF});
         s.Class(5, "System.Pair", {{"A", kPrim, kDouble}}, 0).Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
         // The library record stands where the value of Owner is due. It must be registered and
         // skipped, with the class after it taken as the value.
         s.Library(6, "Late").Class(7, "Person", {{"Name", kString}}, 6).Text(8, "Ann");
         return s.End();
     },
     [](const Document& d) {
         const ClassObject& root = *d.Root.As<ClassObject>();
         EXPECT_EQ(*root.Find("Count")->As<std::int16_t>(), -2);
         const ClassObject& where = *root.Find("Where")->As<ClassObject>();
         EXPECT_EQ(where.LibraryName, "");
         EXPECT_EQ(*where.Find("A")->As<double>(), 1.0);
         const ClassObject& owner = *root.Find("Owner")->As<ClassObject>();
         EXPECT_EQ(owner.LibraryName, "Late");
         EXPECT_EQ(*owner.Find("Name")->As<std::string>(), "Ann");
     }},
    {"object array of mixed elements, the root being the array",
     [] {
         Stream s;
         s.Header(3).Byte(kArraySingleObject).Int(3).Int(5);
         // One typed Boolean, one reference, two nulls from a single record and another reference
         // fill the five slots. String 4 is defined only after the array, so references must be
         // resolved once the later records are known.
         s.Byte(kMemberPrimitiveTyped)
             .Byte(kBoolean)
             .Byte(1)
             .Ref(4)
             .Bytes({kObjectNullMultiple256, 2})
             .Ref(4);
         return s.Text(4, "s").End();
     },
     [](const Document& d) {
         const ObjectArray& objects = *d.Root.As<ObjectArray>();
         ASSERT_EQ(objects.size(), 5u);
         EXPECT_EQ(*objects[0].As<bool>(), true);
         EXPECT_EQ(*objects[1].As<std::string>(), "s");
         EXPECT_TRUE(objects[2].IsNull() && objects[3].IsNull());
         EXPECT_EQ(*objects[4].As<std::string>(), "s");
     }},
};

TEST(NrbfForeignStream, ReadsWhatOtherConformingWritersProduce) {
    for (const ForeignCase& c : kForeignCases) {
        SCOPED_TRACE(c.Name);
        const std::optional<Document> document = ReadOk(c.Build().Data);
        if (document) c.Check(*document);
    }
}

// Error is matched as a substring, so a case spells out the byte offset only where the exact
// position matters.
struct MalformedCase {
    const char* Name;
    Stream Bytes;
    std::string Error;  // a part of the expected error text
};

// A root class with one member of the given declaration, whose value the caller appends.
Stream HolderOf(MemberDecl member) {
    Stream s;
    s.Header(1).Library(2, "L").Class(1, "Holder", {std::move(member)}, 2);
    return s;
}

// Classes nested inline, each the only member of the one outside it.
Stream InlineChain(int depth) {
    Stream s;
    s.Header(1).Library(2, "L");
    // Each class record ends where its single value begins, so the next class lands inside it. The
    // second class and the library both have id 2, so this stream reads only if object ids and
    // library ids are kept apart.
    for (int i = 1; i < depth; ++i)
        s.Class(i, "Node", {{"Next", kClass, 0, "Node", 2}}, 2);
    return s.Class(depth, "Leaf", {}, 2).End();
}

// A chain of top-level classes, each referencing the next.
Stream ReferenceChain(int depth) {
    Stream s;
    s.Header(1).Library(2, "L");
    // Object ids begin at 3, and the root id is patched to match below. Each node refers to a
    // record that comes later, so the depth arises only from following references, not from
    // nesting in the bytes.
    for (int i = 1; i < depth; ++i)
        s.Class(i + 2, "Node", {{"Next", kObject}}, 2).Ref(i + 3);
    s.Class(depth + 2, "Leaf", {}, 2);
    s.Data[1] = 3;  // root id
    return s.End();
}

std::vector<MalformedCase> MalformedCases() {
    std::vector<MalformedCase> cases;
    // Takes the stream by value because chained builders return a reference, often to a temporary.
    // The copy is made while that temporary is still alive.
    auto add = [&](const char* name, Stream s, std::string error) {
        cases.push_back({name, std::move(s), std::move(error)});
    };

    add("empty input", Stream{}, "empty input at byte 0");
    add("no header", Stream{}.Byte(kMessageEnd), "does not start with a header");
    add("version 2.0", Stream{}.Byte(0).Int(1).Int(-1).Int(2).Int(0).End(),
        "unsupported version 2.0 at byte 9");
    add("no MessageEnd", Stream{}.Header(1), "truncated input reading record type at byte 17");
    {
        Stream s;
        s.Header(1);
        // Has to be measured before the call that appends the bad record: arguments have no fixed
        // order of evaluation, so asking for the size inside the call could give the offset after
        // it.
        const std::size_t at = s.Size();
        add("unknown record type", s.Byte(0x63).End(),
            "unexpected record type 99 at top level at byte " + std::to_string(at));
    }
    add("BinaryArray, not supported", Stream{}.Header(1).Byte(kBinaryArray).Int(1).End(),
        "unexpected record type 7");
    add("MethodCall", Stream{}.Header(1).Byte(21).End(), "unexpected record type 21");
    // The five prefix bytes encode 2147483647, the largest length allowed: four groups of seven
    // set bits, then 7 shifted by 28. The prefix itself is valid, so the error must come from
    // comparing it with the one byte left.
    add("string longer than the input",
        Stream{}.Header(1).Byte(kBinaryObjectString).Int(1).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}),
        "string length 2147483647 exceeds the 1 bytes left at byte 22");
    add("length prefix of six bytes",
        Stream{}.Header(1).Byte(kBinaryObjectString).Int(1).Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
        "bad length prefix");
    // Here the last group is 8, which shifted by 28 gives 2^31, one above the largest signed
    // 32-bit length.
    add("length prefix beyond 31 bits",
        Stream{}.Header(1).Byte(kBinaryObjectString).Int(1).Bytes({0x80, 0x80, 0x80, 0x80, 0x08}),
        "bad length prefix");
    add("bool array of 2^31-1 with 10 bytes left",
        Stream{}
            .Header(1)
            .Byte(kArraySinglePrimitive)
            .Int(1)
            .Int(0x7FFFFFFF)
            .Byte(kBoolean)
            .Bytes({1, 0, 1, 0, 1, 0, 1, 0, 1, 0}),
        "array length 2147483647 exceeds the 10 bytes left");
    // Three Int32 elements need 12 bytes, but 9 are left: two integers and the end marker. The
    // limit must be measured in bytes, since 3 elements would fit in 9 by count alone.
    add("int32 array longer than the bytes left",
        Stream{}.Header(1).Byte(kArraySinglePrimitive).Int(1).Int(3).Byte(kInt32).Int(1).Int(2).End(),
        "exceeds the 9 bytes left");
    add("negative array length", Stream{}.Header(1).Byte(kArraySingleString).Int(1).Int(-1).End(),
        "negative array length");
    add("member count far beyond the input",
        Stream{}.Header(1).Library(2, "L").Byte(kClassWithMembersAndTypes).Int(1).Str("C").Int(1 << 30),
        "member count 1073741824 exceeds");
    // Comparing the length with the bytes left is no help for null runs, as 32 bytes can legally
    // describe 2^31-1 elements. A limit on the expanded size has to stop this one.
    add("string array of 2^31-1 nulls",
        Stream{}
            .Header(1)
            .Byte(kArraySingleString)
            .Int(1)
            .Int(0x7FFFFFFF)
            .Byte(kObjectNullMultiple)
            .Int(0x7FFFFFFF)
            .End(),
        "expands the stream beyond the size limit");
    // The first null fills one of three slots, so a run of 3 asks for one too many. The offset
    // names the run record, at byte 27, not the array that holds it.
    add("null run overrunning its array",
        Stream{}
            .Header(1)
            .Byte(kArraySingleString)
            .Int(1)
            .Int(3)
            .Bytes({kObjectNull, kObjectNullMultiple256, 3})
            .End(),
        "null run of 3 overruns the array at byte 27");
    add("empty null run",
        Stream{}.Header(1).Byte(kArraySingleString).Int(1).Int(3).Bytes({kObjectNullMultiple256, 0}).End(),
        "null run of 0");
    add("null run as a class member", HolderOf({"S", kString}).Bytes({kObjectNullMultiple256, 1}).End(),
        "null run outside an array");
    {
        Stream s = HolderOf({"A", kStringArray});
        // Position of the reference record. That id 99 is missing can be known only once the
        // stream has been read, yet the error must still point back here.
        const std::size_t at = s.Size();
        add("dangling reference", s.Ref(99).End(),
            "reference to missing object id 99 at byte " + std::to_string(at));
    }
    {
        Stream s = HolderOf({"S", kString});
        s.Ref(3).Text(3, "a");
        const std::size_t at = s.Size();
        add("duplicate object id", s.Text(3, "b").End(),
            "duplicate object id 3 at byte " + std::to_string(at));
    }
    // The nested string claims id 1, which belongs to the class still being read, so an object's
    // id must count as taken before its members are complete.
    add("object id reused by a nested string", HolderOf({"S", kString}).Text(1, "a").End(),
        "duplicate object id 1");
    add("duplicate library id", Stream{}.Header(1).Library(2, "L").Library(2, "M").End(),
        "duplicate library id 2");
    add("unknown library id", Stream{}.Header(1).Class(1, "C", {}, 9).End(), "unknown library id 9");
    add("ClassWithId without earlier metadata", Stream{}.Header(1).Byte(kClassWithId).Int(1).Int(5).End(),
        "unknown class metadata id 5");
    add("root id not in the stream", Stream{}.Header(4).Text(1, "a").End(),
        "root object id 4 is not in the stream");
    add("inline nesting past the depth limit", InlineChain(65), "objects nested deeper than 64");
    add("reference chain past the depth limit", ReferenceChain(65), "objects nested deeper than 64");
    // The holder's only member refers to the holder itself, the shortest possible cycle.
    add("reference cycle", HolderOf({"Self", kObject}).Ref(1).End(), "reference cycle through object id 1");
    add("string array declared, primitive array found",
        HolderOf({"A", kStringArray}).Ref(3).BoolArray(3, {1}).End(),
        "object id 3 is a primitive array, not the declared type");
    // Both sides are primitive arrays, so the check after resolving a reference has to compare
    // element types too.
    add("bool array declared, int32 array found",
        HolderOf({"A", kPrimArray, kBoolean})
            .Ref(3)
            .Byte(kArraySinglePrimitive)
            .Int(3)
            .Int(1)
            .Byte(kInt32)
            .Int(5)
            .End(),
        "not the declared type");
    add("primitive inside a string array",
        Stream{}
            .Header(1)
            .Byte(kArraySingleString)
            .Int(1)
            .Int(1)
            .Byte(kMemberPrimitiveTyped)
            .Byte(kInt32)
            .Int(5)
            .End(),
        "primitive value where an object was declared");
    add("Decimal primitive", HolderOf({"D", kPrim, kDecimal}).Str("1.5").End(), "unsupported primitive type 5");
    add("primitive type 4", HolderOf({"D", kPrim, 4}).End(), "unsupported primitive type 4");
    add("member binary type 8",
        Stream{}
            .Header(1)
            .Library(2, "L")
            .Byte(kClassWithMembersAndTypes)
            .Int(1)
            .Str("C")
            .Int(1)
            .Str("M")
            .Byte(8)
            .End(),
        "bad member type 8");
    // C0 80 spells U+0000 in two bytes where one is enough; the next case, ED A0 80, spells the
    // surrogate U+D800. Both follow the UTF-8 bit pattern but are not valid characters.
    add("overlong UTF-8 char",
        Stream{}.Header(1).Byte(kArraySinglePrimitive).Int(1).Int(1).Byte(3).Bytes({0xC0, 0x80}).End(),
        "bad UTF-8 char at byte 27");
    add("UTF-8 surrogate char",
        Stream{}.Header(1).Byte(kArraySinglePrimitive).Int(1).Int(1).Byte(3).Bytes({0xED, 0xA0, 0x80}).End(),
        "bad UTF-8 char");
    add("object id 0", Stream{}.Header(0).Text(0, "a").End(), "object id 0");
    {
        // Each array holds the next one twice: 31 records that would expand to 2^30 strings.
        Stream s;
        s.Header(1);
        // The whole stream is 598 bytes and nests 31 levels deep, below the depth limit of 64.
        // Only the count of expanded objects can stop it.
        for (int id = 1; id <= 30; ++id)
            s.Byte(kArraySingleObject).Int(id).Int(2).Ref(id + 1).Ref(id + 1);
        add("shared objects expanding exponentially", s.Text(31, "boom").End(),
            "expands the stream beyond the size limit");
    }
    return cases;
}

TEST(NrbfMalformed, IsRejectedWithWhatAndWhere) {
    for (const MalformedCase& c : MalformedCases()) {
        SCOPED_TRACE(c.Name);
        std::string error;
        EXPECT_FALSE(Read(c.Bytes.Data, &error));
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        EXPECT_NE(error.find(" at byte "), std::string::npos) << error;
    }
}

// Partner of the two cases with 65 levels: 64 must pass, so the limit is inclusive and counts the
// innermost object. The custom limit shows that the number comes from ReadLimits, and the null
// error pointer that a message is optional.
TEST(NrbfMalformed, NestingUpToTheLimitStillReads) {
    ReadOk(InlineChain(64).Data);
    ReadOk(ReferenceChain(64).Data);
    ReadLimits shallow;
    shallow.MaxDepth = 3;
    EXPECT_TRUE(Read(InlineChain(3).Data, nullptr, shallow));
    EXPECT_FALSE(Read(InlineChain(4).Data, nullptr, shallow));
}

TEST(NrbfMalformed, EveryTruncationFails) {
    // Each stream ends with its end marker, so every shorter prefix lacks it and must fail. The
    // foreign case with bytes behind MessageEnd would not do, because cutting only those bytes
    // leaves a readable stream.
    const std::vector<std::vector<std::uint8_t>> streams = {Write(SaveDataShaped()), Write(EveryValueKind()),
                                                            kForeignCases[4].Build().Data};
    for (const std::vector<std::uint8_t>& stream : streams) {
        for (std::size_t length = 0; length < stream.size(); ++length) {
            std::string error;
            EXPECT_FALSE(Read(std::span(stream).first(length), &error)) << "prefix of " << length;
            EXPECT_FALSE(error.empty());
        }
    }
}

// Whatever a damaged stream decodes to must write back and read again to the same tree.
TEST(NrbfMalformed, RandomMutationsNeverCrash) {
    const std::vector<std::vector<std::uint8_t>> seeds = {Write(SaveDataShaped()), Write(EveryValueKind())};
    // With a fixed seed this generator gives the same sequence on every platform, so a reported
    // round number can be replayed. Plain remainders are used below because the results of the
    // standard distributions may differ between libraries.
    std::mt19937 random(20261223);
    constexpr std::array<std::uint8_t, 8> kInteresting = {
        0x00, 0x01, 0x7F, 0x80, 0xFF, kMemberReference, kObjectNullMultiple, kClassWithId};
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::uint8_t> bytes = seeds[round % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            // Drawn anew for each edit, since insertions and removals change the size. The loop
            // condition rules out an empty buffer, which would make this a remainder by zero.
            const std::size_t at = random() % bytes.size();
            switch (random() % 5) {
                case 0:
                    bytes[at] = static_cast<std::uint8_t>(random());
                    break;
                case 1:
                    bytes[at] = kInteresting[random() % kInteresting.size()];
                    break;
                case 2:
                    bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                    break;
                case 3:
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 static_cast<std::uint8_t>(random()));
                    break;
                case 4:
                    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
            }
        }
        std::string error;
        const std::optional<Document> document = Read(bytes, &error);
        if (!document) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++accepted;
        // Damage to the root id can leave a root that is no class, such as an array. Those
        // documents count as accepted but are not written back.
        if (const ClassObject* root = document->Root.As<ClassObject>()) {
            const std::vector<std::uint8_t> written = Write(*root);
            const std::optional<Document> again = Read(written, &error);
            ASSERT_TRUE(again) << "round " << round << ": " << error;
            // Compares bytes because a damaged floating-point value may be NaN, which never equals
            // itself, although its stored form can match.
            ASSERT_EQ(Write(*again->Root.As<ClassObject>()), written) << "round " << round;
        }
    }
    // Mutations that only touch values must still be accepted, or the loop tests nothing past the parser.
    EXPECT_GT(accepted, 100);
}

TEST(NrbfFindClass, FindsTheRecordByClassAndMemberNames) {
    // The record sits inside an object array behind an integer, so the search must descend through
    // members and array elements and pass over values that are not classes.
    ClassObject wrapper{"Wrapper", "", {{"Items", ObjectArray{std::int32_t{1}, SaveDataShaped()}}}};
    // The search returns pointers into this value, so it has to live as long as they are used.
    const Value root{wrapper};
    const ClassObject* save = FindClass(root, "SaveData", kSaveDataMembers);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(*save->Find("Credit")->As<std::int32_t>(), 100);

    // One name exists and the other does not: a match needs all the listed members, not just some.
    constexpr std::array<std::string_view, 2> kMissing = {"Credit", "Lives"};
    EXPECT_EQ(FindClass(root, "SaveData", kMissing), nullptr);
    // The class name must match in full; the same name behind a namespace prefix is another class.
    EXPECT_EQ(FindClass(root, "Namespace.SaveData", kSaveDataMembers), nullptr);
    // An empty member list leaves the class name as the only condition, and the root itself can be
    // the match.
    EXPECT_EQ(FindClass(root, "Wrapper", {}), root.As<ClassObject>());
}

}  // namespace
