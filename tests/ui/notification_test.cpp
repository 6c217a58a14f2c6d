/*
 * Steps the notification banner through its life: Reveal, Show, Hide, Clear and back to Idle. A
 * test asks for a banner by writing TypeIndex, and the component takes the request on the next
 * frame, setting the field back to None. Timings are counted in frames at 60 a second, so a
 * check's place in the frame sequence matters as much as its value. The fixture builds the seven
 * banners in code, so no shipped template is needed.
 */
#include "ui/notification.h"
#include "core/variable.h"
#include "platform/input.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Type = ScrNotification::Type;
using State = ScrNotification::State;

// The resting height of each banner. Slides move only x, so y must still equal this at both ends.
constexpr float kBannerY = -290;

// The banner as its template builds it, on a canvas: six power-up banners and the harvest banner,
// each resting at anchored x = 0 with a label of its own.
class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        Variable::DeltaTime = 1;
        bg::GameTime() = bg::Time{};
        // The screen size is global and one test widens it, so it is put back here for whichever
        // test runs next.
        bg::GameInput().screenSize = bg::Vec2(720, 1280);
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        bg::Object* canvas = scene->CreateObject("Canvas");
        canvas->Add<bg::UiCanvas>();
        bg::Object* root = scene->CreateObject("Notification", canvas);
        root->Add<bg::UiRect>();
        banner = root->Add<ScrNotification>();
        for (int i = 0; i < 7; ++i) {
            bg::Object* b = scene->CreateObject("Banner" + std::to_string(i + 1), root);
            b->Add<bg::UiRect>()->anchoredPosition = bg::Vec2(0, kBannerY);
            bg::Object* label = scene->CreateObject("Label", b);
            label->Add<bg::UiRect>();
            label->Add<bg::UiText>()->text = "banner " + std::to_string(i + 1);
            (i < 6 ? banner->PowerUps.emplace_back() : banner->HarvestTimer) = b;
        }
    }
    // Types count from 1: 1 to 6 map to PowerUps[0] to PowerUps[5], and 7 is the harvest banner,
    // kept in a field of its own.
    bg::Object* Banner(int type) const {
        return type == 7 ? banner->HarvestTimer.Get() : banner->PowerUps[static_cast<size_t>(type - 1)].Get();
    }
    const std::string& Label(int type) const { return Banner(type)->GetInChildren<bg::UiText>()->text; }
    bg::UiRect& Rect(int type) const { return *Banner(type)->Get<bg::UiRect>(); }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            scene->RunFrame(1.0 / 60.0);
            // Put back to 1 after each frame so that every step begins with the same frame factor.
            Variable::DeltaTime = 1;
        }
    }
    // Returns the number of frames run: 0 if the state already holds, or the limit if it is never
    // reached, which then fails the caller's comparison.
    int FramesUntil(State state, int limit = 1000) {
        int n = 0;
        while (banner->StateIndex != state && n < limit) {
            Frames();
            ++n;
        }
        return n;
    }

    std::unique_ptr<bg::Scene> scene;
    // Owned by the scene, so it is valid only until SetUp replaces that scene.
    ScrNotification* banner = nullptr;
};

TEST_F(NotificationTest, ABannerSlidesInFromTheLeftRestsThenSlidesOutToTheRight) {
    // The banners are created active; this first frame is what hides them.
    Frames();
    for (int type = 1; type <= 7; ++type)
        EXPECT_FALSE(Banner(type)->ActiveSelf()) << "hidden at start";
    banner->TypeIndex = Type::ExtraBomb;
    Frames();
    EXPECT_EQ(banner->TypeIndex, Type::None) << "the request is taken";
    EXPECT_EQ(banner->StateIndex, State::Reveal);
    EXPECT_TRUE(Banner(2)->ActiveSelf());
    // The frame that takes the request already places the banner one full screen width to the
    // left, 720 units here.
    EXPECT_EQ(Rect(2).anchoredPosition, bg::Vec2(-720, kBannerY));

    EXPECT_EQ(FramesUntil(State::Show), 20);
    EXPECT_NEAR(Rect(2).anchoredPosition.x, 0, 1e-3);
    EXPECT_FLOAT_EQ(Rect(2).anchoredPosition.y, kBannerY);
    EXPECT_NEAR(Rect(2).scale.x, 1, 1e-6);

    const int rest = FramesUntil(State::Hide);
    EXPECT_NEAR(rest, 150, 2) << "2.5 s at 60 frames a second";
    // Half of the 20-frame slide-out: the scale has gone from 1 to 0.5. For x only the direction
    // is checked.
    Frames(10);
    EXPECT_GT(Rect(2).anchoredPosition.x, 0) << "leaves to the right";
    EXPECT_NEAR(Rect(2).scale.x, 0.5f, 1e-4) << "shrinking as it goes";
    // The other ten frames complete the slide, one screen width to the right.
    EXPECT_EQ(FramesUntil(State::Clear), 10);
    EXPECT_NEAR(Rect(2).anchoredPosition.x, 720, 1e-3);
    // Clear lasts a single frame, which hides the banner and zeroes the animation time for the
    // next request.
    Frames();
    EXPECT_EQ(banner->StateIndex, State::Idle);
    EXPECT_FALSE(Banner(2)->ActiveSelf());
    EXPECT_EQ(banner->AnimationTime, 0);
}

