#include "platform/model.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

bg::Model Build(const std::string& text) {
    bg::Model m;
    std::string error;
    EXPECT_TRUE(bg::BuildModel(bg::Json::parse(text), &m, &error)) << text << "\n" << error;
    return m;
}

std::string BuildError(const std::string& text) {
    bg::Model m;
    std::string error;
    EXPECT_FALSE(bg::BuildModel(bg::Json::parse(text), &m, &error)) << text;
    return error;
}

// Volume enclosed by the triangles (divergence theorem): positive only when every face winds outwards.
double SignedVolume(const bg::MeshData& mesh) {
    double v = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const glm::dvec3 a = mesh.vertices[mesh.indices[t]].position,
                         b = mesh.vertices[mesh.indices[t + 1]].position,
                         c = mesh.vertices[mesh.indices[t + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Each directed edge (by position) must be matched by its reverse exactly once: a closed surface, which
// shadow maps and the outline shell rely on.
int OpenEdges(const bg::MeshData& mesh) {
    auto key = [](const bg::Vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    using Key = decltype(key(bg::Vec3()));
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const Key a = key(mesh.vertices[mesh.indices[t + static_cast<size_t>(k)]].position);
            const Key b = key(mesh.vertices[mesh.indices[t + static_cast<size_t>((k + 1) % 3)]].position);
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    }
    int open = 0;
    for (const auto& [e, n] : edges)
        open += std::abs(n);
    return open / 2;
}

// Vertex normals must agree with the faces they belong to (smooth shading without dark seams).
float WorstNormalAgreement(const bg::MeshData& mesh) {
    float worst = 1;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const auto &a = mesh.vertices[mesh.indices[t]], &b = mesh.vertices[mesh.indices[t + 1]],
                   &c = mesh.vertices[mesh.indices[t + 2]];
        const bg::Vec3 g = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        for (const auto* v : {&a, &b, &c})
            worst = std::min(worst, glm::dot(g, v->normal));
    }
    return worst;
}

struct ShapeCase {
    const char* json;
    double volume;     // analytic volume of the ideal shape
    double tolerance;  // relative: facets cut a little off curved shapes
    size_t maxTriangles;
};

TEST(ModelShapes, ClosedOutwardAndCloseToTheIdealVolume) {
    const double pi = 3.14159265358979;
    const ShapeCase cases[] = {
        {R"({"shape":"box","size":[1,2,3]})", 6, 1e-5, 12},
        // A rounded box loses the corners and edges: (box) - (edge and corner material outside the rounding).
        {R"({"shape":"roundbox","size":[0.8,0.8,0.8],"radius":0.1,"segments":2})",
         0.512 - (12 * 0.6 * (0.01 - pi * 0.01 / 4)) - (8 * 0.001 - 4.0 / 3 * pi * 0.001), 0.02, 100},
        {R"({"shape":"roundbox","size":[1,0.2,1],"radius":0.5})", 0, -1, 300},
        {R"({"shape":"sphere","radius":0.5,"segments":16,"rings":10})", 4.0 / 3 * pi * 0.125, 0.06, 300},
        {R"({"shape":"sphere","radius":0.5,"arc":0.5})", 2.0 / 3 * pi * 0.125, 0.1, 300},
        {R"({"shape":"capsule","radius":0.2,"height":1})", pi * 0.04 * 0.6 + 4.0 / 3 * pi * 0.008, 0.08, 300},
        {R"({"shape":"cylinder","radius":0.5,"height":1,"segments":24})", pi * 0.25, 0.02, 100},
        {R"({"shape":"cylinder","radius":0.5,"height":0.2,"bevel":0.05,"segments":16})", 0, -1, 300},
        {R"({"shape":"cone","radius":0.5,"height":1,"segments":24})", pi * 0.25 / 3, 0.02, 60},
        {R"({"shape":"torus","radius":0.5,"tube":0.1,"segments":24,"sides":12})", 2 * pi * pi * 0.5 * 0.01,
         0.07, 600},
        {R"({"shape":"wedge","size":[1,1,2]})", 1, 1e-5, 8},
        {R"({"shape":"extrude","points":[[0,0],[1,0],[1,1],[0.5,0.4],[0,1]],"depth":0.5})", 0.7 * 0.5, 1e-4,
         30},
        {R"({"shape":"extrude","points":[[0,1],[1,1],[1,0],[0,0]],"depth":0.4,"bevel":0.05})", 0, -1, 60},
    };
    for (const ShapeCase& c : cases) {
        const std::string json = std::string(R"({"parts":[)") + c.json + "]}";
        const bg::Model m = Build(json);
        SCOPED_TRACE(c.json);
        EXPECT_EQ(OpenEdges(m.mesh), 0);
        const double v = SignedVolume(m.mesh);
        EXPECT_GT(v, 0);
        if (c.tolerance > 0) {
            EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
        }
        EXPECT_LE(m.mesh.TriangleCount(), c.maxTriangles);
        EXPECT_GT(WorstNormalAgreement(m.mesh), 0.0f);
        // The cheaper build the low preset draws: still closed and outward, no more triangles, and within
        // the full build's culling sphere, which the renderer keeps for it.
        bg::Model low;
        std::string error;
        ASSERT_TRUE(bg::BuildModel(bg::Json::parse(json), &low, &error, 0.5f)) << error;
        EXPECT_EQ(OpenEdges(low.mesh), 0) << "fewer segments";
        EXPECT_GT(SignedVolume(low.mesh), 0) << "fewer segments";
        EXPECT_LE(low.mesh.TriangleCount(), m.mesh.TriangleCount());
        const bg::Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
        for (const bg::MeshVertex& lv : low.mesh.vertices)
            ASSERT_LE(glm::distance(lv.position, centre), m.radius + 1e-4f) << "fewer segments";
    }
}

TEST(ModelShapes, PartTransformMovesScalesAndMirrorsWithoutTurningInsideOut) {
    const bg::Model m = Build(R"({"parts":[
        {"shape":"box","size":[1,1,1],"position":[2,0.5,0],"rotation":[0,90,0],"scale":[-1,2,1]}]})");
    EXPECT_NEAR(SignedVolume(m.mesh), 2.0, 1e-5);
    EXPECT_NEAR(m.boundsMin.x, 1.5f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.x, 2.5f, 1e-5f);
    EXPECT_NEAR(m.boundsMin.y, -0.5f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y, 1.5f, 1e-5f);
    for (const auto& v : m.mesh.vertices)
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
}

