#include "platform/input.h"

#include <gtest/gtest.h>

namespace {

TEST(InputTimelineTest, ParsesEventsAndComments) {
    std::string error;
    auto events = bg::ParseInputTimeline(
        "# a tap\n3 down 10 20\n3 move 11.5 20\n\n5 up 11 20  # done\n6 key R\n", &error);
    ASSERT_TRUE(events) << error;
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
    const Case cases[] = {
        {"1 down 1\n", "line 1: expected: <frame> down <x> <y>"},
        {"1 down 1 2\nx up 1 2\n", "line 2: expected a frame number, got \"x\""},
        {"1 tap 1 2\n", "line 1: unknown event \"tap\" (down, move, up or key)"},
        {"5 down 1 2\n4 up 1 2\n", "line 2: frames must not go backwards"},
        {"1 key\n", "line 1: expected: <frame> key <name>"},
        {"1 move 1 2y\n", "line 1: expected a number, got \"2y\""},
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

TEST(InputTest, PointerEdgesLastOneFrame) {
    bg::Input input;
    input.BeginFrame();
    input.Apply({0, bg::InputEvent::Kind::Down, {5, 6}, ""});
    EXPECT_TRUE(input.PointerDown());
    EXPECT_TRUE(input.PointerHeld());
    input.BeginFrame();
    EXPECT_FALSE(input.PointerDown());
    EXPECT_TRUE(input.PointerHeld());
    input.Apply({1, bg::InputEvent::Kind::Up, {7, 6}, ""});
    EXPECT_TRUE(input.PointerReleased());
    EXPECT_EQ(input.PointerPosition(), bg::Vec2(7, 6));
    input.BeginFrame();
    EXPECT_FALSE(input.PointerReleased());
    EXPECT_FALSE(input.PointerHeld());
}

}  // namespace
