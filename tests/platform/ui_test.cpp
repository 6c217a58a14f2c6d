#include "platform/ui.h"
#include "platform/font.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include <string>
#include <vector>

namespace {

using bg::Object;
using bg::Vec2;

// A component with a public operation, as a win screen has ButtonNext.
struct Counter : bg::Component {
    static constexpr const char* kTypeName = "UiTestCounter";
    int calls = 0;
    std::vector<int> tabs;
    std::vector<bool> scrolls;
    void ButtonNext() { ++calls; }
    void ButtonTabs(int Index) { tabs.push_back(Index); }
    void AreaScroll(bool Scroll) { scrolls.push_back(Scroll); }
    static void Describe(bg::FieldList<Counter>& f) {
        f.Operation("ButtonNext", &Counter::ButtonNext);
        f.Operation("ButtonTabs", &Counter::ButtonTabs);
        f.Operation("AreaScroll", &Counter::AreaScroll);
    }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        bg::ComponentRegistry::Register<Counter>();
        scene.MakeCurrent();
        canvas = scene.CreateObject("Canvas");
        canvas->Add<bg::UiCanvas>();
        SetScreen(720, 1280);
    }
    void TearDown() override { bg::GameInput() = bg::Input{}; }

    static void SetScreen(float w, float h) { bg::GameInput().screenSize = {w, h}; }

    bg::UiRect* Rect(Object* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
        Object* o = scene.CreateObject("Rect", parent);
        auto* r = o->Add<bg::UiRect>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        r->anchoredPosition = position;
        r->sizeDelta = size;
        return r;
    }
    // A stretched parent with a 20-unit margin all round.
    bg::UiRect* Frame() { return Rect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}); }

    Counter* Button(bg::UiRect* rect) {
        auto* b = rect->GetObject().Add<bg::UiButton>();
        b->operation = "ButtonNext";
        return rect->GetObject().Add<Counter>();
    }

    void Pointer(bg::InputEvent::Kind kind, Vec2 at) {
        bg::InputEvent e;
        e.kind = kind;
        e.position = at;
        bg::GameInput().Apply(e);
    }
    // One frame of input as the loop runs it: events, then the UI's share.
    void Step(std::initializer_list<std::pair<bg::InputEvent::Kind, Vec2>> events) {
        bg::GameInput().BeginFrame();
        for (const auto& [kind, at] : events)
            Pointer(kind, at);
        bg::ProcessUiInput(scene, bg::GameInput());
    }

    bg::Scene scene;
    Object* canvas = nullptr;
};

struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    // Expected rectangle in canvas units, given the parent's rectangle (x0, y0, x1, y1) in canvas units.
    Vec2 (*expectMin)(Vec2 p0, Vec2 p1);
    Vec2 (*expectMax)(Vec2 p0, Vec2 p1);
};

TEST_F(UiTest, RectanglesLayOutAgainstTheirParentAtEveryCanvasScale) {
    const LayoutCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         [](Vec2 a, Vec2 b) { return (a + b) * 0.5f - Vec2(50, 25); },
         [](Vec2 a, Vec2 b) { return (a + b) * 0.5f + Vec2(50, 25); }},
        {"top-left corner, pivot at its own top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -10},
         {200, 80},
         [](Vec2 a, Vec2 b) { return Vec2(a.x + 10, b.y - 10 - 80); },
         [](Vec2 a, Vec2 b) { return Vec2(a.x + 210, b.y - 10); }},
        {"stretched along the bottom",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 5},
         {-20, 60},
         [](Vec2 a, Vec2) { return Vec2(a.x + 10, a.y + 5); },
         [](Vec2 a, Vec2 b) { return Vec2(b.x - 10, a.y + 65); }},
        {"middle half, whatever the pivot",
         {0.25f, 0.25f},
         {0.75f, 0.75f},
         {1, 0},
         {0, 0},
         {0, 0},
         [](Vec2 a, Vec2 b) { return a + (b - a) * 0.25f; },
         [](Vec2 a, Vec2 b) { return a + (b - a) * 0.75f; }},
        {"right edge, pivot right",
         {1, 0.5f},
         {1, 0.5f},
         {1, 0.5f},
         {-30, 0},
         {60, 60},
         [](Vec2 a, Vec2 b) { return Vec2(b.x - 90, (a.y + b.y) * 0.5f - 30); },
         [](Vec2 a, Vec2 b) { return Vec2(b.x - 30, (a.y + b.y) * 0.5f + 30); }},
    };
    const Vec2 screens[] = {{720, 1280}, {540, 960}, {1080, 2160}, {1280, 720}};
    for (const Vec2 screen : screens) {
        SetScreen(screen.x, screen.y);
        const float scale = std::min(screen.x / 720, screen.y / 1280);
        const Vec2 canvasSize = screen / scale;
        bg::UiRect* parent = Frame();
        const Vec2 p0(20, 20), p1 = canvasSize - Vec2(20);
        for (const LayoutCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)));
            bg::UiRect* r = Rect(&parent->GetObject(), c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
            const bg::UiFrame f = r->Frame();
            const Vec2 lo = f.ToScreen(f.rectMin), hi = f.ToScreen(f.rectMax);
            const Vec2 wantLo = c.expectMin(p0, p1) * scale, wantHi = c.expectMax(p0, p1) * scale;
            EXPECT_NEAR(lo.x, wantLo.x, 1e-2f);
            EXPECT_NEAR(lo.y, wantLo.y, 1e-2f);
            EXPECT_NEAR(hi.x, wantHi.x, 1e-2f);
            EXPECT_NEAR(hi.y, wantHi.y, 1e-2f);
        }
        scene.Destroy(&parent->GetObject());
        scene.RunFrame(0);
    }
}