TEST(ModelShapes, MaterialsLandInTheVertices) {
    const bg::Model m = Build(R"({"parts":[
        {"shape":"box","size":[1,1,1],"color":"#ff8000","colorTop":[0,0,1],"emissive":[0,1,0],"rim":0.5}]})");
    for (const auto& v : m.mesh.vertices) {
        const bool top = v.position.y > 0;
        EXPECT_EQ(v.color[0], top ? 0 : 255);
        EXPECT_EQ(v.color[2], top ? 255 : 0);
        EXPECT_EQ(v.extra[1], 255);
        EXPECT_EQ(v.extra[3], 128);
    }
}

TEST(ModelShapes, FlatPartsHaveFaceNormalsAndOutlinesAddAnUnlitInvertedShell) {
    const bg::Model flat = Build(R"({"parts":[{"shape":"sphere","radius":0.5,"flat":true}]})");
    EXPECT_NEAR(WorstNormalAgreement(flat.mesh), 1.0f, 1e-4f);

    const bg::Model plain = Build(R"({"parts":[{"shape":"roundbox","size":[1,1,1]}]})");
    const bg::Model outlined = Build(R"({"parts":[{"shape":"roundbox","size":[1,1,1]}],
                                         "outline":{"width":0.05,"color":[0,0,0]}})");
    EXPECT_EQ(outlined.mesh.TriangleCount(), 2 * plain.mesh.TriangleCount());
    // What draws the body alone stops where the shell begins.
    EXPECT_EQ(plain.mesh.BodyIndexCount(), plain.mesh.indices.size());
    EXPECT_EQ(outlined.mesh.BodyIndexCount(), plain.mesh.indices.size());
    // The shell winds inwards, so the whole mesh encloses less than the plain box alone.
    EXPECT_LT(SignedVolume(outlined.mesh), 0);
    EXPECT_NEAR(outlined.boundsMax.x, 0.55f, 0.01f);
    EXPECT_EQ(OpenEdges(outlined.mesh), 0);
}

