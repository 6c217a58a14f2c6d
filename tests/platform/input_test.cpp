/*
 * Checks the path input events take from timeline text to the state a game reads in a frame. The
 * first tests parse text into events, compare the faults reported for bad lines, and send events
 * through text and back. The later ones apply events to an Input by hand, where BeginFrame opens a
 * frame by ending the last one's press and release edges while held state carries over. The last
 * puts a PointerEvents queue in front of Input: Flush runs after BeginFrame and before the frame's
 * new events are fed, so that held-back events come out first.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

namespace {

TEST(InputTimelineTest, ParsesEventsAndComments) {
    std::string error;
    auto events = bg::ParseInputTimeline(
        "# a tap\n3 down 10 20\n3 move 11.5 20\n\n5 up 11 20  # done\n6 key R\n", &error);
    ASSERT_TRUE(events) << error;
    // Six lines of text give four events: the comment line and the blank one yield none, and the
    // trailing comment is cut from its event. Asserted, since the indexing below would run past a
    // shorter list.
    ASSERT_EQ(events->size(), 4u);
    EXPECT_EQ((*events)[0].kind, bg::InputEvent::Kind::Down);
    EXPECT_EQ((*events)[1].position, bg::Vec2(11.5f, 20));
    EXPECT_EQ((*events)[2].frame, 5);
    EXPECT_EQ((*events)[3].key, "R");
}

TEST(InputTimelineTest, MalformedLinesNameTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Messages are compared whole, so rewording one in the parser means changing its row here.
    // Lines count from 1. The nan rows matter because nan compares false with both bounds: a check
    // for "below -1 or above 1" alone would let it through.
    const Case cases[] = {
        {"1 down 1\n", "line 1: expected: <frame> down <x> <y>"},
        {"1 down 1 2\nx up 1 2\n", "line 2: expected a frame number, got \"x\""},
        {"1 tap 1 2\n", "line 1: unknown event \"tap\" (down, move, up, key, keyup, pad or stick)"},
        {"5 down 1 2\n4 up 1 2\n", "line 2: frames must not go backwards"},
        {"1 key\n", "line 1: expected: <frame> key <name>"},
        {"1 move 1 2y\n", "line 1: expected a number, got \"2y\""},
        {"1 keyup\n", "line 1: expected: <frame> keyup <name>"},
        {"1 pad z down\n",
         "line 1: unknown pad button \"z\" (a, b, x, y, back, start, dpup, dpdown, dpleft, dpright)"},
        {"1 pad a press\n", "line 1: expected: <frame> pad <button> down|up"},
        {"1 stick 0.5\n", "line 1: expected: <frame> stick <x> <y>"},
        {"1 stick 0.5 1.5\n", "line 1: expected a stick value from -1 to 1, got \"1.5\""},
        {"1 stick nan 0\n", "line 1: expected a stick value from -1 to 1, got \"nan\""},
        {"-1 down 1 2\n", "line 1: expected a frame number, got \"-1\""},
        {"1 down inf 2\n", "line 1: expected a pixel position within +-1000000, got \"inf\""},
        {"1 down 1 2\n2 move 3 -nan\n", "line 2: expected a pixel position within +-1000000, got \"-nan\""},
        {"1 up 1e30 2\n", "line 1: expected a pixel position within +-1000000, got \"1e30\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(bg::ParseInputTimeline(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Every kind of event written as a line reads back as the same event: a recording replays exactly.
TEST(InputTimelineTest, FormattedEventsReadBackTheSame) {
    using K = bg::InputEvent::Kind;
    // Frames must not decrease here, or the parser refuses the text; equal ones are fine. The
    // floats are picked to expose lost digits: 1279.9999 written with six significant digits would
    // come back as 1280.
    const bg::InputEvent events[] = {
        {3, K::Down, {0.1f, 1279.9999f}, "", false}, {3, K::Move, {-5.5f, 1e-7f}, "", false},
        {4, K::Up, {359.123f, 300}, "", false},      {4, K::Key, {0, 0}, "Space", false},
        {5, K::KeyUp, {0, 0}, "Left_Shift", false},  {6, K::PadButton, {0, 0}, "dpleft", true},
        {6, K::PadButton, {0, 0}, "a", false},       {7, K::PadStick, {-0.3333333f, 1}, "", false},
    };
    std::string text;
    for (const auto& e : events) text += bg::FormatInputEvent(e) + "\n";
    std::string error;
    auto parsed = bg::ParseInputTimeline(text, &error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->size(), std::size(events));
    for (size_t i = 0; i < parsed->size(); ++i) {
        const bg::InputEvent& a = events[i];
        const bg::InputEvent& b = (*parsed)[i];
        EXPECT_EQ(b.frame, a.frame) << text;
        EXPECT_EQ(b.kind, a.kind) << text;
        // Compared exactly, with no tolerance: a coordinate off by one bit fails.
        EXPECT_EQ(b.position, a.position) << text;
        EXPECT_EQ(b.key, a.key) << text;
        EXPECT_EQ(b.pressed, a.pressed) << text;
    }
}

TEST(InputTest, KeysAndPadButtonsStayHeldUntilReleased) {
    using K = bg::InputEvent::Kind;
    bg::Input input;
    input.BeginFrame();
    input.Apply({0, K::Key, {}, "W", false});
    input.Apply({0, K::PadButton, {}, "a", true});
    EXPECT_TRUE(input.KeyPressed("W") && input.KeyHeld("W"));
    EXPECT_TRUE(input.PadPressed("a") && input.PadHeld("a"));
    // A new frame with no events: the press edges go, the held state stays.
    input.BeginFrame();
    EXPECT_FALSE(input.KeyPressed("W"));
    EXPECT_TRUE(input.KeyHeld("W"));
    EXPECT_FALSE(input.PadPressed("a"));
    EXPECT_TRUE(input.PadHeld("a"));
    // A key is let go by its own event kind, a pad button by the same kind with pressed false.
    input.Apply({1, K::KeyUp, {}, "W", false});
    input.Apply({1, K::PadButton, {}, "a", false});
    EXPECT_FALSE(input.KeyHeld("W"));
    EXPECT_FALSE(input.PadHeld("a"));
}

TEST(InputTest, PointerEdgesLastOneFrame) {
    bg::Input input;
    input.BeginFrame();
    input.Apply({0, bg::InputEvent::Kind::Down, {5, 6}, ""});
    EXPECT_TRUE(input.PointerDown());
    EXPECT_TRUE(input.PointerHeld());
    input.BeginFrame();
    EXPECT_FALSE(input.PointerDown());
    EXPECT_TRUE(input.PointerHeld());
    // The release carries its own position, so the pointer moves from (5, 6) to (7, 6) without a
    // Move event.
    input.Apply({1, bg::InputEvent::Kind::Up, {7, 6}, ""});
    EXPECT_TRUE(input.PointerReleased());
    EXPECT_EQ(input.PointerPosition(), bg::Vec2(7, 6));
    input.BeginFrame();
    EXPECT_FALSE(input.PointerReleased());
    EXPECT_FALSE(input.PointerHeld());
}

// Each row feeds one frame's pointer events through the backend's queue; the frames after it may feed
// nothing. What the game must see per frame: "d" went down, "h" held, "r" released, "-" none of them.
TEST(PointerEventsTest, EveryFrameSeesAtMostOneChangeInOrder) {
    using K = bg::InputEvent::Kind;
    struct Case {
        const char* name;
        std::vector<std::vector<K>> frames;
        std::vector<const char*> seen;
    };
    const Case cases[] = {
        {"a press and release in one frame become a tap over two", {{K::Down, K::Up}, {}, {}},
         {"dh", "r", "-"}},
        {"a slow press is untouched", {{K::Down}, {}, {K::Up}}, {"dh", "h", "r"}},
        {"a double click in one frame keeps both taps", {{K::Down, K::Up, K::Down, K::Up}, {}, {}, {}, {}},
         {"dh", "r", "dh", "r", "-"}},
        {"a release then a new press keeps the order", {{K::Down}, {K::Up, K::Down}, {}, {K::Up}},
         {"dh", "r", "dh", "r"}},
        {"moves wait behind a held-back release", {{K::Down, K::Up, K::Move}, {}}, {"dh", "r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bg::Input input;
        bg::PointerEvents queue;
        float x = 0;
        for (size_t f = 0; f < c.seen.size(); ++f) {
            input.BeginFrame();
            queue.Flush(input);
            // x grows by one per event, so a position tells which event set it. In the double
            // click row all four events arrive in frame 0: the first Down applies at once, and the
            // other three come out one per frame through Flush.
            if (f < c.frames.size())
                for (K k : c.frames[f]) queue.Feed(input, {static_cast<int64_t>(f), k, {x += 1, 2}, ""});
            std::string got;
            if (input.PointerDown()) got += 'd';
            if (input.PointerHeld()) got += 'h';
            if (input.PointerReleased()) got += 'r';
            EXPECT_EQ(got.empty() ? "-" : got, c.seen[f]) << "frame " << f;
        }
        // A row needs enough frames to drain the queue, or this fails.
        EXPECT_FALSE(queue.Waiting());
        // The last event fed is where the pointer ends, whatever was held back on the way.
        EXPECT_EQ(input.PointerPosition(), bg::Vec2(x, 2));
    }
}

}  // namespace