TEST_F(NotificationTest, EachTypeShowsItsOwnBanner) {
    Frames();
    for (int type = 1; type <= 7; ++type) {
        SCOPED_TRACE(type);
        banner->TypeIndex = static_cast<Type>(type);
        Frames();
        for (int other = 1; other <= 7; ++other)
            EXPECT_EQ(Banner(other)->ActiveSelf(), other == type) << other;
        EXPECT_EQ(banner->Notification.Get(), Banner(type));
        // The next type must be requested from Idle; over a visible banner it would need one extra
        // frame to appear.
        FramesUntil(State::Idle);
    }
}

TEST_F(NotificationTest, ANewRequestRemovesTheBannerAtOnceAndShowsTheNextOneFrameLater) {
    // One frame takes the request and 20 slide it in, so frame 5 falls in Reveal and frame 60 in
    // the rest of about 150 frames.
    for (int framesIn : {5, 60}) {  // while sliding in, and while resting
        SCOPED_TRACE(framesIn);
        // Runs the setup again for a new scene, so the second case does not inherit the first
        // one's banner state.
        SetUp();
        Frames();
        banner->TypeIndex = Type::FireSuit;
        Frames(framesIn);
        ASSERT_NE(banner->StateIndex, State::Idle);
        banner->TypeIndex = Type::SpeedShoes;
        // This frame only removes the old banner; the request stays in TypeIndex and is taken by
        // the following frame.
        Frames();
        EXPECT_FALSE(Banner(3)->ActiveSelf()) << "no slide-out";
        EXPECT_EQ(banner->StateIndex, State::Idle);
        EXPECT_EQ(banner->TypeIndex, Type::SpeedShoes) << "still pending";
        Frames();
        EXPECT_TRUE(Banner(6)->ActiveSelf());
        EXPECT_EQ(banner->StateIndex, State::Reveal);
        EXPECT_EQ(Rect(6).anchoredPosition.x, -720);
    }
}

TEST_F(NotificationTest, TheHarvestTimerTakesTheGivenTextAndLaterBannersKeepTheirOwn) {
    Frames();
    banner->Info = "3h 5m 9s";
    banner->TypeIndex = Type::HarvestTimer;
    Frames();
    EXPECT_EQ(Label(7), "3h 5m 9s");
    // The text is used up when shown. Left in place, it could overwrite the label of the next
    // banner.
    EXPECT_TRUE(banner->Info.empty());
    FramesUntil(State::Idle);
    banner->TypeIndex = Type::BlastRange;
    Frames();
    EXPECT_EQ(Label(1), "banner 1");
}

TEST_F(NotificationTest, TwoRequestsInOneFrameShowTheLastWritten) {
    Frames();
    // TypeIndex is a single slot and not a queue, so the second write replaces the first before
    // any frame sees it.
    banner->TypeIndex = Type::FireSuit;
    banner->TypeIndex = Type::WallWalker;
    Frames();
    EXPECT_TRUE(Banner(5)->ActiveSelf());
    EXPECT_FALSE(Banner(3)->ActiveSelf());
}

TEST_F(NotificationTest, TheSlideSpansTheScreenWidthInCanvasUnits) {
    // A wide window shows more than the reference width; the banner must start beyond its edge.
    bg::GameInput().screenSize = bg::Vec2(2000, 1280);
    Frames();
    banner->TypeIndex = Type::BlastRange;
    Frames();
    // The start offset follows the current width: 720 in the other tests, 2000 here.
    EXPECT_NEAR(Rect(1).anchoredPosition.x, -2000, 1e-3);
}

}  // namespace