// A part's triangles wholly inside another part's box can never show (any ray to them crosses that box's
// faces first) and are left out; any that reach the surface, or lie on it, stay.
TEST(ModelShapes, TrianglesInsideAnotherPartsBoxAreLeftOutAndNoneThatCanShow) {
    const std::string outer = R"({"shape":"box","size":[1,1,1]})";
    const size_t sphere = Build(R"({"parts":[{"shape":"sphere","radius":0.6}]})").mesh.TriangleCount();
    const size_t sphere6 = Build(R"({"parts":[{"shape":"sphere","radius":0.2}]})").mesh.TriangleCount();
    const size_t stem =
        Build(R"({"parts":[{"shape":"cylinder","radius":0.02,"height":0.6,"segments":6}]})").mesh.TriangleCount();
    const size_t torus = Build(R"({"parts":[{"shape":"torus","radius":0.5,"tube":0.2}]})").mesh.TriangleCount();
    const size_t rounded =
        Build(R"({"parts":[{"shape":"roundbox","size":[1,1,1],"radius":0.1}]})").mesh.TriangleCount();
    const struct {
        std::string parts;
        size_t triangles;
    } cases[] = {
        {outer + R"(,{"shape":"box","size":[0.4,0.4,0.4]})", 12},
        // Listed first, it is hidden all the same.
        {R"({"shape":"box","size":[0.4,0.4,0.4]},)" + outer, 12},
        {R"({"shape":"roundbox","size":[1,1,1],"radius":0.1},{"shape":"box","size":[0.4,0.4,0.4]})", rounded},
        // Half out of the top: only its bottom face is inside.
        {outer + R"(,{"shape":"box","size":[0.4,0.4,0.4],"position":[0,0.5,0]})", 12 + 10},
        // Standing on the inside of the bottom face: that face lies on the surface and stays, its top goes.
        {outer + R"(,{"shape":"box","size":[0.4,0.4,0.4],"position":[0,-0.3,0]})", 12 + 10},
        // Turned and mirrored parts hide and are hidden alike.
        {R"({"shape":"box","size":[1,1,1],"rotation":[0,45,0],"scale":[-1,1,1]},
            {"shape":"box","size":[0.3,0.3,0.3],"rotation":[30,0,0]})",
         12},
        // Round shapes are convex solids too: a flower's stem in its head.
        {R"({"shape":"sphere","radius":0.6},{"shape":"box","size":[0.4,0.4,0.4]})", sphere},
        {R"({"shape":"sphere","radius":0.2,"position":[0,0.5,0]},
            {"shape":"cylinder","radius":0.02,"height":0.6,"segments":6,"position":[0,0.25,0]})",
         sphere6 + stem - 6},
        // A torus may be concave: what lies in its tube stays.
        {R"({"shape":"torus","radius":0.5,"tube":0.2},{"shape":"box","size":[0.1,0.1,0.1],"position":[0.5,0,0]})",
         torus + 12},
        // Two boxes crossing: every face of each reaches out of the other, so all stay.
        {R"({"shape":"box","size":[1,0.4,0.4]},{"shape":"box","size":[0.4,1,0.4]})", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        const bg::Model m = Build(R"({"parts":[)" + c.parts + "]}");
        EXPECT_EQ(m.mesh.TriangleCount(), c.triangles);
        for (uint16_t i : m.mesh.indices)
            ASSERT_LT(i, m.mesh.vertices.size());
        EXPECT_GT(SignedVolume(m.mesh), 0);
    }
    // The outline shell is built from the whole body and keeps all of it; the body's hidden faces go.
    const bg::Model outlined = Build(R"({"parts":[)" + outer + R"(,{"shape":"box","size":[0.4,0.4,0.4]}],
                                         "outline":{"width":0.05,"color":[0,0,0]}})");
    EXPECT_EQ(outlined.mesh.BodyIndexCount(), 12u * 3);
    EXPECT_EQ(outlined.mesh.TriangleCount(), 12u + 24);
    for (uint16_t i : outlined.mesh.indices)
        ASSERT_LT(i, outlined.mesh.vertices.size());
}

