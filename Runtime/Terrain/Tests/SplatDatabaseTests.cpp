#include "Runtime/Terrain/SplatDatabase.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace SplatDatabaseTests
{
namespace
{
int& ColorSpace()
{
    static int s_Space = kGammaColorSpace;
    return s_Space;
}

class SplatDatabaseTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ColorSpace() = kGammaColorSpace;
        SetValidatedColorSpaceProvider([] { return ColorSpace(); });
        m_Console = open_memstream(&m_ConsoleText, &m_ConsoleSize);
        SetConsoleFileForTests(m_Console);
        data = &TerrainTesting::BuildTerrainData(33, Vector3f(60, 10, 60), TerrainTesting::Flat(0.0f));
    }
    void TearDown() override
    {
        SetConsoleFileForTests(nullptr);
        std::fclose(m_Console);
        std::free(m_ConsoleText);
        data->GetSplatDatabase().MainThreadCleanup();
        SetValidatedColorSpaceProvider(nullptr);
        ResetActiveColorSpaceForTests();
        ObjectModelTest::TearDown();
    }
    SplatDatabase& Splat() { return data->GetSplatDatabase(); }
    // A 4 x 4 texture of one colour, in the colour space given.
    Texture2D* Solid(ColorRGBA32 color, bool sRGB = false)
    {
        auto* t = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        t->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
        std::vector<ColorRGBA32> pixels(16, color);
        t->SetPixels32(0, pixels.data(), 16);
        if (sRGB)
            t->SetStoredColorSpaceNoDirtyNoApply(kTexColorSpaceSRGB);
        return t;
    }
    static SplatPrototype Layer(Texture2D* texture)
    {
        SplatPrototype p;
        p.texture = texture;
        return p;
    }
    void SetLayers(std::vector<SplatPrototype> layers)
    {
        dynamic_array<SplatPrototype> list(kMemTempAlloc);
        for (const SplatPrototype& p : layers)
            list.push_back(p);
        Splat().SetSplatPrototypes(list);
    }
    ColorRGBA32 BasePixel(int x, int y)
    {
        std::vector<ColorRGBA32> pixels(size_t(Splat().GetBaseMapResolution()) * Splat().GetBaseMapResolution());
        Texture2D* base = Splat().GetBasemap();
        EXPECT_NE(base, nullptr);
        if (base == nullptr || !base->GetPixels32(0, pixels.data(), int(pixels.size())))
            return ColorRGBA32();
        return pixels[size_t(y) * Splat().GetBaseMapResolution() + x];
    }
    std::string Console()
    {
        std::fflush(m_Console);
        return std::string(m_ConsoleText, m_ConsoleSize);
    }
    bool Logged(const std::string& text) { return Console().find(text, m_Mark) != std::string::npos; }
    // Later Logged calls look only past what was logged so far.
    void Mark() { m_Mark = Console().size(); }

    TerrainData* data = nullptr;
    FILE* m_Console = nullptr;
    char* m_ConsoleText = nullptr;
    size_t m_ConsoleSize = 0;
    size_t m_Mark = 0;
};

TEST_F(SplatDatabaseTest, LayersResolutionsAndGeneratedMapsFollowTheirRules)
{
    SplatDatabase& s = Splat();
    EXPECT_EQ(s.GetAlphamapCount(), 0);
    Texture2D* white = Solid(ColorRGBA32(255, 255, 255, 255));
    SetLayers({Layer(white), Layer(white), Layer(white), Layer(white), Layer(white)});
    ASSERT_EQ(s.GetAlphamapCount(), 2);
    const ColorRGBAf first = s.GetAlphaTexture(0)->GetPixel(0, 3, 3);
    EXPECT_EQ(first.r, 1.0f);
    EXPECT_EQ(first.g + first.b + first.a, 0.0f);
    const ColorRGBAf second = s.GetAlphaTexture(1)->GetPixel(0, 3, 3);
    EXPECT_EQ(second.r + second.g + second.b + second.a, 0.0f);
    const PPtr<Texture2D> secondRef = s.GetAlphaTextures()[1];
    SetLayers({Layer(white), Layer(white), Layer(white), Layer(white)});
    EXPECT_EQ(s.GetAlphamapCount(), 1);
    EXPECT_EQ(static_cast<Texture2D*>(secondRef), nullptr) << "the surplus alphamap is destroyed";

    struct Case
    {
        int alpha, base;
        int expectAlpha, expectBase, expectSpecular;
    };
    const Case cases[] = {
        {8, 10, 16, 16, 4},
        {5000, 512, 2048, 512, 128},
        {512, 512, 512, 512, 128},
        {64, 512, 64, 512, 64},
    };
    for (const Case& c : cases)
    {
        s.SetAlphamapResolution(c.alpha);
        s.SetBaseMapResolution(c.base);
        EXPECT_EQ(s.GetAlphamapResolution(), c.expectAlpha);
        EXPECT_EQ(s.GetBaseMapResolution(), c.expectBase);
        EXPECT_EQ(s.GetAlphaTexture(0)->GetDataWidth(), c.expectAlpha);
        ASSERT_NE(s.GetSpecularMetallicMap(), nullptr);
        EXPECT_EQ(s.GetSpecularMetallicMap()->GetDataWidth(), c.expectSpecular) << c.alpha << " " << c.base;
    }
    // One white layer at full weight: 255 * 255 >> 8 per channel.
    const ColorRGBA32 p = BasePixel(10, 10);
    EXPECT_EQ((std::array<int, 4>{p.r, p.g, p.b, p.a}), (std::array<int, 4>{254, 254, 254, 254}));
}

