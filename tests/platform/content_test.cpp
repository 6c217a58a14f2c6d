/*
 * Feeds JSON scenes and templates to the content loader and checks what comes out: a tree with its
 * references resolved, or one exact error string. The fixture fills the component, tag and layer
 * tables first, because scenes name those things by string and the loader looks them up. Its Scene
 * helper builds a small World/Hero/Spot tree that the tests bend in one place. The larger tests
 * are tables pairing such a change with the full expected message, so the wording of errors is
 * pinned here too. The component types declared below exist to be loaded, and their Describe
 * functions carry the fields and rules under test.
 */
#include "platform/content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using bg::Json;

enum class Mood { Calm, Angry };
}  // namespace
// These strings are what JSON holds for a Mood. They also appear in this order in the error for an
// unknown value, "one of Calm, Angry".
BG_ENUM_NAMES(Mood, {Mood::Calm, "Calm"}, {Mood::Angry, "Angry"});

namespace {

// Covers the field kinds the loader has to parse: flag, whole number, enum, object path, template
// name and a list of paths. A field left out of the JSON keeps the initialiser given here.
struct Part : bg::Component {
    // Matches the "type" key of a component in JSON and prefixes its faults, as in "Part.Flag".
    static constexpr const char* kTypeName = "Part";
    bool Flag = false;
    int Count = 3;
    Mood MoodIndex = Mood::Calm;
    bg::ObjectRef Target;
    bg::TemplateRef Spawn;
    std::vector<bg::ObjectRef> Slots;
    // The names added here are the JSON keys. A key that is not added, such as Speed, is refused
    // as an unknown field.
    static void Describe(bg::FieldList<Part>& f) {
        f.Add("Flag", &Part::Flag);
        f.Add("Count", &Part::Count);
        f.Add("MoodIndex", &Part::MoodIndex);
        f.Add("Target", &Part::Target);
        f.Add("Spawn", &Part::Spawn);
        f.Add("Slots", &Part::Slots);
    }
    // An empty string means the component is sound. Other text becomes a load fault after the
    // component's name, with no field named: "Part: Count must not be negative".
    std::string CheckContent() const override { return Count < 0 ? "Count must not be negative" : ""; }
};

class ContentTest : public ::testing::Test {
protected:
    // Runs before each test, so the registration is repeated within one process. Layers are reset
    // before Solid is added, so that it does not pile up from test to test.
    void SetUp() override {
        bg::ComponentRegistry::Register<Part>();
        bg::TagTable::Intern("Player");
        bg::LayerTable::Reset();
        bg::LayerTable::Add("Solid");
    }
    // Lays both arguments over the defaults key by key; an empty object changes nothing. An
    // override replaces the whole value, so passing "components" drops Hero's Part altogether.
    static Json Scene(Json objectOverrides, Json partFields) {
        Json part = {{"type", "Part"}};
        for (auto it = partFields.begin(); it != partFields.end(); ++it)
            part[it.key()] = it.value();
        Json obj = {{"name", "Hero"}, {"components", Json::array({part})}};
        for (auto it = objectOverrides.begin(); it != objectOverrides.end(); ++it)
            obj[it.key()] = it.value();
        // Hero must stay the first child: later tests reach it as children[0] to swap its
        // components. Spot is the bare object that references can point at.
        Json world = {{"name", "World"}, {"children", Json::array({obj, Json{{"name", "Spot"}}})}};
        return {{"roots", Json::array({world})}};
    }
    // Gives "Spawn": "Bomb" something to find, while "Rocket" stays unknown. The key is the
    // template's name, which faults turn into templates/Bomb.json.
    std::map<std::string, Json> templates{{"Bomb", Json{{"name", "Bomb"}}}};
};

TEST_F(ContentTest, SoundContentLoadsWithReferencesResolved) {
    bg::Content content;
    std::string error;
    // A fatal check, because the lines below follow pointers into the loaded tree.
    ASSERT_TRUE(content.LoadFromJson(
        Scene(Json{{"tag", "Player"}, {"layer", "Solid"}}, Json{{"Flag", true},
                                                                {"MoodIndex", "Angry"},
                                                                {"Target", "World/Spot"},
                                                                {"Spawn", "Bomb"},
                                                                {"Slots", {"World/Spot", nullptr}}}),
        templates, &error))
        << error;
    const bg::Object* hero = content.SceneRoots()[0]->FindChild("Hero");
    const Part* p = hero->Get<Part>();
    EXPECT_TRUE(p->Flag);
    // Count is absent from the JSON, so the 3 comes from Part's initialiser.
    EXPECT_EQ(p->Count, 3);
    EXPECT_EQ(p->MoodIndex, Mood::Angry);
    // Compares addresses: the path, written from the root's name down, must lead to the very
    // object in the tree and not to an equal one.
    EXPECT_EQ(p->Target.Get(), content.SceneRoots()[0]->FindChild("Spot"));
    EXPECT_EQ(p->Spawn.Get(), content.Template("Bomb"));
    // A null entry keeps its place in the list as an unset reference, so the size is 2 and the
    // second slot tests false.
    ASSERT_EQ(p->Slots.size(), 2u);
    EXPECT_FALSE(p->Slots[1]);
    EXPECT_TRUE(hero->CompareTag("Player"));
}

TEST_F(ContentTest, FaultsNameFileObjectAndField) {
    struct Case {
        Json object;
        Json fields;
        const char* message;
    };
    // Each row alters either the object or its Part, never both, so one fault is expected.
    // Messages go from file to object path to field to reason, and a list entry adds its index: in
    // Slots the second path, "Spot", lacks its root and fails as Slots[1]. Tags are
    // case-sensitive, so "player" misses the interned "Player".
    const Case cases[] = {
        {Json::object(), Json{{"Flag", 1}},
         "scene.json: World/Hero: Part.Flag: expected true or false, got 1"},
        {Json::object(), Json{{"Speed", 1}}, "scene.json: World/Hero: Part.Speed: unknown field"},
        {Json::object(), Json{{"Count", 1.5}},
         "scene.json: World/Hero: Part.Count: expected a whole number, got 1.5"},
        {Json::object(), Json{{"MoodIndex", "Sad"}},
         "scene.json: World/Hero: Part.MoodIndex: unknown value \"Sad\" (one of Calm, Angry)"},
        {Json::object(), Json{{"Target", "World/Nowhere"}},
         "scene.json: World/Hero: Part.Target: no object at path \"World/Nowhere\""},
        {Json::object(), Json{{"Slots", {"World/Spot", "Spot"}}},
         "scene.json: World/Hero: Part.Slots[1]: no object at path \"Spot\""},
        {Json::object(), Json{{"Spawn", "Rocket"}},
         "scene.json: World/Hero: Part.Spawn: no template named \"Rocket\""},
        {Json::object(), Json{{"Count", -1}}, "scene.json: World/Hero: Part: Count must not be negative"},
        {Json{{"tag", "player"}}, Json::object(), "scene.json: World/Hero: tag: unknown tag \"player\""},
        {Json{{"layer", "Lava"}}, Json::object(), "scene.json: World/Hero: layer: unknown layer \"Lava\""},
        {Json{{"colour", "red"}}, Json::object(), "scene.json: World/Hero: unknown key \"colour\""},
        {Json{{"position", {1, 2}}}, Json::object(),
         "scene.json: World/Hero: position: expected an array of 3 numbers, got an array"},
        {Json{{"components", {{{"type", "Rocket"}}}}}, Json::object(),
         "scene.json: World/Hero: unknown component \"Rocket\""},
    };
    for (const Case& c : cases) {
        // A fresh Content and error string per row keep one failure from colouring the next.
        bg::Content content;
        std::string error;
        EXPECT_FALSE(content.LoadFromJson(Scene(c.object, c.fields), templates, &error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(ContentTest, TemplateFaultsNameTheTemplateFile) {
    bg::Content content;
    std::string error;
    // Paths inside a template start at the template's own root, and this Bomb has no child called
    // Fuse. The scene is sound and never mentions Bomb, so the test also shows that unused
    // templates are checked.
    std::map<std::string, Json> bad = {
        {"Bomb", Json{{"name", "Bomb"}, {"components", {{{"type", "Part"}, {"Target", "Bomb/Fuse"}}}}}}};
    EXPECT_FALSE(content.LoadFromJson(Scene(Json::object(), Json::object()), bad, &error));
    EXPECT_EQ(error, "templates/Bomb.json: Bomb: Part.Target: no object at path \"Bomb/Fuse\"");
}

TEST_F(ContentTest, MalformedFilesAreReportedWithTheirName) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("bg_content_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "templates");
    // The layers and scene are well formed, leaving the template as the only fault. Each temporary
    // stream closes at the end of its statement, so the text is on disk before Load runs.
    std::ofstream(dir / "layers.json") << R"({"layers": ["Solid"]})";
    std::ofstream(dir / "scene.json") << R"({"roots": [{"name": "World"}]})";
    std::ofstream(dir / "templates" / "Bomb.json") << "{\"name\": \"Bomb\",\n \"children\": [}\n";
    bg::Content content;
    std::string error;
    EXPECT_FALSE(content.Load(dir, &error));
    // Finding the text at position 0 makes this a prefix test. The parser's own wording after it
    // is left open, apart from the line number.
    EXPECT_EQ(error.rfind("templates/Bomb.json: malformed JSON: ", 0), 0u) << error;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(ContentTest, TheSceneCanPlaceCopiesOfTemplates) {
    // The Target is written against the template's own name, Bomb, although the scene will rename
    // the copy.
    std::map<std::string, Json> withPart = {
        {"Bomb", Json{{"name", "Bomb"},
                      {"components", {{{"type", "Part"}, {"Target", "Bomb/Fuse"}, {"Count", 7}}}},
                      {"children", {{{"name", "Fuse"}}}}}}};
    // Keys beside "template" override the copy's own, here name and position. The second root then
    // addresses the copy by its new name, Left/Fuse.
    Json scene = {{"roots",
                   {{{"template", "Bomb"}, {"name", "Left"}, {"position", {1, 0, 2}}},
                    {{"name", "Holder"}, {"components", {{{"type", "Part"}, {"Target", "Left/Fuse"}}}}}}}};
    bg::Content content;
    std::string error;
    ASSERT_TRUE(content.LoadFromJson(scene, withPart, &error)) << error;
    const bg::Object* left = content.SceneRoots()[0];
    EXPECT_EQ(left->name, "Left");
    EXPECT_EQ(left->GetTransform().localPosition, bg::Vec3(1, 0, 2));
    // 7 differs from Part's default of 3, so it can only have come from the template.
    EXPECT_EQ(left->Get<Part>()->Count, 7);
    // The copy's inner reference points into the copy; the scene can point into the copy too.
    EXPECT_EQ(left->Get<Part>()->Target.Get(), left->FindChild("Fuse"));
    EXPECT_EQ(content.SceneRoots()[1]->Get<Part>()->Target.Get(), left->FindChild("Fuse"));

    // The entry has no name of its own, and the message shows (root) where an object path would
    // stand.
    Json unknown = {{"roots", {{{"template", "Rocket"}}}}};
    EXPECT_FALSE(content.LoadFromJson(unknown, withPart, &error));
    EXPECT_EQ(error, "scene.json: (root): template: no template named \"Rocket\"");
}

}  // namespace

namespace {

// A plain struct rather than a component, described the same way. Its rules apply inside each list
// entry, so faults carry the index, as in "Prizes[1].Object".
struct Prize {
    bg::ObjectRef Object;
    float Weight = 1;
    static void Describe(bg::FieldList<Prize>& f) {
        f.Add("Object", &Prize::Object).Required();
        f.Add("Weight", &Prize::Weight).Above(0.0f);
    }
};

// Each kind of declared rule, on a component whose defaults keep them all except the required reference.
struct Gauge : bg::Component {
    static constexpr const char* kTypeName = "Gauge";
    int Size = 5;
    float Speed = 1;
    int Count = 0;
    bg::ObjectRef Needle;
    // Four entries from the start, so a Gauge whose JSON omits Arms still meets Count(4).
    std::vector<bg::ObjectRef> Arms{4};
    std::vector<int> Marks;
    std::vector<Prize> Prizes;
    bg::ObjectRef Face;
    bg::ObjectRef Housing;
    std::vector<std::string> Layers;
    // Find gives a negative number for a name that is not in the table.
    static bool IsLayer(std::string_view name) { return bg::LayerTable::Find(name) >= 0; }
    // Range and Min include their limits (Size 3 loads, 16 does not), while Above is strict (Speed
    // 0 fails, 1e-6 loads). On a list, Range judges each entry but Count and MinCount judge the
    // length. With wants a Gauge on the referenced object itself; WithInChildren also accepts one
    // below it, so Housing may be World because Hero carries the Gauge. Both let an unset
    // reference pass.
    static void Describe(bg::FieldList<Gauge>& f) {
        f.Add("Size", &Gauge::Size).Range(3, 15);
        f.Add("Speed", &Gauge::Speed).Above(0.0f);
        f.Add("Count", &Gauge::Count).Min(0);
        f.Add("Needle", &Gauge::Needle).Required();
        f.Add("Arms", &Gauge::Arms).Count(4);
        f.Add("Marks", &Gauge::Marks).Range(0, 9);
        f.Add("Prizes", &Gauge::Prizes).MinCount(1);
        f.Add("Face", &Gauge::Face).With<Gauge>();
        f.Add("Housing", &Gauge::Housing).WithInChildren<Gauge>();
        f.Add("Layers", &Gauge::Layers).Known("layer", IsLayer);
    }
};

TEST_F(ContentTest, DeclaredRulesStopTheLoadNamingTheField) {
    bg::ComponentRegistry::Register<Gauge>();
    // Holds just the two fields a Gauge cannot load without; rows add to it or replace them.
    const Json good = {{"type", "Gauge"}, {"Needle", "World/Spot"}, {"Prizes", {{{"Object", "World/Spot"}}}}};
    struct Case {
        Json fields;
        const char* message;  // nullptr: loads
    };
    const Case cases[] = {
        {Json::object(), nullptr},
        {Json{{"Size", 3}, {"Speed", 1e-6}, {"Marks", {0, 9}}}, nullptr},
        {Json{{"Size", 16}}, "scene.json: World/Hero: Gauge.Size: 16 is out of range (3 to 15)"},
        {Json{{"Size", 2147483647}}, "scene.json: World/Hero: Gauge.Size: 2147483647 is out of range (3 to 15)"},
        {Json{{"Speed", 0}}, "scene.json: World/Hero: Gauge.Speed: 0.0 is not above 0.0"},
        {Json{{"Speed", "-inf"}}, "scene.json: World/Hero: Gauge.Speed: \"-inf\" is not above 0.0"},
        {Json{{"Count", -1}}, "scene.json: World/Hero: Gauge.Count: -1 is below 0"},
        {Json{{"Needle", nullptr}}, "scene.json: World/Hero: Gauge.Needle: is not set"},
        {Json{{"Arms", {nullptr, nullptr, nullptr}}}, "scene.json: World/Hero: Gauge.Arms: needs 4 entries, has 3"},
        {Json{{"Marks", {1, 10}}}, "scene.json: World/Hero: Gauge.Marks[1]: 10 is out of range (0 to 9)"},
        {Json{{"Prizes", Json::array()}}, "scene.json: World/Hero: Gauge.Prizes: needs at least 1 entries, has 0"},
        {Json{{"Prizes", {{{"Object", "World/Spot"}}, {{"Weight", 2}}}}},
         "scene.json: World/Hero: Gauge.Prizes[1].Object: is not set"},
        {Json{{"Prizes", {{{"Object", "World/Spot"}, {"Weight", -1}}}}},
         "scene.json: World/Hero: Gauge.Prizes[0].Weight: -1.0 is not above 0.0"},
        {Json{{"Face", "World/Hero"}, {"Housing", "World"}, {"Layers", {"Solid"}}}, nullptr},
        {Json{{"Face", "World/Spot"}}, "scene.json: World/Hero: Gauge.Face: object \"World/Spot\" has no Gauge"},
        {Json{{"Housing", "World/Spot"}},
         "scene.json: World/Hero: Gauge.Housing: object \"World/Spot\" has no Gauge on itself or below"},
        {Json{{"Layers", {"Solid", "Lava"}}}, "scene.json: World/Hero: Gauge.Layers[1]: unknown layer \"Lava\""},
    };
    for (const Case& c : cases) {
        Json gauge = good;
        // Replaces whole values, so a row giving Prizes loses the sound entry from good and must
        // supply its own.
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) gauge[it.key()] = it.value();
        Json scene = Scene(Json::object(), Json::object());
        scene["roots"][0]["children"][0]["components"] = Json::array({gauge});
        bg::Content content;
        std::string error;
        // The result must be true exactly when the row has no message, and a successful load must
        // leave the error empty.
        EXPECT_EQ(content.LoadFromJson(scene, templates, &error), c.message == nullptr) << c.fields.dump();
        EXPECT_EQ(error, c.message ? c.message : "") << c.fields.dump();
    }
}

// A component driving another on its object declares it; the loader refuses the object without it.
struct Lamp : bg::Component {
    static constexpr const char* kTypeName = "Lamp";
    static void Describe(bg::FieldList<Lamp>& f) {
        f.Needs<Part>();
        f.Needs<Gauge>();
    }
};

TEST_F(ContentTest, AComponentsDeclaredNeighboursMustSitOnItsObject) {
    bg::ComponentRegistry::Register<Gauge>();
    bg::ComponentRegistry::Register<Lamp>();
    const Json gauge = {{"type", "Gauge"}, {"Needle", "World/Spot"}, {"Prizes", {{{"Object", "World/Spot"}}}}};
    const Json part = {{"type", "Part"}};
    const Json lamp = {{"type", "Lamp"}};
    struct Case {
        Json components;
        const char* message;  // nullptr: loads
    };
    // The first row lists the Gauge after the Lamp, so a neighbour's place in the list does not
    // matter.
    const Case cases[] = {
        {Json::array({part, lamp, gauge}), nullptr},
        {Json::array({lamp, gauge}), "scene.json: World/Hero: Lamp: needs a Part on its object"},
        {Json::array({part, lamp}), "scene.json: World/Hero: Lamp: needs a Gauge on its object"},
    };
    for (const Case& c : cases) {
        Json scene = Scene(Json::object(), Json::object());
        scene["roots"][0]["children"][0]["components"] = c.components;
        bg::Content content;
        std::string error;
        EXPECT_EQ(content.LoadFromJson(scene, templates, &error), c.message == nullptr) << c.components.dump();
        EXPECT_EQ(error, c.message ? c.message : "") << c.components.dump();
    }
}

}  // namespace