TEST(ModelErrors, NameTheFieldAndWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"parts":[{"shape":"box"},{"shape":"box"},{"shape":"cilinder"}]})",
         "parts[2].shape: unknown shape \"cilinder\""},
        {R"({"parts":[{"shape":"sphere","radus":1}]})", "parts[0].radus: unknown field (a sphere takes"},
        {R"({"parts":[{"shape":"sphere","radius":-1}]})",
         "parts[0].radius: expected a number above 0, got -1"},
        {R"({"parts":[{"shape":"sphere","segments":2}]})",
         "parts[0].segments: expected a whole number from 3"},
        {R"({"parts":[{"shape":"box","color":[1,0]}]})", "parts[0].color: expected a colour"},
        {R"({"parts":[{"shape":"box","size":[1,0,1]}]})", "parts[0].size: every side must be above 0"},
        {R"({"parts":[{"size":[1,1,1]}]})", "parts[0].shape: missing"},
        {R"({"parts":[]})", "parts: expected a non-empty array"},
        {R"({"parts":[{"shape":"box"}],"colour":1})", "colour: unknown field"},
        {R"({"parts":[{"shape":"extrude","points":[[0,0],[1,1],[1,0],[0,1]]}]})",
         "parts[0].points: the outline encloses no area"},
        {R"({"parts":[{"shape":"box"}],"outline":{"width":0}})", "outline.width: expected a number above 0"},
        {R"({"parts":[{"shape":"box"}],"lowDetailSharpBelow":-1})",
         "lowDetailSharpBelow: expected a number of at least 0"},
    };
    for (const auto& [json, expected] : cases) {
        const std::string error = BuildError(json);
        EXPECT_NE(error.find(expected), std::string::npos) << json << "\n  got: " << error;
    }
}

// A stage block's thin bevels are built sharp with less detail, its broad rounding stays; the full build
// ignores the key.
TEST(ModelShapes, LowDetailSharpensOnlyTheBevelsBelowTheModelsThreshold) {
    const char* base = R"({"parts":[{"shape":"roundbox","size":[0.8,0.8,0.8],"radius":0.1,"segments":1},
                                    {"shape":"roundbox","size":[0.8,0.1,0.8],"radius":0.04,"segments":1}])";
    const std::string sharpened = std::string(base) + R"(,"lowDetailSharpBelow":0.045})";
    const std::string plain = std::string(base) + "}";
    auto build = [](const std::string& text, float detail) {
        bg::Model m;
        std::string error;
        EXPECT_TRUE(bg::BuildModel(bg::Json::parse(text), &m, &error, detail)) << error;
        return m.mesh;
    };
    const bg::MeshData full = build(sharpened, 1), fullPlain = build(plain, 1);
    EXPECT_EQ(full.indices, fullPlain.indices);
    ASSERT_EQ(full.vertices.size(), fullPlain.vertices.size());
    const bg::MeshData low = build(sharpened, 0.5f), lowPlain = build(plain, 0.5f);
    // 44 triangles a bevelled box of one segment, 12 a sharp one.
    EXPECT_EQ(lowPlain.TriangleCount(), 88u);
    EXPECT_EQ(low.TriangleCount(), 44u + 12u);
    EXPECT_EQ(OpenEdges(low), 0);
    EXPECT_GT(SignedVolume(low), 0.0);
}