TEST_F(SplatDatabaseTest, NoLayersGiveAWhiteBaseMapAndAZeroSpecularMap)
{
    Splat().SetBaseMapResolution(64);
    const ColorRGBA32 p = BasePixel(5, 7);
    EXPECT_EQ((std::array<int, 4>{p.r, p.g, p.b, p.a}), (std::array<int, 4>{255, 255, 255, 255}));
    std::vector<ColorRGBA32> spec(16 * 16);
    ASSERT_TRUE(Splat().GetSpecularMetallicMap()->GetPixels32(0, spec.data(), int(spec.size())));
    for (const ColorRGBA32& c : spec)
        EXPECT_EQ(c.r + c.g + c.b + c.a, 0);
}

TEST_F(SplatDatabaseTest, ByteBlendSaturatesEachChannelInsteadOfCarrying)
{
    const ColorRGBA32 white(255, 255, 255, 255), grey(0, 128, 255, 255);
    const ColorRGBA32 pixels[2] = {white, grey};
    const uint8_t full[2] = {255, 0}, heavy[2] = {200, 200};
    ColorRGBA32 one(BlendBasemapTexelBytes(full, pixels, 2));
    EXPECT_EQ((std::array<int, 4>{one.r, one.g, one.b, one.a}), (std::array<int, 4>{254, 254, 254, 254}));
    // 200 * 255 >> 8 = 199 from white; grey adds 0, 100 and 199 per channel.
    ColorRGBA32 sum(BlendBasemapTexelBytes(heavy, pixels, 2));
    EXPECT_EQ((std::array<int, 4>{sum.r, sum.g, sum.b, sum.a}), (std::array<int, 4>{199, 255, 255, 255}));
}

TEST_F(SplatDatabaseTest, FloatBlendMatchesADoublePrecisionReferenceWithinOneUnit)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 2000; ++n)
    {
        float w[3];
        ColorRGBAf c[3];
        for (int k = 0; k < 3; ++k)
        {
            w[k] = unit(random) / 3.0f;
            c[k] = ColorRGBAf{unit(random), unit(random), unit(random), unit(random)};
        }
        const ColorRGBA32 got = BlendBasemapTexelFloat(w, c, 3);
        auto reference = [&](auto channel)
        {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += double(w[k]) * double(channel(c[k])) * double(channel(c[k]));
            return int(255.0 * std::sqrt(sum));
        };
        EXPECT_NEAR(got.r, reference([](const ColorRGBAf& x) { return x.r; }), 1);
        EXPECT_NEAR(got.g, reference([](const ColorRGBAf& x) { return x.g; }), 1);
        EXPECT_NEAR(got.a, reference([](const ColorRGBAf& x) { return x.a; }), 1);
    }
    const float zero[1] = {0.0f};
    const ColorRGBAf black[1] = {ColorRGBAf(0, 0, 0, 0)};
    EXPECT_EQ(BlendBasemapTexelFloat(zero, black, 1).r, 0);
}

