/*
 * Builds a small flat terrain for each test and checks the alphamaps, base map and specular map
 * that its splat database derives from a list of layers. The fixture supplies solid textures, a
 * switchable colour space and a console captured in memory. Most tests set layers and resolutions,
 * paint weights, run the dirty check and then read base-map texels back, in that order, because
 * painting alone does not regenerate the map. Two tests call the byte and float blends directly.
 * The last one predicts each texel from the fixed-point sampling steps.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace SplatDatabaseTests
{
namespace
{
// The provider installed by SetUp reads this variable on each call, so a test switches the colour
// space by assigning to it. Being static it outlives the test, which is why SetUp sets it back to
// gamma.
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
        // The stream owns a growing buffer and writes its address and size to the two members on a
        // flush or close. It is installed before the terrain is built, so messages from the build
        // are captured too.
        m_Console = open_memstream(&m_ConsoleText, &m_ConsoleSize);
        SetConsoleFileForTests(m_Console);
        data = &TerrainTesting::BuildTerrainData(33, Vector3f(60, 10, 60), TerrainTesting::Flat(0.0f));
    }
    void TearDown() override
    {
        // The log is detached before its stream is closed, so nothing can write to a closed file.
        // The buffer is freed after fclose, which may still write to it. The database gives up its
        // maps before the base fixture tears down the object model.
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
        // The same bytes are stored either way and just the texture's colour space differs, so a
        // test can compare the two blends on equal texels.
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
    // Texels lie row by row, so (x, y) is at y * resolution + x. The map is fetched through
    // GetBasemap, which regenerates it after a colour space switch but not after painting. On
    // failure a default colour is returned and the test runs on.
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
        // Without the flush the text and size members may lag behind what has been written, and
        // the text may move when the buffer grows. The result is therefore a fresh copy.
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
    // An offset into the console text, below which Logged does not search.
    size_t m_Mark = 0;
};

TEST_F(SplatDatabaseTest, LayersResolutionsAndGeneratedMapsFollowTheirRules)
{
    SplatDatabase& s = Splat();
    EXPECT_EQ(s.GetAlphamapCount(), 0);
    Texture2D* white = Solid(ColorRGBA32(255, 255, 255, 255));
    // An alphamap carries four layers, one per channel, so a fifth layer needs a second map.
    SetLayers({Layer(white), Layer(white), Layer(white), Layer(white), Layer(white)});
    ASSERT_EQ(s.GetAlphamapCount(), 2);
    // New alphamaps give the first layer full weight and the others none, so the terrain starts
    // out covered by layer 0.
    const ColorRGBAf first = s.GetAlphaTexture(0)->GetPixel(0, 3, 3);
    EXPECT_EQ(first.r, 1.0f);
    EXPECT_EQ(first.g + first.b + first.a, 0.0f);
    const ColorRGBAf second = s.GetAlphaTexture(1)->GetPixel(0, 3, 3);
    EXPECT_EQ(second.r + second.g + second.b + second.a, 0.0f);
    // The reference finds its object by instance ID and so reads as null once the object is
    // destroyed, where a raw pointer would dangle.
    const PPtr<Texture2D> secondRef = s.GetAlphaTextures()[1];
    SetLayers({Layer(white), Layer(white), Layer(white), Layer(white)});
    EXPECT_EQ(s.GetAlphamapCount(), 1);
    EXPECT_EQ(static_cast<Texture2D*>(secondRef), nullptr) << "the surplus alphamap is destroyed";

    struct Case
    {
        int alpha, base;
        int expectAlpha, expectBase, expectSpecular;
    };
    // Alphamap sizes are brought into 16 to 2048 and a base size of 10 is raised to 16. The
    // specular map's side is the smaller of a quarter of the base and the alphamap size: 512 / 4 =
    // 128, but 64 when the alphamap is just 64.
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
    // A base of 64 gives a specular map of 64 / 4 = 16 texels a side.
    std::vector<ColorRGBA32> spec(16 * 16);
    ASSERT_TRUE(Splat().GetSpecularMetallicMap()->GetPixels32(0, spec.data(), int(spec.size())));
    for (const ColorRGBA32& c : spec)
        EXPECT_EQ(c.r + c.g + c.b + c.a, 0);
}

TEST_F(SplatDatabaseTest, ByteBlendSaturatesEachChannelInsteadOfCarrying)
{
    const ColorRGBA32 white(255, 255, 255, 255), grey(0, 128, 255, 255);
    const ColorRGBA32 pixels[2] = {white, grey};
    // One weight per pixel: the first set takes white alone, the second takes both at 200, so the
    // weights add up to more than 255.
    const uint8_t full[2] = {255, 0}, heavy[2] = {200, 200};
    ColorRGBA32 one(BlendBasemapTexelBytes(full, pixels, 2));
    EXPECT_EQ((std::array<int, 4>{one.r, one.g, one.b, one.a}), (std::array<int, 4>{254, 254, 254, 254}));
    // 200 * 255 >> 8 = 199 from white; grey adds 0, 100 and 199 per channel.
    ColorRGBA32 sum(BlendBasemapTexelBytes(heavy, pixels, 2));
    // Green sums to 199 + 100 = 299 and must stop at 255. Carried over in a packed 32-bit value it
    // would leave 43 in green and add one to the next channel.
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
            // Three weights of at most a third sum to at most 1, so the result stays within 255
            // and saturation plays no part.
            w[k] = unit(random) / 3.0f;
            c[k] = ColorRGBAf{unit(random), unit(random), unit(random), unit(random)};
        }
        const ColorRGBA32 got = BlendBasemapTexelFloat(w, c, 3);
        // Colours are squared before weighting and the root is taken of the sum. A single white
        // layer at weight 0.25 gives 255 * 0.5 = 127.5, cut to 127. Since both sides cut to an
        // integer, a tiny rounding difference can shift the result by one, hence the tolerance.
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
    // The root of an empty sum has to come out as 0.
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
    // SetAlphamaps just marks the base map dirty; this call rebuilds it and clears the mark.
    s.RecalculateBasemapIfDirty();
    EXPECT_FALSE(s.IsBaseMapDirty());
    EXPECT_EQ(BasePixel(3, 3).r, 0);
    EXPECT_GT(BasePixel(3, 3).b, 250);

    struct Refused
    {
        int x, y, w, h;
        size_t count;
    };
    // In turn: a negative start, a right edge at 15 + 2 = 17 on a map of 16, one row too many, and
    // 7 floats where 2 * 2 * 2 = 8 are needed.
    const Refused refused[] = {{-1, 0, 2, 2, 8}, {15, 0, 2, 2, 8}, {0, 0, 16, 17, 16 * 17 * 2}, {0, 0, 2, 2, 7}};
    // The buffer is large enough for the biggest refused rectangle, so a refusal comes from the
    // checks and not from a short array.
    std::vector<float> red(16 * 17 * 2, 0.0f);
    for (size_t t = 0; t < red.size(); t += 2)
        red[t] = 1.0f;
    for (const Refused& r : refused)
    {
        // The mark makes each refusal prove its own message, not one left by the case before.
        Mark();
        EXPECT_FALSE(s.SetAlphamaps(r.x, r.y, r.w, r.h, red.data(), r.count));
        EXPECT_FALSE(s.GetAlphamaps(r.x, r.y, r.w, r.h, red.data(), r.count));
        EXPECT_TRUE(Logged("Terrain")) << "names the asset";
    }
    // A refused call must leave the map unmarked, or the next dirty check would rebuild it for
    // nothing.
    EXPECT_FALSE(s.IsBaseMapDirty());
    std::vector<float> back(2 * 2 * 2);
    // This block ends exactly at 14 + 2 = 16, the last one allowed. It still reads as pure layer
    // 1, so the refused 16 x 17 rectangle painted nothing.
    ASSERT_TRUE(s.GetAlphamaps(14, 14, 2, 2, back.data(), back.size()));
    EXPECT_EQ(back, (std::vector<float>{0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST_F(SplatDatabaseTest, AFirstAlphamapSmallerThanTheSettingWarnsAndIsTaken)
{
    SplatDatabase& s = Splat();
    SetLayers({Layer(Solid(ColorRGBA32(255, 255, 255, 255)))});
    // The texture is resized without telling the database, so the setting and the first alphamap
    // disagree until the weights are next read.
    s.GetAlphaTexture(0)->ResizeWithFormat(256, 256, kTexFormatARGB32, Texture2D::kInitMipMaps);
    Mark();
    dynamic_array<uint8_t> weights(kMemTempAlloc);
    s.GetAlphamaps(weights, true);
    EXPECT_TRUE(Logged("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please "
                       "resave the terrain asset."));
    // The texture wins over the setting, and one layer yields one byte per texel of the 256 x 256
    // map.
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
    // The paint has to be worked in before the first fetch, since a fetch in an unchanged colour
    // space returns the map as it stands.
    s.RecalculateBasemapIfDirty();
    // Gamma: bytes, 128 * 255 >> 8 = 127 (weights stored as 128).
    EXPECT_EQ(BasePixel(4, 4).r, 127);
    EXPECT_EQ(s.GetColorSpace(), kGammaColorSpace);
    // Nothing is told about the switch. The next fetch compares the active space with the one the
    // map was made in and regenerates it.
    ColorSpace() = kLinearColorSpace;
    // Linear: 255 * sqrt(128 / 255) = 180.
    EXPECT_EQ(BasePixel(4, 4).r, 180);
    EXPECT_EQ(s.GetColorSpace(), kLinearColorSpace);
    // A second fetch does not regenerate: painting since stays invisible until the dirty check.
    std::vector<float> black(16 * 16 * 2, 0.0f);
    for (size_t t = 0; t < 256; ++t)
        black[t * 2 + 1] = 1.0f;
    ASSERT_TRUE(s.SetAlphamaps(0, 0, 16, 16, black.data(), black.size()));
    // The new weights cover everything with the black layer, so a regeneration would read 0 here.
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
    // The maps made by SetLayers are dropped first, so what appears later was made by the loading
    // thread.
    s.MainThreadCleanup();
    ASSERT_EQ(s.GetSpecularMetallicMap(), nullptr);
    (void)GetActiveColorSpace();
    const int redID = red->GetInstanceID();
    // No statement between here and the join may leave the test, since destroying a std::thread
    // that is still joinable ends the program. The loop therefore counts its hits and the checks
    // follow the join.
    std::thread loading([&s] { s.AwakeFromLoadThreaded(); });
    int seen = 0;
    for (int i = 0; i < 2000; ++i)
        seen += Object::IDToPointer(redID) == red ? 1 : 0;
    loading.join();
    EXPECT_EQ(seen, 2000);
    EXPECT_EQ(s.GetSpecularMetallicMap(), nullptr) << "no instance ID before the main thread's step";
    // This main-thread step turns the prepared data into objects with instance IDs, so GetBasemap
    // can be asked from here on.
    s.AwakeFromLoad(kDidLoadFromDisk);
    Texture2D* base = s.GetBasemap();
    ASSERT_NE(base, nullptr);
    EXPECT_NE(base->GetInstanceID(), 0);
    EXPECT_EQ(base->GetHideFlags(), 61);
    EXPECT_EQ(BasePixel(7, 9).r, 254);
    EXPECT_EQ(BasePixel(7, 9).g, 0);
}

// Every base-map texel against the sampling the fixed-point steps describe, in closed form: layer
// k's pixel at column ((start + c * step) & mask) >> 16 and row ((startZ + r * stepZ) & maskZ) >> 16
// of its texture (power-of-two sizes, where the masked running sums wrap to the same), its weight
// from channel k % 4 of alphamap k / 4 at the nearest texel ((r or c) * A * 65536 / B) >> 16.
TEST_F(SplatDatabaseTest, EveryBaseMapTexelSamplesItsLayersAndAlphamapsAsTheFixedPointStepsSay)
{
    struct LayerCase
    {
        int width, height;
        // Tile size and offset are in terrain units, and their y runs along the terrain's z.
        Vector2f tileSize, tileOffset;
    };
    // The terrain is 60 a side, so the first layer repeats 60 / 15 = 4 times. The mix covers
    // non-square textures, repeats that are not whole and offsets on either axis.
    const LayerCase layerCases[] = {
        {8, 8, {15.0f, 15.0f}, {0.0f, 0.0f}},  {16, 4, {7.5f, 20.0f}, {3.0f, 1.5f}},
        {4, 16, {60.0f, 30.0f}, {0.0f, 7.0f}}, {8, 2, {22.5f, 45.0f}, {10.0f, 0.0f}},
        {2, 8, {12.0f, 9.0f}, {5.0f, 2.0f}},   {16, 16, {33.0f, 6.0f}, {1.0f, 4.0f}},
    };
    struct Case
    {
        int base, alpha, layers;
    };
    // These cover a base larger than, smaller than and equal to the alphamap, sizes that are not
    // powers of two, and both one and two alphamaps.
    const Case cases[] = {{64, 32, 6}, {32, 64, 6}, {40, 24, 5}, {48, 48, 1}};
    std::mt19937 random(7);
    std::vector<std::vector<ColorRGBA32>> pixels;
    std::vector<SplatPrototype> layers;
    for (const LayerCase& l : layerCases)
    {
        std::vector<ColorRGBA32> texels(size_t(l.width) * l.height);
        for (ColorRGBA32& t : texels)
        {
            const uint32_t bits = random();
            t = ColorRGBA32(uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24));
        }
        auto* t = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(t->InitTexture(l.width, l.height, kTexFormatRGBA32, 0, 1));
        t->SetPixels32(0, texels.data(), int(texels.size()));
        pixels.push_back(texels);
        SplatPrototype p = Layer(t);
        p.tileSize = l.tileSize;
        p.tileOffset = l.tileOffset;
        layers.push_back(p);
    }
    const Vector3f size = data->GetHeightmap().GetSize();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " alpha " << c.alpha << " layers " << c.layers);
        SplatDatabase& s = Splat();
        SetLayers(std::vector<SplatPrototype>(layers.begin(), layers.begin() + c.layers));
        s.SetAlphamapResolution(c.alpha);
        s.SetBaseMapResolution(c.base);
        std::vector<float> weights(size_t(c.alpha) * c.alpha * c.layers);
        // The layers' weights are drawn independently and do not sum to 1, so many texels also
        // reach the blend's saturation.
        for (float& w : weights)
            w = float(random() % 256) / 255.0f;
        ASSERT_TRUE(s.SetAlphamaps(0, 0, c.alpha, c.alpha, weights.data(), weights.size()));
        s.RecalculateBasemapIfDirty();
        // The stored bytes are read back instead of converting the floats again, so the rounding
        // of weights cannot cause a mismatch.
        std::vector<std::vector<ColorRGBA32>> alphamaps;
        for (int j = 0; j < s.GetAlphamapCount(); ++j)
        {
            std::vector<ColorRGBA32> texels(size_t(c.alpha) * c.alpha);
            ASSERT_TRUE(s.GetAlphaTexture(j)->GetPixels32(0, texels.data(), int(texels.size())));
            alphamaps.push_back(texels);
        }
        std::vector<ColorRGBA32> base(size_t(c.base) * c.base);
        ASSERT_NE(s.GetBasemap(), nullptr);
        ASSERT_TRUE(s.GetBasemap()->GetPixels32(0, base.data(), int(base.size())));

        struct Steps
        {
            // Positions and steps have 16 fraction bits, so 65536 is one texel. A mask covers the
            // texture's whole width or height in that scale and wraps a position back into it.
            uint32_t startX, startZ, stepX, stepZ, maskX, maskZ;
        };
        std::vector<Steps> steps;
        for (int k = 0; k < c.layers; ++k)
        {
            const LayerCase& l = layerCases[k];
            const double tilesX = double(size.x) / double(l.tileSize.x), tilesZ = double(size.z) / double(l.tileSize.y);
            Steps st;
            // For the first layer on a base of 64 this is 4 * 8 / 64 = 0.5 texels, or 32768.
            // Column 3 then lies at 16384 + 3 * 32768 = 114688, which is texel 1.
            st.stepX = uint32_t(int(tilesX * l.width / c.base * 65536.0));
            st.stepZ = uint32_t(int(tilesZ * l.height / c.base * 65536.0));
            st.maskX = uint32_t(l.width) * 65536u - 1u;
            st.maskZ = uint32_t(l.height) * 65536u - 1u;
            // The second layer's offset is 3 / 7.5 * 16 = 6.4 texels, stored as 419430 after the
            // fraction is cut.
            const uint32_t offsetX = uint32_t(int(double(l.tileOffset.x) / double(l.tileSize.x) * l.width * 65536.0));
            const uint32_t offsetZ = uint32_t(int(double(l.tileOffset.y) / double(l.tileSize.y) * l.height * 65536.0));
            // Half a step moves the sample to the middle of the base texel.
            st.startX = (offsetX + st.stepX / 2) & st.maskX;
            st.startZ = (offsetZ + st.stepZ / 2) & st.maskZ;
            steps.push_back(st);
        }
        // The division cuts too: 24 alphamap texels over a base of 40 give a step of 39321, and
        // row 39 then reads alphamap row 23, the last.
        const uint32_t alphaStep = uint32_t(c.alpha) * 65536u / uint32_t(c.base);
        int wrong = 0;
        for (int r = 0; r < c.base; ++r)
            for (int col = 0; col < c.base; ++col)
            {
                const size_t ar = std::min<uint32_t>((uint32_t(r) * alphaStep) >> 16, uint32_t(c.alpha - 1));
                const size_t ac = std::min<uint32_t>((uint32_t(col) * alphaStep) >> 16, uint32_t(c.alpha - 1));
                // Six is the largest layer count among the cases.
                uint8_t w[6];
                ColorRGBA32 texel[6];
                for (int k = 0; k < c.layers; ++k)
                {
                    const ColorRGBA32 a = alphamaps[size_t(k / 4)][ar * size_t(c.alpha) + ac];
                    const uint8_t channels[4] = {a.r, a.g, a.b, a.a};
                    w[k] = channels[k % 4];
                    const Steps& st = steps[size_t(k)];
                    // The multiplication may wrap at 32 bits without harm, because the mask keeps
                    // low bits and those are the same after a wrap.
                    const uint32_t px = ((st.startX + uint32_t(col) * st.stepX) & st.maskX) >> 16;
                    const uint32_t pz = ((st.startZ + uint32_t(r) * st.stepZ) & st.maskZ) >> 16;
                    texel[k] = pixels[size_t(k)][size_t(pz) * size_t(layerCases[k].width) + px];
                }
                // The expected value uses the real byte blend, so a mismatch points to the
                // sampling; the blend's own arithmetic has its own test.
                const ColorRGBA32 expected(BlendBasemapTexelBytes(w, texel, c.layers));
                const ColorRGBA32 got = base[size_t(r) * c.base + col];
                // The first three wrong texels are reported by position and the rest are just
                // counted, so one wrong step does not flood the output.
                if (std::memcmp(&expected, &got, 4) != 0 && ++wrong <= 3)
                    ADD_FAILURE() << "texel (" << col << ", " << r << ")";
            }
        EXPECT_EQ(wrong, 0);
    }
}
} // namespace
} // namespace SplatDatabaseTests