// Built with less detail, a part lying flatter than a centimetre (a lawn's flecks and patches) loses its
// sides, slivers at the low preset's half resolution, and keeps its top and bottom whole; a thicker part, a
// thin one standing on edge and every part of the full build keep all their faces.
TEST(ModelShapes, LowDetailLeavesOutOnlyTheSidesOfPartsLyingFlat) {
    struct Faces {
        double up = 0, down = 0;  // area facing up, down
        int sideways = 0;         // triangles
    };
    auto faces = [](const bg::MeshData& mesh, size_t first, size_t last) {
        Faces f;
        for (size_t t = first; t < last; t += 3) {
            const bg::Vec3 a = mesh.vertices[mesh.indices[t]].position, b = mesh.vertices[mesh.indices[t + 1]].position,
                           c = mesh.vertices[mesh.indices[t + 2]].position;
            const bg::Vec3 g = glm::cross(b - a, c - a);
            const float area = 0.5f * glm::length(g);
            if (g.y > 0.5f * glm::length(g))
                f.up += area;
            else if (g.y < -0.5f * glm::length(g))
                f.down += area;
            else
                ++f.sideways;
        }
        return f;
    };
    auto build = [](const std::string& parts, float detail) {
        bg::Model m;
        std::string error;
        EXPECT_TRUE(bg::BuildModel(bg::Json::parse(R"({"parts":[)" + parts + "]}"), &m, &error, detail)) << error;
        for (uint16_t i : m.mesh.indices)
            EXPECT_LT(i, m.mesh.vertices.size());
        return m.mesh;
    };
    const struct {
        const char* part;
        bool flat;
    } cases[] = {
        {R"({"shape":"cylinder","radius":0.1,"height":0.004,"segments":6})", true},
        // An outline extruded along z and turned to lie on the ground.
        {R"({"shape":"extrude","points":[[0,0],[0.3,0],[0.3,0.2],[0,0.2]],"depth":0.002,"rotation":[90,0,0]})",
         true},
        {R"({"shape":"box","size":[0.5,0.008,0.5],"position":[0,0.3,0]})", true},
        {R"({"shape":"cylinder","radius":0.1,"height":0.05,"segments":6})", false},
        {R"({"shape":"box","size":[0.5,0.5,0.008]})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const bg::MeshData full = build(c.part, 1), low = build(c.part, 0.5f);
        const Faces f = faces(full, 0, full.indices.size()), l = faces(low, 0, low.indices.size());
        EXPECT_GT(f.sideways, 0);
        EXPECT_EQ(l.sideways == 0, c.flat);
        EXPECT_NEAR(l.up, f.up, 1e-6 * f.up);
        EXPECT_NEAR(l.down, f.down, 1e-6 * f.down);
        if (!c.flat) {
            EXPECT_EQ(low.indices.size(), full.indices.size());
        }
    }
    // Beside a flat part in one model, a block keeps its sides, and no vertex is left that no face uses.
    const std::string both = std::string(cases[0].part) + R"(,{"shape":"box","size":[0.2,0.2,0.2],"position":[0.5,0.1,0]})";
    const bg::MeshData low = build(both, 0.5f);
    EXPECT_EQ(faces(low, 0, low.indices.size()).sideways, 8);
    std::vector<bool> used(low.vertices.size());
    for (uint16_t i : low.indices)
        used[i] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
}

TEST(ModelLibrary, FaultsNameTheFileUnderModels) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bg_model_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "props");
    auto write = [&](const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; };
    write("Good.json", R"({"parts":[{"shape":"box"}]})");
    write("props/Bomb.json", R"({"parts":[{"shape":"sphere"},{"shape":"box"},{"shape":"cilinder"}]})");
    bg::ModelLibrary lib;
    std::string error;
    EXPECT_FALSE(lib.LoadDir(dir, &error));
    EXPECT_EQ(error,
              "models/props/Bomb.json: parts[2].shape: unknown shape \"cilinder\" (roundbox, box, sphere, "
              "capsule, cylinder, cone, torus, wedge or extrude)");
    write("props/Bomb.json", R"({"parts":[{"shape":"sphere"})");
    lib.Clear();
    EXPECT_FALSE(lib.LoadDir(dir, &error));
    EXPECT_EQ(error.rfind("models/props/Bomb.json: malformed JSON: ", 0), 0u) << error;
    write("props/Bomb.json", R"({"parts":[{"shape":"sphere"}]})");
    write("props/Good.json", R"({"parts":[{"shape":"box"}]})");
    lib.Clear();
    EXPECT_FALSE(lib.LoadDir(dir, &error));
    EXPECT_EQ(error, "models/props/Good.json: a model named \"Good\" is already loaded from another file");
    std::filesystem::remove_all(dir);
}