TEST_F(UiTest, ScaleAndRotationTurnAboutThePivotAndCarryTheChildren) {
    bg::UiRect* r = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    r->scale = {2, 2, 1};
    r->rotation = 90;
    bg::UiRect* child = Rect(&r->GetObject(), {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // The child sits on the parent's right edge: 50 units right of the pivot, doubled, turned to point up.
    EXPECT_NEAR(child->Position().x, 360, 1e-3f);
    EXPECT_NEAR(child->Position().y, 640 + 100, 1e-3f);
    EXPECT_NEAR(r->Frame().Size().x, 100, 1e-4f) << "size is in the rectangle's own units";
}

TEST_F(UiTest, SetPositionPlacesThePivotInScreenPixels) {
    SetScreen(540, 960);
    bg::UiRect* parent = Rect(canvas, {0, 0}, {0, 0}, {0, 0}, {100, 200}, {300, 300});
    parent->rotation = 30;
    parent->scale = {1.5f, 1.5f, 1};
    bg::UiRect* knob = Rect(&parent->GetObject(), {0.2f, 0.7f}, {0.2f, 0.7f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
    for (const Vec2 target : {Vec2(10, 10), Vec2(270, 480), Vec2(500, 20)}) {
        knob->SetPosition(target);
        EXPECT_NEAR(knob->Position().x, target.x, 1e-3f);
        EXPECT_NEAR(knob->Position().y, target.y, 1e-3f);
    }
}

TEST_F(UiTest, APressOnAButtonIsConsumedAndAReleaseOverItCallsTheOperation) {
    SetScreen(540, 960);
    // 200 x 100 reference pixels centred on screen: x 195..345, y 442.5..517.5 in window pixels.
    bg::UiRect* rect = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    Counter* counter = Button(rect);
    auto* button = rect->GetObject().Get<bg::UiButton>();
    const Vec2 inside(200, 450), outside(190, 450);
    using K = bg::InputEvent::Kind;

    Step({{K::Down, outside}});
    EXPECT_FALSE(bg::GameInput().PointerConsumed());
    Step({{K::Up, outside}});

    Step({{K::Down, inside}});
    EXPECT_TRUE(bg::GameInput().PointerConsumed());
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(counter->calls, 0) << "a button acts on release";
    Step({{K::Move, {230, 470}}});
    EXPECT_FALSE(bg::GameInput().PointerConsumed()) << "only the frame of the press is taken";
    Step({{K::Up, {230, 470}}});
    EXPECT_EQ(counter->calls, 1);
    EXPECT_FALSE(button->IsPressed());

    // Dragged off before release: no call.
    Step({{K::Down, inside}});
    Step({{K::Up, outside}});
    EXPECT_EQ(counter->calls, 1);

    // A tap within one frame still counts.
    Step({{K::Down, inside}, {K::Up, inside}});
    EXPECT_EQ(counter->calls, 2);

    // Not interactable or inactive: the press goes to the game.
    button->interactable = false;
    Step({{K::Down, inside}});
    EXPECT_FALSE(bg::GameInput().PointerConsumed());
    Step({{K::Up, inside}});
    button->interactable = true;
    rect->GetObject().SetActive(false);
    Step({{K::Down, inside}, {K::Up, inside}});
    EXPECT_FALSE(bg::GameInput().PointerConsumed());
    EXPECT_EQ(counter->calls, 2);
}

TEST_F(UiTest, TheTopmostElementTakesThePress) {
    using K = bg::InputEvent::Kind;
    bg::UiRect* under = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    Counter* underCounter = Button(under);
    bg::UiRect* over = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    Counter* overCounter = Button(over);
    Step({{K::Down, {360, 640}}, {K::Up, {360, 640}}});
    EXPECT_EQ(overCounter->calls, 1);
    EXPECT_EQ(underCounter->calls, 0);
    Step({{K::Down, {250, 640}}, {K::Up, {250, 640}}});
    EXPECT_EQ(underCounter->calls, 1);

    // A later canvas with a higher sort order draws, and so takes presses, above; a blocking image takes
    // the press without calling anything.
    Object* popup = scene.CreateObject("Popup");
    popup->Add<bg::UiCanvas>()->sortOrder = 5;
    bg::UiRect* shade = Rect(popup, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    shade->GetObject().Add<bg::UiImage>()->blockPointer = true;
    Step({{K::Down, {360, 640}}, {K::Up, {360, 640}}});
    EXPECT_TRUE(bg::GameInput().PointerConsumed());
    EXPECT_EQ(overCounter->calls, 1);
}

TEST_F(UiTest, ButtonsPassTheirArgumentAndPressAreasHearBothEndsOfAPress) {
    using K = bg::InputEvent::Kind;
    Object* shop = scene.CreateObject("Shop", canvas);
    Counter* counter = shop->Add<Counter>();
    bg::UiRect* tab = Rect(canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100});
    auto* button = tab->GetObject().Add<bg::UiButton>();
    button->target = shop;
    button->operation = "ButtonTabs";
    button->argument = 2;
    // The drag area: the middle of the screen.
    bg::UiRect* drag = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    auto* area = drag->GetObject().Add<bg::UiPressArea>();
    area->target = shop;
    area->operation = "AreaScroll";
    EXPECT_EQ(area->CheckContent(), "");

    Step({{K::Down, {50, 1230}}, {K::Up, {50, 1230}}});
    EXPECT_EQ(counter->tabs, std::vector<int>{2});

    Step({{K::Down, {360, 640}}});
    EXPECT_TRUE(bg::GameInput().PointerConsumed());
    EXPECT_TRUE(area->IsPressed());
    EXPECT_EQ(counter->scrolls, std::vector<bool>{true});
    // Dragged far outside the area and released there: the end of the press still arrives, once.
    Step({{K::Move, {700, 100}}});
    Step({{K::Up, {700, 100}}});
    Step({});
    EXPECT_EQ(counter->scrolls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(area->IsPressed());

    // Hidden while held: the release is heard all the same.
    Step({{K::Down, {360, 640}}});
    drag->GetObject().SetActive(false);
    Step({{K::Up, {360, 640}}});
    EXPECT_EQ(counter->scrolls, (std::vector<bool>{true, false, true, false}));
    // Inactive, it takes no press.
    Step({{K::Down, {360, 640}}, {K::Up, {360, 640}}});
    EXPECT_FALSE(bg::GameInput().PointerConsumed());
    EXPECT_EQ(counter->scrolls.size(), 4u);
}

// A panel played with keys: focus starts on the main button, arrows move it to the nearest button that
// way (and stay put where there is none), Enter presses the focused button, Escape the cancel button;
// the keys the UI takes are gone from game input.
TEST_F(UiTest, KeysMoveAVisibleFocusAndPressTheFocusedOrTheCancelButton) {
    using K = bg::InputEvent::Kind;
    Object* panel = scene.CreateObject("Panel", canvas);
    Counter* counter = panel->Add<Counter>();
    // Three tabs in a row, and a close button above the middle one.
    bg::UiButton* tabs[3];
    for (int i = 0; i < 3; ++i) {
        bg::UiRect* r = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-200.0f + 200.0f * i, 0}, {150, 100});
        tabs[i] = r->GetObject().Add<bg::UiButton>();
        tabs[i]->target = panel;
        tabs[i]->operation = "ButtonTabs";
        tabs[i]->argument = i;
    }
    tabs[1]->mainButton = true;
    bg::UiRect* closeRect = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {100, 100});
    auto* close = closeRect->GetObject().Add<bg::UiButton>();
    close->target = panel;
    close->operation = "ButtonNext";
    close->cancel = true;
    close->focusable = false;

    auto keys = [&](std::initializer_list<const char*> names) {
        bg::GameInput().BeginFrame();
        for (const char* n : names) {
            bg::InputEvent e;
            e.kind = K::Key;
            e.key = n;
            bg::GameInput().Apply(e);
        }
        bg::ProcessUiInput(scene, bg::GameInput());
    };
    keys({});
    EXPECT_TRUE(tabs[1]->IsFocused());
    struct Move {
        const char* key;
        int focused;
    };
    const Move moves[] = {{"Right", 2}, {"Right", 2}, {"Left", 1}, {"A", 0}, {"Up", 0}, {"D", 1}, {"Down", 1}};
    for (const Move& m : moves) {
        keys({m.key});
        EXPECT_TRUE(tabs[m.focused]->IsFocused()) << m.key;
        EXPECT_FALSE(bg::GameInput().KeyPressed(m.key)) << m.key << " should be taken by the UI";
    }
    keys({"Return"});
    EXPECT_EQ(counter->tabs, std::vector<int>{1});
    EXPECT_FALSE(bg::GameInput().KeyPressed("Return"));
    keys({"Escape"});
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(counter->tabs, std::vector<int>{1});
    // Without a focusable button on screen (a stage in play), the keys stay with the game.
    for (auto* t : tabs) t->GetObject().SetActive(false);
    keys({"Space", "Right"});
    EXPECT_TRUE(bg::GameInput().KeyPressed("Space"));
    EXPECT_TRUE(bg::GameInput().KeyPressed("Right"));
    EXPECT_EQ(counter->tabs, std::vector<int>{1});
}

TEST_F(UiTest, ButtonsWhoseOperationIsMissingAreContentFaults) {
    bg::UiRect* rect = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* button = rect->GetObject().Add<bg::UiButton>();
    Object* screen = scene.CreateObject("WinScreen", canvas);
    screen->Add<Counter>();
    button->target = screen;
    button->operation = "ButtonNext";
    EXPECT_EQ(button->CheckContent(), "");
    button->operation = "ButtonNxt";
    EXPECT_EQ(button->CheckContent(),
              "Operation: no component on \"Canvas/WinScreen\" has an operation \"ButtonNxt\"");
    button->operation = "";
    EXPECT_NE(button->CheckContent(), "");
}

// Area covered by a batch's triangles, in window pixels, and the centre of that area.
std::pair<float, Vec2> Coverage(const bg::UiBatch& b) {
    float area = 0;
    Vec2 moment(0);
    for (size_t i = 0; i < b.indices.size(); i += 3) {
        const Vec2 p = b.vertices[b.indices[i]].position, q = b.vertices[b.indices[i + 1]].position,
                   r = b.vertices[b.indices[i + 2]].position;
        const float a = std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
        area += a;
        moment += a * (p + q + r) / 3.0f;
    }
    return {area, area > 0 ? moment / area : Vec2(0)};
}

TEST_F(UiTest, FilledImagesCoverTheirAmountFromTheirOrigin) {
    struct FillCase {
        bg::FillMethod method;
        int origin;
        float amount;
        bool clockwise;
        float area;   // fraction of the image
        Vec2 centre;  // of the covered part, relative to the image's centre, in image sizes
    };
    const FillCase cases[] = {
        {bg::FillMethod::Horizontal, 0, 0.25f, true, 0.25f, {-0.375f, 0}},
        {bg::FillMethod::Horizontal, 1, 0.25f, true, 0.25f, {0.375f, 0}},
        {bg::FillMethod::Vertical, 0, 0.5f, true, 0.5f, {0, -0.25f}},
        {bg::FillMethod::Vertical, 1, 0.1f, true, 0.1f, {0, 0.45f}},
        // From the bottom, clockwise: the left half first.
        {bg::FillMethod::Radial360, 0, 0.5f, true, 0.5f, {-0.25f, 0}},
        {bg::FillMethod::Radial360, 0, 0.5f, false, 0.5f, {0.25f, 0}},
        // An eighth of a square's sweep from the top, clockwise, is the triangle to its top-right corner.
        {bg::FillMethod::Radial360, 2, 0.125f, true, 0.125f, {1.0f / 6, 0.5f - 1.0f / 6}},
        {bg::FillMethod::Radial360, 1, 1.0f, true, 1.0f, {0, 0}},
        {bg::FillMethod::Radial360, 3, 0.0f, true, 0.0f, {0, 0}},
        {bg::FillMethod::Horizontal, 0, 1.5f, true, 1.0f, {0, 0}},
    };
    bg::UiRect* rect = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    auto* image = rect->GetObject().Add<bg::UiImage>();
    image->type = bg::ImageType::Filled;
    for (const FillCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + " origin " + std::to_string(c.origin) +
                     " amount " + std::to_string(c.amount));
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        image->fillClockwise = c.clockwise;
        bg::UiBatch batch;
        bg::BuildUiBatch(scene, batch);
        const auto [area, centre] = Coverage(batch);
        EXPECT_NEAR(area, c.area * 200 * 200, 1.0f);
        if (c.area > 0) {
            EXPECT_NEAR((centre.x - 360) / 200, c.centre.x, 1e-3f);
            EXPECT_NEAR((centre.y - 640) / 200, c.centre.y, 1e-3f);
        }
    }
}

// An image that says it hides the scene gives the rectangle it covers whole: a sliced image's centre cell,
// a plain image all of it; nothing while it is see-through, turned, filled, or too small for its corners.
TEST_F(UiTest, AnOpaqueImageHidesTheSceneOnlyWhereItCoversItWhole) {
    bg::Sprite sprite;
    sprite.size = {96, 96};
    sprite.border = {40, 30, 20, 10};
    sprite.uv = {0, 0, 1, 1};
    struct Case {
        const char* name;
        bg::ImageType type;
        bool hides;
        float alpha, rotation, width;
        bg::Vec4 hidden;  // x0, y0, x1, y1 in window pixels; empty: none
    };
    // The image is centred at (360, 640), 300 high: its edges at x 360 -/+ width / 2, y 490 and 790.
    const Case cases[] = {
        {"sliced", bg::ImageType::Sliced, true, 1, 0, 400, {200, 520, 540, 780}},
        {"plain", bg::ImageType::Simple, true, 1, 0, 400, {160, 490, 560, 790}},
        {"not asked", bg::ImageType::Sliced, false, 1, 0, 400, {}},
        {"see-through", bg::ImageType::Sliced, true, 0.99f, 0, 400, {}},
        {"turned", bg::ImageType::Sliced, true, 1, 30, 400, {}},
        {"filled", bg::ImageType::Filled, true, 1, 0, 400, {}},
        {"narrower than its corners", bg::ImageType::Sliced, true, 1, 0, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bg::UiRect* rect = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {c.width, 300});
        rect->rotation = c.rotation;
        auto* image = rect->GetObject().Add<bg::UiImage>();
        image->sprite.sprite = &sprite;
        image->type = c.type;
        image->hidesScene = c.hides;
        image->color.a = c.alpha;
        bg::UiBatch batch;
        bg::BuildUiBatch(scene, batch);
        if (c.hidden == bg::Vec4(0)) {
            EXPECT_TRUE(batch.hidden.empty());
        } else {
            ASSERT_EQ(batch.hidden.size(), 1u);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(batch.hidden[0][k], c.hidden[k], 1e-3f) << k;
        }
        scene.Destroy(&rect->GetObject());
        scene.RunFrame(0);
    }
}

// What an opaque panel covers is left out of the UI drawn before it: a backdrop over the whole screen keeps
// only the strips round the panel's middle, an image wholly inside is dropped, one across its edge keeps its
// outer part with the texture where it was; all before the panel, in their order. UI drawn after it stays.
TEST_F(UiTest, WhatAnOpaquePanelCoversIsLeftOutOfTheUiBehindIt) {
    bg::Sprite sprite;
    sprite.size = {96, 96};
    sprite.border = {40, 30, 20, 10};
    sprite.uv = {0, 0, 1, 1};
    auto image = [&](Vec2 at, Vec2 size, uint8_t red) {
        bg::UiRect* r = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
        auto* img = r->GetObject().Add<bg::UiImage>();
        img->color = {red / 255.0f, 0, 0, 0.5f};
        img->sprite.sprite = &sprite;
        return img;
    };
    image({0, 0}, {720, 1280}, 10);     // the backdrop
    image({0, 0}, {100, 100}, 20);      // inside the panel's middle
    image({-160, 0}, {100, 100}, 30);   // across its left edge, x 150 to 250
    bg::UiImage* panel = image({0, 0}, {400, 300}, 40);
    panel->type = bg::ImageType::Sliced;
    panel->color.a = 1;
    image({0, 0}, {50, 50}, 50);        // over the panel
    // The panel's middle: x 200 to 540, y 520 to 780.
    for (const bool hides : {false, true}) {
        SCOPED_TRACE(hides ? "hides" : "does not hide");
        panel->hidesScene = hides;
        bg::UiBatch batch;
        bg::BuildUiBatch(scene, batch);
        std::map<int, float> area;  // by red
        std::vector<int> order;
        for (size_t i = 0; i < batch.indices.size(); i += 3) {
            const bg::UiVertex& v = batch.vertices[batch.indices[i]];
            bg::UiBatch one;
            one.vertices = batch.vertices;
            one.indices.assign(batch.indices.begin() + static_cast<std::ptrdiff_t>(i),
                               batch.indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
            area[v.color[0]] += Coverage(one).first;
            if (order.empty() || order.back() != v.color[0]) order.push_back(v.color[0]);
            if (v.color[0] == 30 && hides)
                for (int k = 0; k < 3; ++k) {
                    const bg::UiVertex& c = batch.vertices[batch.indices[i + static_cast<size_t>(k)]];
                    EXPECT_NEAR(c.uv.x, (c.position.x - 150) / 100, 1e-5f) << "the texture stays in place";
                }
        }
        const float middle = hides ? 340.0f * 260 : 0;
        EXPECT_NEAR(area[10], 720.0f * 1280 - middle, 1);
        EXPECT_NEAR(area[20], hides ? 0 : 100.0f * 100, 1e-3f);
        EXPECT_NEAR(area[30], hides ? 50.0f * 100 : 100.0f * 100, 1e-3f);
        EXPECT_NEAR(area[40], 400.0f * 300, 1e-3f);
        EXPECT_NEAR(area[50], 50.0f * 50, 1e-3f);
        EXPECT_EQ(order, (hides ? std::vector<int>{10, 30, 40, 50} : std::vector<int>{10, 20, 30, 40, 50}));
    }
}

TEST_F(UiTest, SlicedImagesKeepTheirCornersAndPressedButtonsShrink) {
    bg::Sprite sprite;
    sprite.size = {96, 96};
    sprite.border = {40, 40, 40, 40};
    sprite.uv = {0, 0, 1, 1};
    bg::UiRect* rect = Rect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 60});
    auto* image = rect->GetObject().Add<bg::UiImage>();
    image->sprite.sprite = &sprite;
    image->type = bg::ImageType::Sliced;
    bg::UiBatch batch;
    bg::BuildUiBatch(scene, batch);
    float minX = 1e9f, secondX = 1e9f;
    for (const auto& v : batch.vertices)
        minX = std::min(minX, v.position.x);
    for (const auto& v : batch.vertices)
        if (v.position.x > minX + 0.5f) secondX = std::min(secondX, v.position.x);
    EXPECT_NEAR(minX, 160, 1e-3f);
    EXPECT_NEAR(secondX, 200, 1e-3f) << "the left border keeps its 40 units";
    float maxY = -1e9f, lowY = 1e9f;
    for (const auto& v : batch.vertices) {
        maxY = std::max(maxY, v.position.y);
        lowY = std::min(lowY, v.position.y);
    }
    EXPECT_NEAR(maxY - lowY, 60, 1e-3f) << "corners taller than the image shrink to fit";
    EXPECT_EQ(Coverage(batch).first, 400.0f * 60.0f);

    Button(rect)->calls = 0;
    using K = bg::InputEvent::Kind;
    Step({{K::Down, {360, 640}}});
    batch.Clear();
    bg::BuildUiBatch(scene, batch);
    EXPECT_NEAR(Coverage(batch).first, 400.0f * 60.0f * 0.92f * 0.92f, 1.0f);
}

