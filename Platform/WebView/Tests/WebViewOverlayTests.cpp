// The shown web view the shell paints over the frame: which view it is, where its frame lies
// under its insets, and that its painting is kept until the page or the frame changes.
#include "Platform/WebView/WebView.h"
#include "Platform/WebView/WebViewOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace WebView;

// The shown view outlives a single test as shared state, so it is reset on both sides of each one.
// The sink drops events because these tests look only at what is shown and painted.
class WebViewOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetOverlayForTests(); }
    void TearDown() override { ResetOverlayForTests(); }
    static WebViewStandIn::Sink Quiet()
    {
        return [](const WebViewEvent&) {};
    }
};

TEST_F(WebViewOverlayTest, TheShownViewIsTheLastShownUntilHiddenOrDestroyed)
{
    WebViewStandIn a(Quiet());
    WebViewStandIn b(Quiet());
    EXPECT_EQ(ShownView(), nullptr);
    a.Show();
    EXPECT_EQ(ShownView(), &a);
    b.Show();
    EXPECT_EQ(ShownView(), &b);
    a.Hide();
    EXPECT_EQ(ShownView(), &b) << "hiding another view leaves the shown one";
    b.Hide();
    EXPECT_EQ(ShownView(), nullptr);
    a.Show();
    a.Destroy();
    EXPECT_EQ(ShownView(), nullptr);
    {
        // The inner scope ends a view that is still shown, with no call to Hide or Destroy, so the
        // destructor alone has to withdraw it.
        WebViewStandIn gone(Quiet());
        gone.Show();
    }
    EXPECT_EQ(ShownView(), nullptr) << "a view that ends is never painted";
}

TEST_F(WebViewOverlayTest, TheFrameLiesUnderTheInsetsAndIsAWhitePageWithoutAPage)
{
    WebViewStandIn view(Quiet());
    OverlayFrame frame;
    EXPECT_FALSE(PaintShownView(750, 1334, 2.0f, frame)) << "nothing shown";
    view.SetInsets({42, 0, 0, 0});
    view.Show();
    ASSERT_TRUE(PaintShownView(750, 1334, 2.0f, frame));
    ASSERT_NE(frame.image, nullptr);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 84) << "42 points at two pixels a point";
    EXPECT_EQ(frame.image->width, 750);
    EXPECT_EQ(frame.image->height, 1334 - 84);
    const std::vector<uint8_t>& rgba = frame.image->rgba;
    // 750 x 1250 pixels of four bytes make 3,750,000 bytes. The samples below are the first,
    // middle and last pixel; half the size, 1,875,000, divides by four, so it falls on a pixel's
    // start.
    ASSERT_EQ(rgba.size(), size_t(750) * 1250 * 4);
    for (const size_t at : {size_t(0), rgba.size() / 2, rgba.size() - 4})
        EXPECT_EQ((std::vector<uint8_t>(rgba.begin() + at, rgba.begin() + at + 4)),
                  (std::vector<uint8_t>{255, 255, 255, 255}));

    // Compares the image's address, not its pixels, since a repaint of the same page would look
    // identical.
    const WebImage* kept = frame.image;
    ASSERT_TRUE(PaintShownView(750, 1334, 2.0f, frame));
    EXPECT_EQ(frame.image, kept) << "the same page and frame are not painted again";

    // The order is top, left, bottom, right. Four different values make a swapped pair show up in
    // the position or the size, here 180 by 270.
    view.SetInsets({10, 5, 20, 15});
    ASSERT_TRUE(PaintShownView(200, 300, 1.0f, frame));
    EXPECT_EQ(frame.x, 5);
    EXPECT_EQ(frame.y, 10);
    EXPECT_EQ(frame.image->width, 200 - 5 - 15);
    EXPECT_EQ(frame.image->height, 300 - 10 - 20);
}

TEST_F(WebViewOverlayTest, FramesThatCannotBePaintedGiveNothing)
{
    WebViewStandIn view(Quiet());
    view.Show();
    struct Case
    {
        const char* name;
        EdgeInsets insets;
        int width, height;
        float scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case spoils one thing. 400 points at scale 2 are 800 pixels on a 100-pixel screen, 60
    // and 60 leave no width, and the largest int would overflow if doubled as an int.
    const Case cases[] = {
        {"insets past the screen", {400, 0, 400, 0}, 100, 100, 2.0f},
        {"left and right meet", {0, 60, 0, 60}, 100, 100, 1.0f},
        {"a huge inset", {std::numeric_limits<int>::max(), 0, 0, 0}, 100, 100, 2.0f},
        {"no screen", {}, 0, 100, 1.0f},
        {"a negative screen", {}, -5, 100, 1.0f},
        {"scale NaN", {}, 100, 100, nan},
        {"scale infinite", {}, 100, 100, inf},
        {"scale 0", {}, 100, 100, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        view.SetInsets(c.insets);
        // A new frame for each case, so an image left by an earlier paint cannot be mistaken for a
        // result.
        OverlayFrame frame;
        EXPECT_FALSE(PaintShownView(c.width, c.height, c.scale, frame));
        EXPECT_EQ(frame.image, nullptr);
    }
    // Negative insets are read as none.
    view.SetInsets({-10, -10, 0, 0});
    // The same view now paints, which shows that the refusals came from the arguments. The width
    // stays 100 rather than growing to 110.
    OverlayFrame frame;
    ASSERT_TRUE(PaintShownView(100, 100, 1.0f, frame));
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.image->width, 100);
}
} // namespace