TEST(ModelLibrary, ContentModelsLoadAndKeepToTheTriangleBudgets) {
    bg::ModelLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.LoadDir(std::string(BLASTGRID_CONTENT_DIR) + "/models", &error)) << error;
    ASSERT_FALSE(lib.All().empty());
    // A character is six models named <Character><Part>; together they stay under 2,000 triangles.
    const char* const parts[] = {"Body", "Head", "ArmLeft", "ArmRight", "LegLeft", "LegRight"};
    std::map<std::string, std::pair<size_t, int>> characters;
    for (const auto& [name, model] : lib.All()) {
        SCOPED_TRACE(name);
        const size_t triangles = model->TriangleCount();
        bool characterPart = false;
        for (const char* part : parts) {
            const std::string p = part;
            if (name.size() > p.size() && name.compare(name.size() - p.size(), p.size(), p) == 0) {
                auto& c = characters[name.substr(0, name.size() - p.size())];
                c.first += triangles;
                ++c.second;
                characterPart = true;
            }
        }
        if (!characterPart) {
            EXPECT_LT(triangles, 2000u);
        }
        if (name.find("Block") != std::string::npos || name.find("Tile") != std::string::npos ||
            name.find("Crate") != std::string::npos) {
            EXPECT_LT(triangles, 300u);
        }
    }
    for (const auto& [name, c] : characters) {
        SCOPED_TRACE(name);
        EXPECT_EQ(c.second, 6) << "a character has all six parts";
        EXPECT_LT(c.first, 2000u);
    }
}

// A library drops each mesh once built and builds it again from the kept recipe when a renderer uploads
// it: the second build must be the first, vertex for vertex (numbers survive the recipe's round trip).
TEST(ModelLibrary, ContentMeshesBuiltAgainFromTheKeptRecipeAreTheFirstBuild) {
    const std::filesystem::path dir = std::string(BLASTGRID_CONTENT_DIR) + "/models";
    bg::ModelLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.LoadDir(dir, &error)) << error;
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path());
        bg::Model first;
        ASSERT_TRUE(bg::BuildModel(bg::Json::parse(in), &first, &error)) << error;
        const bg::Model* kept = lib.Find(name);
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(kept->mesh.vertices.empty() && kept->mesh.indices.empty()) << "the library holds a mesh";
        bg::MeshData scratch;
        const bg::MeshData& again = kept->Mesh(scratch);
        ASSERT_EQ(again.vertices.size(), first.mesh.vertices.size());
        EXPECT_EQ(std::memcmp(again.vertices.data(), first.mesh.vertices.data(),
                              again.vertices.size() * sizeof(bg::MeshVertex)),
                  0);
        EXPECT_EQ(again.indices, first.mesh.indices);
        EXPECT_EQ(kept->TriangleCount(), first.mesh.TriangleCount());
        EXPECT_EQ(kept->boundsMin, first.boundsMin);
        EXPECT_EQ(kept->boundsMax, first.boundsMax);
        EXPECT_EQ(kept->radius, first.radius);
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(lib.All().size()));
}

TEST(ModelLibrary, ReferencesResolveByNameAndUnknownNamesAreContentFaults) {
    bg::ModelLibrary& lib = bg::Models();
    lib.Clear();
    std::string error;
    ASSERT_TRUE(lib.Add("Pebble", bg::Json::parse(R"({"parts":[{"shape":"sphere"}]})"), &error)) << error;
    bg::LoadContext ctx;
    bg::ModelRef ref;
    EXPECT_TRUE(bg::FieldTraits<bg::ModelRef>::Load(bg::Json("Pebble"), ref, ctx));
    EXPECT_EQ(ref.Get(), lib.Find("Pebble"));
    EXPECT_EQ(bg::FieldTraits<bg::ModelRef>::Dump(ref), bg::Json("Pebble"));
    EXPECT_FALSE(bg::FieldTraits<bg::ModelRef>::Load(bg::Json("Boulder"), ref, ctx));
    EXPECT_EQ(ctx.error, "no model named \"Boulder\" in models/");
    lib.Clear();
}

}  // namespace