TEST(Sprites, LayersRasteriseWithOutlineShadowAndCuts) {
    bg::SpriteLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.Add("Badge", bg::Json::parse(R"({"size": [40, 40], "resolution": 1, "layers": [
        {"shape": "circle", "center": [20, 22], "radius": 14, "color": [1, 0, 0], "outline": 3,
         "outlineColor": [0, 0, 1], "shadow": {"offset": [0, -4], "blur": 1, "color": [0, 0, 0, 1]}},
        {"shape": "circle", "center": [20, 22], "radius": 4, "cut": true}]})"),
                        &error))
        << error;
    const bg::Image img = bg::RasteriseSprite(*lib.Find("Badge"));
    ASSERT_EQ(img.width, 40);
    auto px = [&](int x, int y) {
        const uint8_t* p = &img.rgba[static_cast<size_t>((y * img.width + x) * 4)];
        return glm::ivec4(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(px(20, 22), glm::ivec4(0, 0, 0, 0)) << "the cut is a hole";
    EXPECT_EQ(px(20, 30), glm::ivec4(255, 0, 0, 255)) << "fill inside";
    EXPECT_EQ(px(20, 34), glm::ivec4(0, 0, 255, 255)) << "outline inside the edge";
    EXPECT_EQ(px(20, 5), glm::ivec4(0, 0, 0, 255)) << "the shadow shows below";
    EXPECT_EQ(px(20, 38).a, 0) << "and not above";
    EXPECT_EQ(px(1, 1).a, 0);

    const std::pair<const char*, const char*> faults[] = {
        {R"({"size": [8, 8], "layers": [{"shape": "circle"}, {"shape": "blob"}]})",
         "layers[1].shape: unknown shape"},
        {R"({"size": [8, 8], "layers": [{"shape": "circle", "radius": -1}]})",
         "layers[0].radius: expected a number"},
        {R"({"size": [8, 8], "layers": [{"shape": "circle", "colour": [1, 1, 1]}]})",
         "layers[0].colour: unknown field"},
        {R"({"layers": [{"shape": "circle"}]})", "size: missing"},
        {R"({"size": [8, 8], "layers": []})", "layers: expected a non-empty array"},
    };
    for (const auto& [json, expected] : faults) {
        EXPECT_FALSE(lib.Add("Bad", bg::Json::parse(json), &error)) << json;
        EXPECT_NE(error.find(expected), std::string::npos) << json << "\n  got: " << error;
    }
}

// The atlas cached in the data folder reads back as drawn; a changed sprite or a damaged file draws anew.
TEST(Sprites, TheAtlasCacheReadsBackTheSameAtlasAndFollowsItsContent) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("bg_atlas_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const char* ring = R"({"size": [30, 30], "layers": [{"shape": "ring", "center": [15, 15], "radius": 10,
                           "width": 3, "color": [0, 1, 0]}]})";
    const char* dot = R"({"size": [20, 10], "layers": [{"shape": "circle", "center": [5, 5], "radius": 4}]})";
    auto load = [&](bg::SpriteLibrary& lib, const char* dotJson) {
        std::string error;
        ASSERT_TRUE(lib.Add("Ring", bg::Json::parse(ring), &error)) << error;
        ASSERT_TRUE(lib.Add("Dot", bg::Json::parse(dotJson), &error)) << error;
        lib.SetCacheFolder(folder);
    };
    bg::SpriteLibrary drawn, cached, damaged, changed;
    load(drawn, dot);
    const bg::Image first = drawn.Atlas();
    const auto file = folder / "sprite-atlas.cache";
    ASSERT_TRUE(std::filesystem::exists(file));

    load(cached, dot);
    EXPECT_EQ(cached.ContentHash(), drawn.ContentHash());
    const bg::Image& again = cached.Atlas();
    EXPECT_EQ(again.width, first.width);
    EXPECT_TRUE(again.rgba == first.rgba);
    EXPECT_EQ(cached.Find("Dot")->uv, drawn.Find("Dot")->uv);
    EXPECT_EQ(cached.Find("Ring")->uv, drawn.Find("Ring")->uv);

    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    load(damaged, dot);
    EXPECT_TRUE(damaged.Atlas().rgba == first.rgba) << "a cut-off cache is drawn anew";

    load(changed, R"({"size": [20, 10], "layers": [{"shape": "circle", "center": [5, 5], "radius": 3}]})");
    EXPECT_NE(changed.ContentHash(), drawn.ContentHash());
    EXPECT_FALSE(changed.Atlas().rgba == first.rgba) << "another sprite, another atlas";
    std::filesystem::remove_all(folder);
}

// The atlas' mip level is made on the CPU; it must round as the driver's generator did, or every sliced
// button's edge would shift by a step. Each case is one 2 x 2 block: bottom pair, top pair, expected.
TEST(Sprites, HalfSizeAveragesBlocksRoundingEachPairThenTheRows) {
    const struct {
        uint8_t bottom[2], top[2], expected;
    } cases[] = {
        {{0, 1}, {0, 0}, 1},  // 0.5 rounds up to 1, then 0.5 again: a rounded average of four gives 0
        {{1, 1}, {0, 0}, 1},
        {{0, 0}, {0, 0}, 0},
        {{255, 255}, {255, 254}, 255},
        {{10, 20}, {30, 41}, 26},   // 15 and 36 (35.5 rounded up), then 25.5 rounded up
    };
    for (const auto& c : cases) {
        bg::Image image;
        image.width = 2;
        image.height = 2;
        image.rgba.assign(16, 0);
        for (int k = 0; k < 4; ++k) {
            image.rgba[static_cast<size_t>(k)] = c.bottom[0];
            image.rgba[static_cast<size_t>(4 + k)] = c.bottom[1];
            image.rgba[static_cast<size_t>(8 + k)] = c.top[0];
            image.rgba[static_cast<size_t>(12 + k)] = c.top[1];
        }
        const bg::Image half = bg::HalfSize(image);
        ASSERT_EQ(half.width, 1);
        ASSERT_EQ(half.height, 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(half.rgba[static_cast<size_t>(k)], c.expected) << int(c.bottom[0]) << " " << int(c.top[1]);
    }
    // Blocks land where they belong: a 4 x 2 image halves into its left and right blocks.
    bg::Image wide;
    wide.width = 4;
    wide.height = 2;
    wide.rgba.assign(32, 0);
    for (size_t i : {8u, 12u, 24u, 28u})
        wide.rgba[i] = 200;  // red of the right block
    const bg::Image half = bg::HalfSize(wide);
    ASSERT_EQ(half.rgba.size(), 8u);
    EXPECT_EQ(half.rgba[0], 0);
    EXPECT_EQ(half.rgba[4], 200);
}

// An atlas baked with the build is read instead of drawn and never written over; one baked from other
// sprites is ignored. Pixels dropped after upload come back the same, and the layout never moves.
TEST(Sprites, ABakedAtlasIsReadOnlyAndDroppedPixelsComeBackTheSame) {
    const auto root = std::filesystem::temp_directory_path() / ("bg_baked_" + std::to_string(::getpid()));
    const auto baked = root / "baked", data = root / "data";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(baked);
    std::filesystem::create_directories(data);
    auto load = [](bg::SpriteLibrary& lib, float radius) {
        std::string error;
        const std::string dot = R"({"size": [20, 12], "layers": [{"shape": "circle", "center": [6, 6], "radius": )" +
                                std::to_string(radius) + "}]}";
        ASSERT_TRUE(lib.Add("Dot", bg::Json::parse(dot), &error)) << error;
    };
    bg::SpriteLibrary baker;
    load(baker, 4);
    baker.SetCacheFolder(baked);
    const bg::Image made = baker.Atlas();
    const auto bakedFile = baked / bg::SpriteLibrary::kAtlasFile;
    const auto bakedTime = std::filesystem::last_write_time(bakedFile);

    bg::SpriteLibrary game;
    load(game, 4);
    game.SetBakedFolders({root / "missing", baked});
    game.SetCacheFolder(data);
    EXPECT_TRUE(game.Atlas().rgba == made.rgba);
    EXPECT_FALSE(std::filesystem::exists(data / bg::SpriteLibrary::kAtlasFile)) << "nothing to cache";
    EXPECT_EQ(std::filesystem::last_write_time(bakedFile), bakedTime);

    const bg::Vec4 uv = game.Find("Dot")->uv;
    game.ReleaseAtlasPixels();
    EXPECT_EQ(game.AtlasSize(), glm::ivec2(made.width, made.height));
    EXPECT_EQ(game.Find("Dot")->uv, uv);
    EXPECT_TRUE(game.Atlas().rgba == made.rgba) << "asked again, the pixels are made again";

    bg::SpriteLibrary edited;
    load(edited, 3);
    edited.SetBakedFolders({baked});
    edited.SetCacheFolder(data);
    EXPECT_FALSE(edited.Atlas().rgba == made.rgba) << "a baked atlas of other sprites is not used";
    EXPECT_TRUE(std::filesystem::exists(data / bg::SpriteLibrary::kAtlasFile));
    EXPECT_EQ(std::filesystem::last_write_time(bakedFile), bakedTime);
    std::filesystem::remove_all(root);
}

// The layout alone, and then the half-size level alone, are read from a cache without its whole pixels:
// they must be the ones the whole atlas has, whether the atlas was baked, drawn, or cached but cut off.
TEST(Sprites, TheHalfSizeAtlasIsTheLevelOfTheWholeOneWhereverTheAtlasComesFrom) {
    const auto root = std::filesystem::temp_directory_path() / ("bg_half_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "baked");
    auto load = [](bg::SpriteLibrary& lib) {
        std::string error;
        ASSERT_TRUE(lib.Add("Ring", bg::Json::parse(R"({"size": [30, 30], "layers": [{"shape": "ring",
            "center": [15, 15], "radius": 10, "width": 3, "color": [0, 1, 0]}]})"), &error)) << error;
        ASSERT_TRUE(lib.Add("Dot", bg::Json::parse(R"({"size": [20, 12], "layers": [{"shape": "circle",
            "center": [6, 6], "radius": 4}]})"), &error)) << error;
    };
    bg::SpriteLibrary baker;
    load(baker);
    baker.SetCacheFolder(root / "baked");
    const bg::Image made = baker.Atlas();
    const bg::Image expected = bg::HalfSize(made);
    ASSERT_GT(expected.width, 0);
    const auto bakedFile = root / "baked" / bg::SpriteLibrary::kAtlasFile;
    // Cut off in its last rows, after every check of its header has passed.
    std::filesystem::create_directories(root / "cut");
    const auto cutFile = root / "cut" / bg::SpriteLibrary::kAtlasFile;
    std::filesystem::copy_file(bakedFile, cutFile);
    std::filesystem::resize_file(cutFile, std::filesystem::file_size(bakedFile) - 100);
    const struct {
        const char* name;
        std::vector<std::filesystem::path> baked;
    } cases[] = {
        {"baked", {root / "missing", root / "baked"}},
        {"none", {}},
        {"cut off", {root / "cut"}},
    };
    for (const auto& c : cases) {
        bg::SpriteLibrary game;
        load(game);
        game.SetBakedFolders(c.baked);
        // The game lays its UI out with the atlas' size before the renderer asks for the pixels.
        EXPECT_EQ(game.AtlasSize(), glm::ivec2(made.width, made.height)) << c.name;
        const bg::Image half = game.HalfAtlas();
        EXPECT_EQ(half.width, expected.width) << c.name;
        EXPECT_EQ(half.height, expected.height) << c.name;
        EXPECT_TRUE(half.rgba == expected.rgba) << c.name;
        EXPECT_EQ(game.Find("Dot")->uv, baker.Find("Dot")->uv) << c.name;
        EXPECT_EQ(game.Find("Ring")->uv, baker.Find("Ring")->uv) << c.name;
        EXPECT_TRUE(game.Atlas().rgba == made.rgba) << c.name << ": the whole atlas is made again when asked";
        EXPECT_TRUE(game.HalfAtlas().rgba == expected.rgba) << c.name << ": asked again";
    }
    std::filesystem::remove_all(root);
}

TEST_F(UiTest, TextAlignsInsideItsRectangleAndWraps) {
    if (!bg::GetFonts().Available()) GTEST_SKIP() << "no font";
    auto bounds = [](const bg::UiBatch& b) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (const auto& v : b.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return std::make_pair(lo, hi);
    };
    bg::TextStyle style;
    style.size = 40;
    const Vec2 rMin(100, 100), rMax(500, 300);
    style.alignment = bg::TextAlign::UpperLeft;
    bg::UiBatch batch;
    bg::AppendText("Score 120", style, rMin, rMax, glm::mat3(1), batch);
    auto [lo, hi] = bounds(batch);
    EXPECT_NEAR(lo.x, rMin.x, 6);
    EXPECT_NEAR(hi.y, rMax.y, 12);
    const float width = hi.x - lo.x;

    style.alignment = bg::TextAlign::LowerRight;
    batch.Clear();
    bg::AppendText("Score 120", style, rMin, rMax, glm::mat3(1), batch);
    std::tie(lo, hi) = bounds(batch);
    EXPECT_NEAR(hi.x, rMax.x, 6);
    EXPECT_NEAR(lo.y, rMin.y, 14);
    EXPECT_NEAR(hi.x - lo.x, width, 1e-3f);

    style.alignment = bg::TextAlign::MiddleCenter;
    batch.Clear();
    bg::AppendText("Score 120", style, rMin, rMax, glm::mat3(1), batch);
    std::tie(lo, hi) = bounds(batch);
    EXPECT_NEAR((lo.x + hi.x) / 2, 300, 3);
    EXPECT_NEAR((lo.y + hi.y) / 2, 200, 8);

    // Too wide for one line: breaks at spaces, every line inside the rectangle.
    style.alignment = bg::TextAlign::UpperLeft;
    batch.Clear();
    bg::AppendText("Collect every coin before the door opens", style, rMin, rMax, glm::mat3(1), batch);
    std::tie(lo, hi) = bounds(batch);
    EXPECT_LE(hi.x, rMax.x + 2);
    EXPECT_GT(hi.y - lo.y, 80) << "more than one line";

    // Glyph quads carry the outline width for the shader; a shadow doubles the quads.
    style.outline = 4;
    style.shadowOffset = {2, -2};
    batch.Clear();
    bg::AppendText("AB", style, rMin, rMax, glm::mat3(1), batch);
    ASSERT_EQ(batch.vertices.size(), 16u);
    EXPECT_GT(batch.vertices.back().params[1], 0);
    EXPECT_EQ(batch.vertices.back().params[0], static_cast<uint8_t>(bg::UiDrawMode::Text));
}

}  // namespace