TEST_F(SplatDatabaseTest, PaintingRegeneratesAtTheNextDirtyCheckAndRectanglesAreChecked)
{
    SplatDatabase& s = Splat();
    s.SetAlphamapResolution(16);
    s.SetBaseMapResolution(16);
    SetLayers({Layer(Solid(ColorRGBA32(255, 0, 0, 255))), Layer(Solid(ColorRGBA32(0, 0, 255, 255)))});
    EXPECT_GT(BasePixel(3, 3).r, 250);
    // Layer 1 everywhere.
    std::vector<float> blue(16 * 16 * 2);
    for (size_t t = 0; t < 256; ++t)
        blue[t * 2 + 1] = 1.0f;
    ASSERT_TRUE(s.SetAlphamaps(0, 0, 16, 16, blue.data(), blue.size()));
    EXPECT_TRUE(s.IsBaseMapDirty());
    EXPECT_GT(BasePixel(3, 3).r, 250) << "not regenerated yet";
    s.RecalculateBasemapIfDirty();
    EXPECT_FALSE(s.IsBaseMapDirty());
    EXPECT_EQ(BasePixel(3, 3).r, 0);
    EXPECT_GT(BasePixel(3, 3).b, 250);

    struct Refused
    {
        int x, y, w, h;
        size_t count;
    };
    const Refused refused[] = {{-1, 0, 2, 2, 8}, {15, 0, 2, 2, 8}, {0, 0, 16, 17, 16 * 17 * 2}, {0, 0, 2, 2, 7}};
    std::vector<float> red(16 * 17 * 2, 0.0f);
    for (size_t t = 0; t < red.size(); t += 2)
        red[t] = 1.0f;
    for (const Refused& r : refused)
    {
        Mark();
        EXPECT_FALSE(s.SetAlphamaps(r.x, r.y, r.w, r.h, red.data(), r.count));
        EXPECT_FALSE(s.GetAlphamaps(r.x, r.y, r.w, r.h, red.data(), r.count));
        EXPECT_TRUE(Logged("Terrain")) << "names the asset";
    }
    EXPECT_FALSE(s.IsBaseMapDirty());
    std::vector<float> back(2 * 2 * 2);
    ASSERT_TRUE(s.GetAlphamaps(14, 14, 2, 2, back.data(), back.size()));
    EXPECT_EQ(back, (std::vector<float>{0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST_F(SplatDatabaseTest, AFirstAlphamapSmallerThanTheSettingWarnsAndIsTaken)
{
    SplatDatabase& s = Splat();
    SetLayers({Layer(Solid(ColorRGBA32(255, 255, 255, 255)))});
    s.GetAlphaTexture(0)->ResizeWithFormat(256, 256, kTexFormatARGB32, Texture2D::kInitMipMaps);
    Mark();
    dynamic_array<uint8_t> weights(kMemTempAlloc);
    s.GetAlphamaps(weights, true);
    EXPECT_TRUE(Logged("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please "
                       "resave the terrain asset."));
    EXPECT_EQ(s.GetAlphamapResolution(), 256);
    EXPECT_EQ(weights.size(), size_t(256 * 256));
}

TEST_F(SplatDatabaseTest, AColourSpaceSwitchRegeneratesOnceWithTheFloatBlendForSRGBLayers)
{
    SplatDatabase& s = Splat();
    s.SetAlphamapResolution(16);
    s.SetBaseMapResolution(16);
    SetLayers({Layer(Solid(ColorRGBA32(255, 255, 255, 255), true)), Layer(Solid(ColorRGBA32(0, 0, 0, 255), true))});
    std::vector<float> half(16 * 16 * 2, 0.5f);
    ASSERT_TRUE(s.SetAlphamaps(0, 0, 16, 16, half.data(), half.size()));
    s.RecalculateBasemapIfDirty();
    // Gamma: bytes, 128 * 255 >> 8 = 127 (weights stored as 128).
    EXPECT_EQ(BasePixel(4, 4).r, 127);
    EXPECT_EQ(s.GetColorSpace(), kGammaColorSpace);
    ColorSpace() = kLinearColorSpace;
    // Linear: 255 * sqrt(128 / 255) = 180.
    EXPECT_EQ(BasePixel(4, 4).r, 180);
    EXPECT_EQ(s.GetColorSpace(), kLinearColorSpace);
    // A second fetch does not regenerate: painting since stays invisible until the dirty check.
    std::vector<float> black(16 * 16 * 2, 0.0f);
    for (size_t t = 0; t < 256; ++t)
        black[t * 2 + 1] = 1.0f;
    ASSERT_TRUE(s.SetAlphamaps(0, 0, 16, 16, black.data(), black.size()));
    EXPECT_EQ(BasePixel(4, 4).r, 180);
}
// The loading thread makes the base map with the thread-safe lookups only, beside a main thread
// that keeps looking the layers up; instance IDs, hide flags and the upload come on the main thread.
TEST_F(SplatDatabaseTest, TheBaseMapIsMadeOnTheLoadingThreadAndUploadedOnTheMainThreadThreaded)
{
    SplatDatabase& s = Splat();
    s.SetAlphamapResolution(16);
    s.SetBaseMapResolution(32);
    Texture2D* red = Solid(ColorRGBA32(255, 0, 0, 255));
    SetLayers({Layer(red)});
    s.MainThreadCleanup();
    ASSERT_EQ(s.GetSpecularMetallicMap(), nullptr);
    (void)GetActiveColorSpace();
    const int redID = red->GetInstanceID();
    std::thread loading([&s] { s.AwakeFromLoadThreaded(); });
    int seen = 0;
    for (int i = 0; i < 2000; ++i)
        seen += Object::IDToPointer(redID) == red ? 1 : 0;
    loading.join();
    EXPECT_EQ(seen, 2000);
    EXPECT_EQ(s.GetSpecularMetallicMap(), nullptr) << "no instance ID before the main thread's step";
    s.AwakeFromLoad(kDidLoadFromDisk);
    Texture2D* base = s.GetBasemap();
    ASSERT_NE(base, nullptr);
    EXPECT_NE(base->GetInstanceID(), 0);
    EXPECT_EQ(base->GetHideFlags(), 61);
    EXPECT_EQ(BasePixel(7, 9).r, 254);
    EXPECT_EQ(BasePixel(7, 9).g, 0);
}
} // namespace
} // namespace SplatDatabaseTests
