/*
 * Drives the script-side Texture2D through creation, pixel access, raw data, image files, atlas
 * packing and screen reads, and checks both the results and how bad input is turned down. Refusals
 * come in two kinds, a raised script exception or a logged message, and the tests tell them apart
 * with ScriptExceptionRaisedBy and CapturedLog. No graphics context is needed: the fixture
 * installs a recording device, whose lists of calls and readbacks show what reached the graphics
 * layer. Many tests take a copy of the pixels first and compare bytes afterwards, which proves
 * that a refused call wrote nothing.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace texture2dscripttests
{
using Texture2D = OrvaneEngine::Texture2D;
using OrvaneEngine::Color;
using OrvaneEngine::Color32;
using OrvaneEngine::kTextureFormatARGB32;
using OrvaneEngine::kTextureFormatRGBA32;
using OrvaneEngine::TextureWrapMode;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// A PNG signature, the header chunk declaring the size and an empty data chunk: the header
// reads, the rows are missing.
std::vector<uint8_t> PNGHeaderOnly(uint32_t width, uint32_t height)
{
    // After the 8 signature bytes comes the header chunk: its data length, 13, then its type. PNG
    // stores numbers with the high byte first, hence the shifts from 24 down to 0: a width of
    // 20000 (0x4E20) goes out as 00 00 4E 20.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<uint8_t>(v >> shift));
    png.insert(png.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    // A chunk's checksum covers its type and data but not its length. The type starts at offset
    // 12, after 8 signature and 4 length bytes, and 4 type + 13 data bytes make 17. With a wrong
    // checksum a decoder could reject the file before it looks at the size, which is what the
    // tests are after.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(crc >> shift));
    const uint8_t idat[] = {'I', 'D', 'A', 'T'};
    png.insert(png.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
    // The chunk has no data, so its checksum is that of the four type letters.
    const uint32_t idatCrc = static_cast<uint32_t>(crc32(0, idat, 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(idatCrc >> shift));
    return png;
}

// Counts the native textures alive at the moment, by asking the object system for all of that
// class. The number means something as a difference, before and after a call, since built-in
// textures may be among them.
size_t NativeTextureCount()
{
    dynamic_array<::Object*> textures;
    ::Object::FindObjectsOfType(::Texture2D::kClassID, textures, false);
    return textures.size();
}

// Runs each test with a RecordingGfxDevice as the current graphics device. The device is a member,
// so it lives until after TearDown, which has taken it out of use by then.
class Texture2DScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The script textures' shared state is reset while the device is still installed, so
        // anything released here finds one. The device is detached before the base fixture shuts
        // down.
        Texture2D::ResetForTests();
        SetGfxDevice(nullptr);
        ScriptingApiTest::TearDown();
    }
    // Gives pixel i the bytes 8i + 1 to 8i + 4, so that a swapped channel or a shifted pixel shows
    // up. The values are unique for the first 32 pixels; at i = 32 the byte wraps (257 becomes 1)
    // and the pattern starts again.
    static std::vector<Color32> Distinct(int count)
    {
        std::vector<Color32> colors;
        for (int i = 0; i < count; ++i)
            colors.emplace_back(static_cast<uint8_t>(i * 8 + 1), static_cast<uint8_t>(i * 8 + 2),
                                static_cast<uint8_t>(i * 8 + 3), static_cast<uint8_t>(i * 8 + 4));
        return colors;
    }

    RecordingGfxDevice device;
};

TEST_F(Texture2DScriptTest, AWidthAndHeightTextureIsARGB32WithAFullChainInGammaSpace)
{
    // With no format given the texture gets a full mip chain: 4x4, 2x2 and 1x1 make the 3 levels
    // expected below.
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(4, 4);
    EXPECT_EQ(texture->get_width(), 4);
    EXPECT_EQ(texture->get_height(), 4);
    EXPECT_EQ(texture->get_format(), 5);
    EXPECT_EQ(texture->get_mipmapCount(), 3);
    EXPECT_EQ(texture->NativeRef().GetStoredColorSpace(), kTexColorSpaceSRGB);
    // The last two arguments are the mip chain and the linear flag; here they turn the chain off
    // and the colour space to linear.
    ScriptRef<Texture2D> flat = Scripting::New<Texture2D>(4, 4, kTextureFormatRGBA32, false, true);
    EXPECT_EQ(flat->get_format(), 4);
    EXPECT_EQ(flat->get_mipmapCount(), 1);
    EXPECT_EQ(flat->NativeRef().GetStoredColorSpace(), kTexColorSpaceLinear);
    // The script object is the native texture's own wrapper.
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&texture->NativeRef()), texture.Get());
    // rfind with position 0 can match at the very start alone, so this is a "starts with" test:
    // the exception type is fixed, its text is left open.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->set_width(8); }).rfind("Exception: ", 0), 0u);
}

TEST_F(Texture2DScriptTest, InvalidParametersRaiseAndLeaveNoTextureBehind)
{
    struct Case
    {
        int width, height, format;
    };
    // One bad value per case: a negative width, a width over the limit, an unknown format.
    for (const Case c : {Case{-1, 4, 5}, Case{20000, 4, 5}, Case{4, 4, 999}})
    {
        CapturedLog log;
        // The exception leaves the constructor halfway, so a native texture made before the check
        // would have no owner. An equal count afterwards shows that none stays behind.
        const size_t before = NativeTextureCount();
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { Scripting::New<Texture2D>(c.width, c.height, c.format, false); }),
                  "OrvaneException: Failed to create texture because of invalid parameters.")
            << c.width << " " << c.format;
        EXPECT_EQ(NativeTextureCount(), before);
    }
}

TEST_F(Texture2DScriptTest, ADestroyedTextureRaisesTheNullReference)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(4, 4);
    // Destroying the native object leaves the script object alive through its ScriptRef. Calls
    // that need the texture then raise, while Native() answers with null and does not raise.
    DestroySingleObject(&texture->NativeRef());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->get_width(); }), "NullReferenceException: ");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->GetPixels32(); }), "NullReferenceException: ");
    EXPECT_EQ(texture->Native(), nullptr);
}

TEST_F(Texture2DScriptTest, WholeMipPixelsUseTheMipSize)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(16, 16);
    // Mip 2 of a 16x16 texture is 4x4, so 16 colours fill it exactly.
    std::vector<Color> block(16);
    for (int i = 0; i < 16; ++i)
        block[static_cast<size_t>(i)] = Color(i / 16.0f, 0.5f, 1.0f - i / 16.0f, 1.0f);
    const Color untouched = texture->GetPixel(0, 0);
    texture->SetPixels(block, 2);
    const std::vector<Color> back = texture->GetPixels(2);
    ASSERT_EQ(back.size(), 16u);
    // Colours are stored in 8 bits, which moves a value by up to half a step of 1/255. The red of
    // pixel 1, 0.0625, is 15.94 steps and comes back as 16/255. The extra 0.01 leaves room for
    // float rounding.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(back[i].r, block[i].r, 0.51f / 255.0f) << i;
    // Mip 0 is untouched.
    EXPECT_EQ(texture->GetPixel(0, 0).r, untouched.r);

    CapturedLog log;
    // The chain has levels 0 to 4. Asking for level 7 logs the error and still returns one pixel,
    // as many as the 1x1 level holds.
    EXPECT_EQ(texture->GetPixels(7).size(), 1u);
    EXPECT_TRUE(log.Contains("Invalid mip level")) << log.Text();
}

TEST_F(Texture2DScriptTest, Pixels32RefusalsAreLoggedAndWriteNothing)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(4, 4, kTextureFormatRGBA32, true);
    const std::vector<Color32> before = *texture->GetPixels32();
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // The chain of a 4x4 texture has 3 levels, so mip 3 is the first one past its end. The
    // 65536x65536 block has 2^32 pixels, which wraps to 0 in 32 bits; a check on the wrapped
    // product would accept an array of one colour.
    const Case cases[] = {
        {"block of 15", [&] { texture->SetPixels32(0, 0, 4, 4, Distinct(15)); },
         "SetPixels32 failed: array of size 15 cannot contain 4x4 area"},
        {"whole of 15", [&] { texture->SetPixels32(Distinct(15)); },
         "SetPixels32 failed: array of size 15 cannot contain 4x4 area"},
        {"whole at mip 3", [&] { texture->SetPixels32(Distinct(1), 3); },
         "SetPixels32 failed: invalid miplevel, must be between 0 and 3"},
        {"block overflowing", [&] { texture->SetPixels32(0, 0, 65536, 65536, Distinct(1)); },
         "SetPixels32 failed: array of size 1 cannot contain 65536x65536 area"},
        {"read at -1", [&] { EXPECT_FALSE(texture->GetPixels32(-1).has_value()); },
         "GetPixels32 failed: invalid miplevel, must be between 0 and 3"},
    };
    for (const Case& c : cases)
    {
        // The capture has to be in place before the call, and a new one per case keeps an earlier
        // message from satisfying a later check.
        CapturedLog log;
        c.call();
        EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.Text();
        EXPECT_EQ(std::memcmp(texture->GetPixels32()->data(), before.data(), before.size() * 4), 0) << c.what;
    }
    // The right size is taken as it is.
    texture->SetPixels32(Distinct(16));
    EXPECT_EQ(std::memcmp(texture->GetPixels32()->data(), Distinct(16).data(), 16 * 4), 0);
}

// Corners near the int limits: a block there lies outside every texture and writes nothing
// (an edge computed in int wraps round to a place inside), and a far negative coordinate
// repeats onto the pixel its remainder names.
TEST_F(Texture2DScriptTest, CoordinatesNearTheIntLimitsNeitherWrapRoundNorOverflow)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(3, 4, kTextureFormatRGBA32, false);
    texture->SetPixels32(Distinct(12));
    const std::vector<Color32> before = *texture->GetPixels32();
    struct Block
    {
        int x, y, width, height;
    };
    // The first three blocks need no more than the 16 colours passed, so it is their position that
    // must stop them: computed in int, INT32_MAX - 1 + 4 would wrap to a negative edge. The last
    // one starts inside the texture, at column 2, but is far wider than the texture and the array.
    for (const Block& b : {Block{INT32_MAX - 1, 0, 4, 4}, Block{0, INT32_MAX - 1, 2, 3},
                           Block{INT32_MAX, INT32_MAX, 1, 1}, Block{2, 0, INT32_MAX, 1}})
    {
        texture->SetPixels32(b.x, b.y, b.width, b.height, Distinct(16));
        EXPECT_EQ(std::memcmp(texture->GetPixels32()->data(), before.data(), before.size() * 4), 0)
            << b.x << "," << b.y << " " << b.width << "x" << b.height;
    }
    texture->set_wrapMode(TextureWrapMode::Repeat);
    struct Read
    {
        int x, y;
        int pixel; // index into the 3 x 4 image, rows from the bottom
    };
    // INT32_MIN = -715827883 * 3 + 1 and = -536870912 * 4.
    for (const Read& r : {Read{INT32_MIN, 0, 1}, Read{0, INT32_MIN, 0}, Read{-1, -1, 11}, Read{INT32_MIN, INT32_MIN, 1},
                          Read{INT32_MAX, 5, 4}})
    {
        // The expected index is row * 3 + column. (-1, -1) repeats to column 2 of row 3, so 3 * 3
        // + 2 = 11. INT32_MAX is 715827882 * 3 + 1, which is column 1, and y = 5 is row 1 of 4, so
        // 1 * 3 + 1 = 4.
        const Color c = texture->GetPixel(r.x, r.y);
        EXPECT_NEAR(c.r * 255.0f, before[static_cast<size_t>(r.pixel)].r, 0.01f) << r.x << "," << r.y;
    }
}

// A rectangle from a script is converted as the phone's processor converts floats: NaN to 0,
// past the int range to its nearest limit; the read then refuses or clips it as any other.
TEST_F(Texture2DScriptTest, ReadPixelsTakesANaNOrFarRectangleAsTheNearestInts)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(8, 8, kTextureFormatARGB32, false);
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        OrvaneEngine::Rect rect;
        int destX, destY;
        std::vector<int> read; // x, y, width, height, destX, destY; empty: nothing read
        const char* message;
    };
    // In the second case both sides become INT32_MAX and are cut to the room left in the 8x8
    // texture: 8 - 6 = 2 wide and 8 - 5 = 3 high. The third lies wholly outside the target and
    // reads nothing, without a message. In the fourth the height becomes INT32_MIN, which is
    // refused as negative.
    const Case cases[] = {
        {OrvaneEngine::Rect(nan, nan, 2, 3), 1, 1, {0, 0, 2, 3, 1, 1}, nullptr},
        {OrvaneEngine::Rect(0, 0, 1e20f, inf), 6, 5, {0, 0, 2, 3, 6, 5}, nullptr},
        {OrvaneEngine::Rect(-inf, -1e20f, 4, 4), 0, 0, {}, nullptr},
        {OrvaneEngine::Rect(0, 0, nan, -inf), 0, 0, {}, "Negative read pixels rectangle height"},
    };
    for (const Case& c : cases)
    {
        // The device keeps its readbacks from case to case, so without the clear a call that reads
        // nothing would seem to repeat the previous one.
        device.readbacks.clear();
        CapturedLog log;
        texture->ReadPixels(c.rect, c.destX, c.destY);
        std::vector<int> read;
        if (!device.readbacks.empty())
        {
            const auto& r = device.readbacks.back();
            read = {r.x, r.y, r.width, r.height, r.destX, r.destY};
        }
        EXPECT_EQ(read, c.read) << c.rect.get_x() << " " << c.rect.get_width();
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
    }
}

TEST_F(Texture2DScriptTest, RawDataIsTheFormatsBytesBottomRowFirst)
{
    // ARGB32: each pixel's bytes are alpha, red, green, blue; rows from the bottom.
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(2, 2, kTextureFormatARGB32, false);
    texture->SetPixels32({Color32(1, 2, 3, 4), Color32(5, 6, 7, 8), Color32(9, 10, 11, 12), Color32(13, 14, 15, 16)});
    EXPECT_EQ(texture->GetRawTextureData(),
              (std::vector<uint8_t>{4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15}));
    EXPECT_EQ(texture->GetPixel(1, 1).b, 15.0f / 255.0f);

    // Raw data in: too little raises, none logs.
    CapturedLog log;
    // Null data is logged and the call returns. An array of 15 bytes raises instead, being one
    // short of the 2 * 2 * 4 = 16 that the format needs.
    texture->LoadRawTextureData(nullptr, 0);
    EXPECT_TRUE(log.Contains("No texture data provided to LoadRawTextureData"));
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->LoadRawTextureData(std::vector<uint8_t>(15)); }),
              "OrvaneException: LoadRawTextureData: not enough data provided (will result in overread).");
    std::vector<uint8_t> raw(16);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<uint8_t>(100 + i);
    // Raw bytes go in and out unchanged, with no reordering of channels, unlike the Color32 calls
    // above.
    texture->LoadRawTextureData(raw);
    EXPECT_EQ(texture->GetRawTextureData(), raw);
}

TEST_F(Texture2DScriptTest, AnUnreadableTextureRefusesPixelAccess)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(4, 4);
    // The name is set first because the refusal quotes it.
    texture->NativeRef().SetName("Scan");
    // The second argument gives up the readable copy of the pixels. From here on even another
    // Apply is refused, as are encoding and resizing.
    texture->Apply(false, true);
    const std::string refusal =
        "OrvaneException: Texture 'Scan' is not readable, the texture memory can not be accessed from "
        "scripts. You can make the texture readable in the Texture Import Settings.";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->GetPixel(0, 0); }), refusal);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->SetPixels32(Distinct(16)); }), refusal);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->GetPixels32(); }), refusal);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->Apply(); }), refusal);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->EncodeToPNG(); }), refusal);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->Resize(2, 2); }), refusal);
}

TEST_F(Texture2DScriptTest, JPGQualityIsHeldToItsRange)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(16, 16, kTextureFormatRGBA32, false);
    std::vector<Color32> noise = Distinct(256);
    texture->SetPixels32(noise);
    const std::vector<uint8_t> best = *texture->EncodeToJPG(100);
    // Qualities above 100 count as 100 and those below 0 as 0; without an argument 75 is used.
    EXPECT_EQ(*texture->EncodeToJPG(150), best);
    EXPECT_EQ(*texture->EncodeToJPG(), *texture->EncodeToJPG(75));
    // Without this check the equalities around it would also hold for an encoder that ignored the
    // quality.
    EXPECT_NE(*texture->EncodeToJPG(), best);
    EXPECT_EQ(*texture->EncodeToJPG(-5), *texture->EncodeToJPG(0));

    // A PNG loads back into another texture pixel for pixel.
    ScriptRef<Texture2D> copy = Scripting::New<Texture2D>(2, 2);
    // LoadImage replaces the size as well, from 2x2 to 16x16. The width is asserted before the
    // memcmp, which would run past the end of a copy that had kept its old size.
    ASSERT_TRUE(copy->LoadImage(*texture->EncodeToPNG()));
    ASSERT_EQ(copy->get_width(), 16);
    EXPECT_EQ(std::memcmp(copy->GetPixels32()->data(), noise.data(), noise.size() * 4), 0);
}

TEST_F(Texture2DScriptTest, AnImageTooLargeToDecodeIsRefusedAndBrokenBytesGiveTheErrorPicture)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(4, 4, kTextureFormatRGBA32, false);
    texture->SetPixels32(Distinct(16));
    struct Case
    {
        uint32_t width, height;
    };
    // The first two cases have one side too long. The last has shorter sides but 2^28 pixels, 1
    // GiB at four bytes each. All three must be refused on the header's word, as the file holds no
    // rows.
    for (const Case c : {Case{20000, 4}, Case{4, 20000}, Case{16384, 16384}})
    {
        CapturedLog log;
        EXPECT_FALSE(texture->LoadImage(PNGHeaderOnly(c.width, c.height))) << c.width << "x" << c.height;
        // A refused image leaves the size, the format and the pixels as they were.
        EXPECT_EQ(texture->get_width(), 4);
        EXPECT_EQ(texture->get_format(), 4);
        EXPECT_EQ(std::memcmp(texture->GetPixels32()->data(), Distinct(16).data(), 16 * 4), 0);
    }
    // A plausible size whose rows are missing still loads, as the error picture.
    EXPECT_TRUE(texture->LoadImage(PNGHeaderOnly(64, 64)));
    // The picture has its own size, 8x8, not the 64x64 that the header declares.
    EXPECT_EQ(texture->get_width(), 8);
    EXPECT_EQ(texture->get_height(), 8);
}

TEST_F(Texture2DScriptTest, BilinearReadsFollowTheWrapMode)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(2, 1, kTextureFormatRGBA32, false);
    // Alpha runs from 0 at pixel 0 to 1 at pixel 1, so the alpha read back is the blend weight
    // itself.
    texture->SetPixel(0, 0, Color(0, 0, 0, 0));
    texture->SetPixel(1, 0, Color(1, 1, 1, 1));
    struct Case
    {
        TextureWrapMode wrap;
        float u;
        float alpha;
    };
    // Texture coordinates without a half-pixel shift: u = 0.5 / width is halfway between
    // pixels 0 and 1; past the last pixel the wrap mode decides.
    const Case cases[] = {
        {TextureWrapMode::Clamp, 0.0f, 0.0f},   {TextureWrapMode::Clamp, 0.25f, 0.5f},
        {TextureWrapMode::Clamp, 0.5f, 1.0f},   {TextureWrapMode::Clamp, 0.75f, 1.0f},
        {TextureWrapMode::Clamp, 2.0f, 1.0f},   {TextureWrapMode::Repeat, 0.75f, 0.5f},
        {TextureWrapMode::Repeat, 0.25f, 0.5f}, {TextureWrapMode::Repeat, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        texture->set_wrapMode(c.wrap);
        // At u = 0.75 the position is 0.75 * 2 = 1.5, halfway from pixel 1 to a pixel 2 that does
        // not exist. Clamp uses pixel 1 again and gives 1; Repeat takes pixel 0 and gives 0.5. The
        // single row makes v irrelevant, since either mode leads back to row 0.
        EXPECT_NEAR(texture->GetPixelBilinear(c.u, 0.5f).a, c.alpha, 1e-6f) << static_cast<int>(c.wrap) << " " << c.u;
    }
}

// Three solid textures packed into a fourth: each input's rectangle shows its colour in the
// atlas, a repeated input shares its rectangle, and null or unreadable inputs get an empty one
// (the unreadable one said in the log).
TEST_F(Texture2DScriptTest, PackTexturesPlacesEachReadableInputAndEmptiesTheRest)
{
    const Color colours[3] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
    std::vector<ScriptRef<Texture2D>> solids;
    for (const Color& colour : colours)
    {
        solids.push_back(Scripting::New<Texture2D>(8, 8, kTextureFormatRGBA32, false));
        solids.back()->SetPixels(std::vector<Color>(64, colour));
    }
    ScriptRef<Texture2D> sealed = Scripting::New<Texture2D>(8, 8, kTextureFormatRGBA32, false);
    sealed->NativeRef().SetName("Sealed");
    sealed->Apply(false, true);
    ScriptRef<Texture2D> atlas = Scripting::New<Texture2D>(4, 4);
    // Places 0, 2 and 4 hold the three colours, 1 is null, 3 is the unreadable texture and 5
    // repeats place 0. The results come back in the same order, one for each input.
    const std::vector<Texture2D*> inputs = {solids[0].Get(), nullptr,         solids[1].Get(),
                                            sealed.Get(),    solids[2].Get(), solids[0].Get()};
    CapturedLog log;
    const std::optional<std::vector<OrvaneEngine::Rect>> rects = atlas->PackTextures(inputs, 0, 64);
    ASSERT_TRUE(rects.has_value()) << log.Text();
    ASSERT_EQ(rects->size(), inputs.size());
    // One message for two empty results: the null input is passed over silently.
    EXPECT_EQ(log.Count("Texture atlas needs textures to have Readable flag set!"), 1u) << log.Text();
    for (size_t empty : {size_t(1), size_t(3)})
    {
        const OrvaneEngine::Rect& r = (*rects)[empty];
        EXPECT_EQ(r.get_width(), 0.0f) << empty;
        EXPECT_EQ(r.get_height(), 0.0f) << empty;
    }
    const OrvaneEngine::Rect& first = (*rects)[0];
    const OrvaneEngine::Rect& repeat = (*rects)[5];
    EXPECT_EQ(first.get_x(), repeat.get_x());
    EXPECT_EQ(first.get_y(), repeat.get_y());
    const int width = atlas->get_width();
    ASSERT_GE(width, 8);
    for (size_t k : {size_t(0), size_t(2), size_t(4)})
    {
        const OrvaneEngine::Rect& r = (*rects)[k];
        // The rectangles are fractions of the atlas, so width times atlas width gives back the 8
        // pixels of the input, which shows that it was not scaled.
        EXPECT_NEAR(r.get_width() * static_cast<float>(width), 8.0f, 1e-3f) << k;
        // The middle of a rectangle is far enough from its edges that the bilinear read blends
        // pixels of one input alone.
        const Color c = atlas->GetPixelBilinear(r.get_x() + r.get_width() * 0.5f, r.get_y() + r.get_height() * 0.5f);
        // Places 0, 2 and 4 map to colours 0, 1 and 2.
        const Color& want = colours[k / 2];
        EXPECT_NEAR(c.r, want.r, 1e-3f) << k;
        EXPECT_NEAR(c.g, want.g, 1e-3f) << k;
        EXPECT_NEAR(c.b, want.b, 1e-3f) << k;
    }
    // A smaller limit still places every input, within it.
    const std::optional<std::vector<OrvaneEngine::Rect>> small = atlas->PackTextures(inputs, 0, 8);
    // Three different 8x8 inputs cover 192 pixels and the limit leaves room for 64, so here they
    // cannot keep their size.
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->size(), inputs.size());
    EXPECT_LE(atlas->get_width(), 8);
    EXPECT_LE(atlas->get_height(), 8);
}

// Paddings a script may pass: a negative one packs as 0 and says so (followed as it stands it
// splits a leaf into copies of itself without end), one too large for any atlas fails the
// packing (its sum with a side must not overflow on the way).
TEST_F(Texture2DScriptTest, PackTexturesTakesANegativePaddingAsNoneAndFailsAHugeOne)
{
    const Color colours[2] = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
    std::vector<ScriptRef<Texture2D>> solids;
    for (const Color& colour : colours)
    {
        solids.push_back(Scripting::New<Texture2D>(8, 4, kTextureFormatRGBA32, false));
        solids.back()->SetPixels(std::vector<Color>(32, colour));
    }
    const std::vector<Texture2D*> inputs = {solids[0].Get(), solids[1].Get()};
    ScriptRef<Texture2D> atlas = Scripting::New<Texture2D>(4, 4);
    // The packing without padding is the reference for the negative ones: rectangles and pixels
    // must match it exactly.
    const std::optional<std::vector<OrvaneEngine::Rect>> unpadded = atlas->PackTextures(inputs, 0, 64);
    ASSERT_TRUE(unpadded.has_value());
    const std::vector<Color32> unpaddedPixels = *atlas->GetPixels32();
    // INT32_MIN is tried as well because it has no positive counterpart in int, so flipping its
    // sign would not help.
    for (const int padding : {-3, INT32_MIN})
    {
        ScriptRef<Texture2D> other = Scripting::New<Texture2D>(4, 4);
        CapturedLog log;
        const std::optional<std::vector<OrvaneEngine::Rect>> rects = other->PackTextures(inputs, padding, 64);
        ASSERT_TRUE(rects.has_value()) << padding;
        EXPECT_TRUE(log.Contains("is negative: the textures are packed without padding")) << log.Text();
        for (size_t k = 0; k < inputs.size(); ++k)
        {
            EXPECT_EQ((*rects)[k], (*unpadded)[k]) << padding << " " << k;
        }
        const std::vector<Color32> pixels = *other->GetPixels32();
        ASSERT_EQ(pixels.size(), unpaddedPixels.size());
        EXPECT_EQ(std::memcmp(pixels.data(), unpaddedPixels.data(), pixels.size() * 4), 0) << padding;
    }
    // INT32_MAX - 7 plus a side of 8 is 2^31, one past the int range. 1 << 30 still fits when a
    // side is added, but not when it is doubled.
    for (const int padding : {INT32_MAX, INT32_MAX - 7, 1 << 30})
    {
        EXPECT_FALSE(atlas->PackTextures(inputs, padding, 64).has_value()) << padding;
    }
}

// The rectangle of the active target is read into mip 0 at the destination; an unreadable
// texture refuses.
TEST_F(Texture2DScriptTest, ReadPixelsReadsTheTargetsRectangleIntoTheTexture)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(8, 8, kTextureFormatARGB32, false);
    // A known background, with green at 0, makes any pixel written outside the destination
    // visible.
    texture->SetPixels(std::vector<Color>(64, Color(0, 0, 0, 1)));
    device.readbackColor = 0xFF20C010u; // R 0x10, G 0xC0, B 0x20, A 0xFF
    texture->ReadPixels(OrvaneEngine::Rect(1, 2, 3, 4), 4, 2);
    ASSERT_FALSE(device.readbacks.empty());
    const auto& read = device.readbacks.back();
    EXPECT_EQ((std::vector<int>{read.x, read.y, read.width, read.height, read.destX, read.destY}),
              (std::vector<int>{1, 2, 3, 4, 4, 2}));
    // The 3x4 rectangle lands on columns 4 to 6 and rows 2 to 5, so (5, 3) is inside it and (1, 1)
    // is not.
    const Color inside = texture->GetPixel(5, 3), outside = texture->GetPixel(1, 1);
    EXPECT_NEAR(inside.g, 0xC0 / 255.0f, 1e-3f);
    EXPECT_EQ(outside.g, 0.0f);
    texture->NativeRef().SetName("Sealed");
    // Sealing comes last, since the pixel reads above need a readable texture.
    texture->Apply(false, true);
    EXPECT_NE(ScriptExceptionRaisedBy([&] { texture->ReadPixels(OrvaneEngine::Rect(0, 0, 1, 1), 0, 0); })
                  .find("Texture 'Sealed' is not readable"),
              std::string::npos);
}

TEST_F(Texture2DScriptTest, TheWhiteAndBlackTexturesAreTheBuiltInOnes)
{
    Texture2D* white = Texture2D::get_whiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(&white->NativeRef(), builtintex::GetWhiteTexture());
    // Asking again gives the same script object, not a second wrapper round the native texture.
    EXPECT_EQ(white, Texture2D::get_whiteTexture());
    EXPECT_EQ(white->GetPixel(1, 1).r, 1.0f);
    Texture2D* black = Texture2D::get_blackTexture();
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(&black->NativeRef(), builtintex::GetBlackTexture());
    EXPECT_EQ(black->GetPixel(1, 1).r, 0.0f);
}

TEST_F(Texture2DScriptTest, NativeUploadsATextureOnceThenApplyUploadsAgain)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(4, 4, kTextureFormatRGBA32, false);
    // Counts matching uploads in the device's whole list of calls, so the checks below work with
    // differences between two counts.
    auto uploads = [&]
    { return std::count(device.Calls().begin(), device.Calls().end(), std::string("UploadTexture2D 4x4 format 4")); };
    const long before = uploads();
    ::Texture2D* native = texture->Native();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->IsUploaded());
    const long first = uploads();
    // Zero is accepted too: the texture may have been uploaded before the first count was taken.
    EXPECT_LE(first - before, 1);
    EXPECT_EQ(texture->Native(), native);
    // Once the texture is on the device, another Native() call must not upload it again.
    EXPECT_EQ(uploads(), first);
    texture->SetPixel(0, 0, Color(1.0f, 0.5f, 0.0f, 1.0f));
    // Byte 1 is the green of pixel 0 in RGBA order, and 0.5 * 255 = 127.5 is rounded up to 128.
    EXPECT_EQ(native->GetPixelData()[1], 128) << "pixels are the native texture's at once";
    texture->Apply();
    // SetPixel and Apply together add exactly one upload, so setting a pixel costs none by itself.
    EXPECT_EQ(uploads(), first + 1);
}
} // namespace texture2dscripttests
