// The booth page's item cell drawn on Mesa through the GLES device: the price in red when the
// hero cannot afford it and in the normal translucent white when he can, and the icon of the
// currency the item is priced in.
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Math/Color.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/Market/BoothData.h"
#include "game/VqGUI/Market/BoothPage.h"
#include "game/VqGUI/Market/MarketScripts.h"
#include "game/VqGUI/Testing/CanvasPixelHost.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SellCellPixelTests
{
using namespace GameWindowTesting;
using GameLogic::Market::MarketPlayerSellItemCellView;
using OrvaneEngine::UI::Image;
constexpr int kWidth = 128, kHeight = 64;
const Pixel kEmoney = {255, 204, 0, 255};
const Pixel kMoney = {51, 153, 255, 255};

class SellCellPixelTest : public CanvasPixelHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        GameLogic::Market::RegisterMarketGuiClasses(GameScriptImage());
        if (!StartCanvasDevice(kWidth, kHeight))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        font = UITesting::DejaVuSans(40);
        if (!font)
            GTEST_SKIP() << "DejaVu Sans is not installed";
        hero = std::make_unique<TestHero>();
        // The cell fills the frame: the emoney icon at the upper left, the money icon at the lower
        // left, the price in the right three quarters.
        Build("Canvas: Canvas\n"
              "  Cell: CanvasRenderer Image size=128x64\n"
              "    EIcon: CanvasRenderer Image size=16x16\n"
              "    MIcon: CanvasRenderer Image size=16x16\n"
              "    Price: CanvasRenderer Text size=96x60\n");
        Get<Image>("Cell").set_color(OrvaneEngine::Color(0, 0, 0, 1));
        Get<Image>("EIcon").set_color(OrvaneEngine::Color(1.0f, 0.8f, 0.0f, 1.0f));
        Get<Image>("MIcon").set_color(OrvaneEngine::Color(0.2f, 0.6f, 1.0f, 1.0f));
        Rect("EIcon").set_anchoredPosition(OrvaneEngine::Vector2(-52, 16));
        Rect("MIcon").set_anchoredPosition(OrvaneEngine::Vector2(-52, -16));
        Rect("Price").set_anchoredPosition(OrvaneEngine::Vector2(16, 0));
        OrvaneEngine::UI::Text& price = Get<OrvaneEngine::UI::Text>("Price");
        price.set_font(font);
        price.set_fontSize(40);
        cell = &AttachGame<MarketPlayerSellItemCellView>("Cell",
                                                         [&](MarketPlayerSellItemCellView& c)
                                                         {
                                                             c.emoneyIcon = &Get<Image>("EIcon");
                                                             c.moneyIcon = &Get<Image>("MIcon");
                                                             c.priceLabel = &Get<OrvaneEngine::UI::Text>("Price");
                                                         });
    }
    void TearDown() override
    {
        hero.reset();
        CanvasPixelHost::TearDown();
    }
    std::vector<Pixel> Draw(uint32_t money, uint32_t emoney, uint32_t price, uint32_t eprice)
    {
        hero->Money(money, emoney);
        GameLogic::Market::Booth booth;
        auto item = std::make_shared<GameLogic::Item>();
        item->Create(static_cast<uint32_t>(price + 7 * eprice + money), 1000);
        item->BoothSellPrice = price;
        item->BoothEPrice = eprice;
        booth.AddItem(item);
        cell->SetData(booth, 0);
        return CanvasPixelHost::Draw();
    }
    struct Ink
    {
        int red = 0, white = 0;
    };
    // The glyphs' pixels in the price's area: red ink or (translucent) white ink.
    static Ink InkOf(const std::vector<Pixel>& pixels)
    {
        Ink ink;
        for (int y = 4; y < kHeight - 4; ++y)
            for (int x = 36; x < kWidth; ++x)
            {
                const Pixel& p = pixels[size_t(y) * kWidth + x];
                if (p[0] > 120 && p[1] < 20 && p[2] < 20)
                    ++ink.red;
                else if (p[0] > 120 && std::abs(int(p[0]) - int(p[1])) < 6 && std::abs(int(p[1]) - int(p[2])) < 6)
                    ++ink.white;
            }
        return ink;
    }

    OrvaneEngine::Font font;
    std::unique_ptr<TestHero> hero;
    MarketPlayerSellItemCellView* cell = nullptr;
};

TEST_F(SellCellPixelTest, ThePriceIsRedWhenTheHeroCannotAffordItAndTheIconShowsItsCurrency)
{
    // Rows count from the bottom: the emoney icon spans 4..19 across and 40..55 up, the money
    // icon the same across and 8..23 up.
    const std::vector<Pixel> short_ = Draw(499, 0, 500, 0);
    KeepPNG(short_, kWidth, kHeight, "market-499.png");
    const Ink red = InkOf(short_);
    EXPECT_GT(red.red, 40);
    EXPECT_EQ(red.white, 0);
    EXPECT_TRUE(Near(At(short_, 12, 16), kMoney, 3, false));
    EXPECT_TRUE(Near(At(short_, 12, 48), Pixel{0, 0, 0, 255}, 3, false));

    const std::vector<Pixel> enough = Draw(500, 0, 500, 0);
    KeepPNG(enough, kWidth, kHeight, "market-500.png");
    const Ink white = InkOf(enough);
    EXPECT_GT(white.white, 40);
    EXPECT_EQ(white.red, 0);

    const std::vector<Pixel> emoney = Draw(0, 19, 500, 20);
    KeepPNG(emoney, kWidth, kHeight, "market-emoney.png");
    EXPECT_GT(InkOf(emoney).red, 40);
    EXPECT_TRUE(Near(At(emoney, 12, 48), kEmoney, 3, false));
    EXPECT_TRUE(Near(At(emoney, 12, 16), Pixel{0, 0, 0, 255}, 3, false));
}
} // namespace SellCellPixelTests
