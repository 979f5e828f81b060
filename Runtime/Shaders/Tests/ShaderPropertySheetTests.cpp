/*
 * Tests the sheet that holds named shader values. Properties are grouped by kind, and each has a
 * name, a flag and an offset into one shared value buffer, so most tests set values, look the name
 * up and read at the offset found. Further tests cover colour conversion, the vectors that
 * accompany a texture, interpolation, hashing, copies and the flat block a sheet can adopt in
 * place. The last part runs long sequences of changes and compares the name index with a plain
 * scan after every step. The active colour space is global, so the fixture sets it before each
 * test and resets it afterwards.
 */
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ParserTextureProperty.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Prismel::FastPropertyName;
using Sheet = ShaderPropertySheet;

// Kept outside the fixture because the provider is a plain function pointer and has no object to
// read the value from.
int s_SheetTestColorSpace = kGammaColorSpace;
int SheetTestColorSpace()
{
    return s_SheetTestColorSpace;
}

// A texture of a fixed size whose unscaled copy has its own ID and a smaller device size.
class SheetTestTexture : public Texture2D
{
public:
    // The texel size follows the data size: a 64 by 32 texture gets 1/64 and 1/32.
    SheetTestTexture(int width, int height) : Texture2D(kMemTexture, kCreateObjectDefault), m_W(width), m_H(height)
    {
        m_TexelSizeX = 1.0f / static_cast<float>(width);
        m_TexelSizeY = 1.0f / static_cast<float>(height);
    }
    int GetDataWidth() const override { return m_W; }
    int GetDataHeight() const override { return m_H; }
    // Half the data size, so a test can tell which of the two sizes a sheet took: 64 by 32 reads
    // as 32 by 16 here.
    int GetGLWidth() const override { return m_W / 2; }
    int GetGLHeight() const override { return m_H / 2; }
    // Shifted by 1000 so that it cannot be mistaken for the ordinary ID of the same texture.
    TextureID GetUnscaledTextureID() const override { return TextureID(GetTextureID().m_ID + 1000); }

private:
    int m_W;
    int m_H;
};

class ShaderPropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The common property names are set up afresh before any test turns a text into a name.
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        UseColorSpace(kGammaColorSpace);
    }
    void TearDown() override { ResetActiveColorSpaceForTests(); }

    static void UseColorSpace(int space)
    {
        // The value is set before the provider is installed, so the provider cannot report the
        // space of an earlier call.
        s_SheetTestColorSpace = space;
        SetValidatedColorSpaceProvider(&SheetTestColorSpace);
    }
    // Names are compared by index, so the same text has to give the same index on every call.
    static FastPropertyName N(const char* text)
    {
        FastPropertyName name;
        name.index = Prismel::GetFastPropertyIndexByName(text);
        return name;
    }
    // A missing property is recorded as a failure and gives a vector of -9 that no test expects,
    // instead of a read at offset -1.
    static Vector4f VectorOf(const Sheet& sheet, const char* name)
    {
        const int32_t offset = sheet.FindPropertyOffset(N(name), Sheet::kVector);
        EXPECT_GE(offset, 0) << name;
        return offset >= 0 ? sheet.GetVectorValue(offset) : Vector4f(-9, -9, -9, -9);
    }
    // Does no check of its own, so the texture has to be in the sheet. The reference points into
    // the value buffer and holds only until the next call that adds a property.
    static const Sheet::TextureProperty& TextureOf(const Sheet& sheet, const char* name)
    {
        return sheet.GetTextureProperty(sheet.FindPropertyOffset(N(name), Sheet::kTexture));
    }
    static void ExpectVector(const Vector4f& v, float x, float y, float z, float w, const char* what)
    {
        EXPECT_FLOAT_EQ(v.x, x) << what;
        EXPECT_FLOAT_EQ(v.y, y) << what;
        EXPECT_FLOAT_EQ(v.z, z) << what;
        EXPECT_FLOAT_EQ(v.w, w) << what;
    }
    // The block is allocated at exactly the size the sheet states, so a write beyond it would
    // leave the allocation.
    static std::vector<uint8_t> Flatten(const Sheet& sheet)
    {
        std::vector<uint8_t> block(sheet.GetSerializeSize());
        sheet.SerializeTo(block.data());
        return block;
    }
};
} // namespace

TEST_F(ShaderPropertySheetTest, ANewKindEarlierShiftsIndicesButNoOffsets)
{
    Sheet sheet;
    sheet.SetVector(N("_Tint"), Vector4f(1, 2, 3, 4));
    sheet.SetMatrix(N("_Mat"), Matrix4x4f::identity);
    sheet.SetFloat(N("_Gloss"), 0.25f);
    // The order of kinds decides the index, not the order of the calls: floats come first, then
    // vectors, then matrices. _Gloss was set last and still has index 0.
    EXPECT_EQ(sheet.FindPropertyIndex(N("_Tint"), Sheet::kVector), 1);
    EXPECT_EQ(sheet.FindPropertyIndex(N("_Mat"), Sheet::kMatrix), 2);
    const int32_t tintOffset = sheet.FindPropertyOffset(N("_Tint"), Sheet::kVector);
    const int32_t matOffset = sheet.FindPropertyOffset(N("_Mat"), Sheet::kMatrix);

    // The second float goes in behind the first one at index 1 and pushes _Tint to 2 and _Mat to
    // 3. Its value does not go in between the others, so the offsets taken above must still lead
    // to the same values.
    sheet.SetFloat(N("_Cutoff"), 0.5f);
    EXPECT_EQ(sheet.FindPropertyIndex(N("_Cutoff"), Sheet::kFloat), 1); // end of the floats
    EXPECT_EQ(sheet.FindPropertyIndex(N("_Tint"), Sheet::kVector), 2);
    EXPECT_EQ(sheet.FindPropertyIndex(N("_Mat"), Sheet::kMatrix), 3);
    EXPECT_EQ(sheet.FindPropertyOffset(N("_Tint"), Sheet::kVector), tintOffset);
    EXPECT_EQ(sheet.FindPropertyOffset(N("_Mat"), Sheet::kMatrix), matOffset);
    ExpectVector(VectorOf(sheet, "_Tint"), 1, 2, 3, 4, "tint");
    // Element 5 of the sixteen lies on the diagonal (1 x 4 + 1), so it is 1 in the identity.
    EXPECT_EQ(sheet.GetMatrixValue(matOffset)[5], 1.0f);
    // The vectors begin where the two floats end.
    EXPECT_EQ(sheet.GetTypeBegin(Sheet::kVector), 2);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);

    // The same name under another kind is another property.
    EXPECT_EQ(sheet.FindPropertyOffset(N("_Gloss"), Sheet::kVector), -1);
    sheet.SetVector(N("_Gloss"), Vector4f(0, 0, 0, 1));
    EXPECT_GE(sheet.FindPropertyOffset(N("_Gloss"), Sheet::kVector), 0);
    EXPECT_TRUE(sheet.HasProperty(N("_Gloss")));
    EXPECT_FALSE(sheet.HasProperty(N("_Missing")));
}

TEST_F(ShaderPropertySheetTest, ColoursAreHeldLinearInLinearSpace)
{
    // In linear space 0.5 is stored as about 0.214, while 0 and 1 stay as they are. For a value
    // above 1 a plain power is expected: 2 becomes 2 to the 2.2, about 4.59. Gamma space stores
    // what it is given.
    struct Case
    {
        int space;
        float value;
        float stored;
    } cases[] = {
        {kLinearColorSpace, 0.5f, 0.21404114f}, {kGammaColorSpace, 0.5f, 0.5f},
        {kLinearColorSpace, 1.0f, 1.0f},        {kLinearColorSpace, 2.0f, std::pow(2.0f, 2.2f)},
        {kLinearColorSpace, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The space has to be set before the setters run, because they convert on the way in.
        UseColorSpace(c.space);
        Sheet sheet;
        sheet.SetFloat(N("_Alpha"), c.value, true);
        sheet.SetVector(N("_Color"), Vector4f(c.value, c.value, c.value, c.value), true);
        const std::string what = std::to_string(c.space) + " " + std::to_string(c.value);
        EXPECT_NEAR(sheet.GetFloatValue(sheet.FindPropertyOffset(N("_Alpha"), Sheet::kFloat)), c.stored, 1e-5f) << what;
        // This getter takes an index, unlike GetFloatValue, which takes an offset. Index 0 is the
        // float, and index 1 below is the vector behind it.
        EXPECT_NEAR(sheet.GetFloatValueInsRGBSpace(0), c.value, 1e-5f) << what;
        const Vector4f stored = VectorOf(sheet, "_Color");
        EXPECT_NEAR(stored.z, c.stored, 1e-5f) << what;
        EXPECT_EQ(stored.w, c.value) << what; // alpha never converts
        const Vector4f back = sheet.GetVectorValueInsRGBSpace(1);
        EXPECT_NEAR(back.x, c.value, 1e-5f) << what;
        EXPECT_EQ(back.w, c.value) << what;
    }
    UseColorSpace(kLinearColorSpace);
    Sheet plain;
    // Without the colour mark the value is stored as given, even in linear space.
    plain.SetFloat(N("_Plain"), 0.5f, false);
    EXPECT_EQ(plain.GetFloatValue(0), 0.5f);
}

TEST_F(ShaderPropertySheetTest, TheColourMarkStaysOnceSet)
{
    UseColorSpace(kLinearColorSpace);
    Sheet sheet;
    sheet.SetFloat(N("_Value"), 0.5f, false);
    EXPECT_EQ(sheet.GetPropertyFlags(0), 0);
    EXPECT_EQ(sheet.GetFloatValue(0), 0.5f);
    sheet.SetFloat(N("_Value"), 0.5f, true);
    EXPECT_EQ(sheet.GetPropertyFlags(0), Sheet::kColorFlag);
    // Passing false does not take the mark away, so this call still converts: 0.5 is stored as
    // about 0.214 and not as 0.5.
    sheet.SetFloat(N("_Value"), 0.5f, false);
    EXPECT_EQ(sheet.GetPropertyFlags(0), Sheet::kColorFlag);
    EXPECT_NEAR(sheet.GetFloatValue(0), 0.21404114f, 1e-6f); // still converted

    // One component at a time: a new vector starts from the initial value, converted as a colour.
    sheet.SetVectorIndexed(N("_Tint"), 3, 0.5f, Vector4f(0.5f, 1.0f, 0.0f, 1.0f), true);
    const Vector4f tint = VectorOf(sheet, "_Tint");
    EXPECT_NEAR(tint.x, 0.21404114f, 1e-6f);
    EXPECT_EQ(tint.y, 1.0f);
    EXPECT_EQ(tint.w, 0.5f);
    // The vector exists and already has the colour mark, so false does not stop the conversion
    // here either.
    sheet.SetVectorIndexed(N("_Tint"), 1, 0.5f, Vector4f(), false);
    EXPECT_NEAR(VectorOf(sheet, "_Tint").y, 0.21404114f, 1e-6f);
    sheet.SetVectorIndexed(N("_Tint"), 4, 9.0f, Vector4f(), false); // out of range: nothing
    // _Value and _Tint are the two; the call for component 4 added nothing.
    EXPECT_EQ(sheet.GetPropertyCount(), 2);
}

TEST_F(ShaderPropertySheetTest, TexturesBringThreeCompanions)
{
    Sheet sheet;
    SheetTestTexture texture(64, 32);
    sheet.SetTexture(N("_MainTex"), &texture);
    // One call adds three vectors and the texture itself. Vectors come before textures in the
    // order of kinds, so the texture starts at index 3.
    ASSERT_EQ(sheet.GetPropertyCount(), 4);
    EXPECT_EQ(sheet.GetTypeBegin(Sheet::kTexture), 3);
    const char* companions[] = {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(sheet.HasProperty(N(companions[i]))) << companions[i];
        EXPECT_EQ(sheet.GetPropertyName(i), N(companions[i]));
        // The flag tells these vectors from the ones set by name.
        EXPECT_EQ(sheet.GetPropertyFlags(i), Sheet::kTextureAuxFlag);
    }
    const Sheet::TextureProperty& record = TextureOf(sheet, "_MainTex");
    EXPECT_EQ(record.texEnv.m_TextureID, texture.GetTextureID());
    EXPECT_EQ(record.texEnv.m_TexDim, kTexDim2D);
    // The texture record holds the value offsets of its companions, so they can be reached without
    // a lookup by name.
    EXPECT_EQ(record.scaleOffsetValue, sheet.FindPropertyOffset(N("_MainTex_ST"), Sheet::kVector));
    ExpectVector(VectorOf(sheet, "_MainTex_ST"), 1, 1, 0, 0, "placement");
    // The first half comes from the texture's own texel size, the second half from its device
    // size, which is 32 by 16 for this 64 by 32 texture.
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1.0f / 64, 1.0f / 32, 32, 16, "device size");
    ExpectVector(VectorOf(sheet, "_MainTex_HDR"), 1, 0.01f, 0, 0, "decode");

    // Unscaled: the unscaled ID and the data size.
    sheet.SetTextureUnscaled(N("_MainTex"), &texture, Vector2f(2, 3), Vector2f(0.5f, 0));
    EXPECT_EQ(TextureOf(sheet, "_MainTex").texEnv.m_TextureID.m_ID, texture.GetTextureID().m_ID + 1000);
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1.0f / 64, 1.0f / 32, 64, 32, "data size");
    ExpectVector(VectorOf(sheet, "_MainTex_ST"), 2, 3, 0.5f, 0, "placement");
    EXPECT_EQ(sheet.GetPropertyCount(), 4);

    // Clearing the slot resets its ID, its dimension and the texel size, but removes no property.
    sheet.SetTexture(N("_MainTex"), nullptr);
    EXPECT_EQ(TextureOf(sheet, "_MainTex").texEnv.m_TextureID.m_ID, 0u);
    EXPECT_EQ(TextureOf(sheet, "_MainTex").texEnv.m_TexDim, kTexDimNone);
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1, 1, 1, 1, "cleared");
    EXPECT_EQ(sheet.GetPropertyCount(), 4);

    sheet.SetTextureWithExplicitSize(N("_MainTex"), TextureID(77), 128, 64, 0.25f, 0.5f);
    EXPECT_EQ(TextureOf(sheet, "_MainTex").texEnv.m_TextureID.m_ID, 77u);
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 0.25f, 0.5f, 128, 64, "explicit");
    // An ID of 0 counts as no texture: the sizes handed over are ignored and the texel size
    // becomes all ones.
    sheet.SetTextureWithExplicitSize(N("_MainTex"), TextureID(0), 128, 64, 0.25f, 0.5f);
    EXPECT_EQ(TextureOf(sheet, "_MainTex").texEnv.m_TexDim, kTexDimNone);
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1, 1, 1, 1, "explicit none");
}

TEST_F(ShaderPropertySheetTest, APlacementWithinFloatNoiseOfTheIdentitySnaps)
{
    // The placement snaps as a whole or not at all. A scale of (1.0000005, 1) becomes exactly 1,
    // but with 2 as the second component the placement is no identity and 1.0000005 is kept. The
    // two offset cases show the same with 1e-7 alone and beside 0.5.
    struct Case
    {
        Vector2f scale;
        Vector2f offset;
        Vector4f stored;
    } cases[] = {
        {Vector2f(1.0000005f, 1.0f), Vector2f(0.0f, 0.0f), Vector4f(1, 1, 0, 0)},
        {Vector2f(1.0000005f, 2.0f), Vector2f(0.0f, 0.0f), Vector4f(1.0000005f, 2, 0, 0)},
        {Vector2f(1.0f, 1.0f), Vector2f(1e-7f, -1e-7f), Vector4f(1, 1, 0, 0)},
        {Vector2f(1.0f, 1.0f), Vector2f(1e-7f, 0.5f), Vector4f(1, 1, 1e-7f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        Sheet sheet;
        sheet.SetTextureScaleAndOffset(N("_Tex"), c.scale, c.offset);
        const Vector4f v = VectorOf(sheet, "_Tex_ST");
        // Compared exactly, because EXPECT_FLOAT_EQ allows four units in the last place and that
        // is how far 1.0000005 lies from 1.
        EXPECT_EQ(v.x, c.stored.x);
        EXPECT_EQ(v.y, c.stored.y);
        EXPECT_EQ(v.z, c.stored.z);
        EXPECT_EQ(v.w, c.stored.w);
    }
    Sheet sheet;
    // No placement exists yet, so the other components start from the identity: scale 1, offset 0.
    sheet.SetTextureScaleAndOffsetIndexed(N("_Tex"), 2, 0.75f);
    ExpectVector(VectorOf(sheet, "_Tex_ST"), 1, 1, 0.75f, 0, "indexed");
    // An offset of -1 stands for no placement, and the answer is the identity, not a read before
    // the buffer.
    EXPECT_EQ(sheet.GetTextureScaleAndOffsetValue(-1).x, 1.0f);
}

TEST_F(ShaderPropertySheetTest, CompanionsAddedLaterDoNotWriteThroughAMovedBuffer)
{
    // Texture records without companions, then calls that must add them: each addition may
    // move the value buffer under the record (AddressSanitizer catches a stale reference).
    Sheet sheet;
    // The IDs are 5, 6 and 7, so _T1 holds 6.
    for (int i = 0; i < 3; ++i)
        sheet.SetTextureWithNoAuxiliaryProperties(N(("_T" + std::to_string(i)).c_str()), TextureID(5 + i), kTexDim2D);
    EXPECT_EQ(sheet.GetPropertyCount(), 3);
    // A companion that does not exist is marked by -1 in the record.
    EXPECT_EQ(TextureOf(sheet, "_T1").texelSizeValue, -1);
    EXPECT_EQ(TextureOf(sheet, "_T1").texEnv.m_TextureID.m_ID, 6u);

    SheetTestTexture texture(16, 8);
    // The record exists already, so it gains the texel size and decode vectors but no placement.
    // Together with one placement for _T2 and two vectors for _T0 this makes 3 + 2 + 1 + 2 = 8
    // properties.
    sheet.SetTexture(N("_T1"), &texture);
    sheet.SetTextureScaleAndOffset(N("_T2"), Vector2f(3, 3), Vector2f(1, 1));
    sheet.SetTextureWithExplicitSize(N("_T0"), TextureID(9), 4, 4, 0.25f, 0.25f);
    EXPECT_EQ(sheet.GetPropertyCount(), 3 + 2 + 1 + 2);
    ExpectVector(VectorOf(sheet, "_T1_TexelSize"), 1.0f / 16, 1.0f / 8, 8, 4, "T1");
    ExpectVector(VectorOf(sheet, "_T1_HDR"), 1, 0.01f, 0, 0, "T1");
    ExpectVector(VectorOf(sheet, "_T2_ST"), 3, 3, 1, 1, "T2");
    ExpectVector(VectorOf(sheet, "_T0_TexelSize"), 0.25f, 0.25f, 4, 4, "T0");
    // The offsets kept in the records have to agree with what a lookup by name finds, even after
    // other records gained companions in between.
    EXPECT_EQ(TextureOf(sheet, "_T1").texelSizeValue, sheet.FindPropertyOffset(N("_T1_TexelSize"), Sheet::kVector));
    EXPECT_EQ(TextureOf(sheet, "_T1").hdrDecodeValue, sheet.FindPropertyOffset(N("_T1_HDR"), Sheet::kVector));
    EXPECT_EQ(TextureOf(sheet, "_T0").hdrDecodeValue, sheet.FindPropertyOffset(N("_T0_HDR"), Sheet::kVector));
    EXPECT_EQ(TextureOf(sheet, "_T1").scaleOffsetValue, -1);
    EXPECT_EQ(TextureOf(sheet, "_T2").scaleOffsetValue, sheet.FindPropertyOffset(N("_T2_ST"), Sheet::kVector));

    // A saved record restores as it was, companions included.
    const Sheet::TextureProperty saved = TextureOf(sheet, "_T1");
    // The record was saved by value, so clearing the slot does not change the saved copy. Its
    // companion offsets stay right because clearing removes no property.
    sheet.SetTexture(N("_T1"), nullptr);
    sheet.SetTextureProperty(N("_T1"), saved);
    EXPECT_EQ(TextureOf(sheet, "_T1").texEnv.m_TextureID, texture.GetTextureID());
    Sheet::TextureProperty foreign = saved;
    // A record can come from another sheet, whose offsets mean nothing here. The one that does not
    // fit is replaced by -1, so it is never followed.
    foreign.hdrDecodeValue = 1 << 20; // points outside this sheet
    sheet.SetTextureProperty(N("_T1"), foreign);
    EXPECT_EQ(TextureOf(sheet, "_T1").hdrDecodeValue, -1);
}

TEST_F(ShaderPropertySheetTest, ShaderInformationDeclaresTheSlot)
{
    Prismel::ParserTextureProperty info;
    info.defaultTextureName = "bump";
    info.textureDimension = kTexDim2D;
    Sheet sheet;
    // The slot is declared with a dimension and a default texture name but holds no texture yet,
    // hence the ID of 0 below.
    const int32_t offset = sheet.AddTextureFromInfo(N("_BumpMap"), &info);
    const Sheet::TextureProperty& record = sheet.GetTextureProperty(offset);
    EXPECT_EQ(record.texEnv.m_DeclaredDim, kTexDim2D);
    EXPECT_EQ(static_cast<uint32_t>(record.texEnv.m_DefaultTextureName.index), 0xC0000007u);
    EXPECT_EQ(record.texEnv.m_TextureID.m_ID, 0u);

    CapturedLog log;
    // The slot was declared as 2D, so a cube texture is reported. The report does not stop the
    // assignment.
    sheet.SetTextureWithNoAuxiliaryProperties(N("_BumpMap"), TextureID(3), kTexDimCUBE);
    EXPECT_TRUE(
        log.Contains("Error assigning cubemap texture to 2D texture property '_BumpMap': Dimensions must match"))
        << log.Text();
    EXPECT_EQ(TextureOf(sheet, "_BumpMap").texEnv.m_TexDim, kTexDimCUBE); // kept all the same

    log.Clear();
    // A slot made by a setter, without shader information, accepts any dimension, so the same cube
    // texture logs nothing.
    Sheet any;
    any.SetTextureWithNoAuxiliaryProperties(N("_Any"), TextureID(3), kTexDimCUBE);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(any.GetPropertyCount(), 1);
    EXPECT_EQ(TextureOf(any, "_Any").texEnv.m_DeclaredDim, kTexDimAny);
}

TEST_F(ShaderPropertySheetTest, InterpolationCoversFloatsAndVectorsOfFrom)
{
    UseColorSpace(kLinearColorSpace);
    // The two sheets overlap only in part: _OnlyFrom and _M are missing in the second, _OnlyTo in
    // the first. The result takes its names from the first sheet alone, and only its floats and
    // vectors.
    Sheet from;
    from.SetFloat(N("_F"), 2.0f);
    from.SetFloat(N("_Shade"), 0.5f, true);
    from.SetVector(N("_V"), Vector4f(1, 2, 3, 4));
    from.SetVector(N("_OnlyFrom"), Vector4f(4, 4, 4, 4));
    from.SetMatrix(N("_M"), Matrix4x4f::identity);
    Sheet to;
    to.SetFloat(N("_F"), 4.0f);
    to.SetFloat(N("_Shade"), 0.5f, true);
    to.SetVector(N("_V"), Vector4f(3, 2, 1, 0));
    to.SetFloat(N("_OnlyTo"), 1.0f);

    Sheet atStart;
    atStart.LerpProperties(from, to, 0.0f);
    EXPECT_EQ(atStart.GetFloatValue(atStart.FindPropertyOffset(N("_F"), Sheet::kFloat)), 2.0f);
    // Both ends are the same colour, so reading it back as sRGB must give 0.5. A lost colour mark
    // or a second conversion would change it.
    EXPECT_NEAR(atStart.GetFloatValueInsRGBSpace(atStart.FindPropertyIndex(N("_Shade"), Sheet::kFloat)), 0.5f, 1e-6f);
    ExpectVector(VectorOf(atStart, "_V"), 1, 2, 3, 4, "t = 0");
    ExpectVector(VectorOf(atStart, "_OnlyFrom"), 4, 4, 4, 4, "t = 0");
    EXPECT_EQ(atStart.FindPropertyOffset(N("_M"), Sheet::kMatrix), -1);
    EXPECT_FALSE(atStart.HasProperty(N("_OnlyTo")));

    Sheet atEnd;
    atEnd.LerpProperties(from, to, 1.0f);
    EXPECT_EQ(atEnd.GetFloatValue(atEnd.FindPropertyOffset(N("_F"), Sheet::kFloat)), 4.0f);
    ExpectVector(VectorOf(atEnd, "_V"), 3, 2, 1, 0, "t = 1");
    // A name the second sheet lacks counts as zero there, so (4, 4, 4, 4) fades to zero instead of
    // staying.
    ExpectVector(VectorOf(atEnd, "_OnlyFrom"), 0, 0, 0, 0, "missing in to");

    Sheet half;
    half.LerpProperties(from, to, 0.5f);
    // Half way from 2 to 4.
    EXPECT_EQ(half.GetFloatValue(half.FindPropertyOffset(N("_F"), Sheet::kFloat)), 3.0f);
}

TEST_F(ShaderPropertySheetTest, HashesFollowContentAndOrder)
{
    Sheet empty;
    empty.ComputeHash();
    EXPECT_EQ(empty.GetHash(), 0u);

    // Adds the same two properties in either order. Their indices come out alike, since floats
    // precede vectors, but the offsets differ: with the float first they are 0 and 4, with the
    // vector first they are 16 and 0.
    const auto fill = [](Sheet& sheet, bool floatFirst)
    {
        if (floatFirst)
            sheet.SetFloat(N("_F"), 1.0f);
        sheet.SetVector(N("_V"), Vector4f(1, 2, 3, 4));
        if (!floatFirst)
            sheet.SetFloat(N("_F"), 1.0f);
        sheet.ComputeHash();
    };
    Sheet a, b, c;
    fill(a, true);
    fill(b, true);
    fill(c, false); // same properties, other offsets
    EXPECT_NE(a.GetHash(), 0u);
    EXPECT_EQ(a.GetHash(), b.GetHash());
    // The hash covers the layout of the values too, so equal content in another order is not
    // treated as equal.
    EXPECT_NE(a.GetHash(), c.GetHash());

    b.SetFloat(N("_F"), 2.0f);
    EXPECT_EQ(a.GetHash(), b.GetHash()); // never recomputed by itself
    b.ComputeHash();
    EXPECT_NE(a.GetHash(), b.GetHash());
    b.Clear(true);
    // Clearing sets the hash back to 0 without a call to ComputeHash.
    EXPECT_EQ(b.GetHash(), 0u);
    EXPECT_EQ(b.GetPropertyCount(), 0);
}

TEST_F(ShaderPropertySheetTest, TheFlatFormRoundTripsInPlace)
{
    Sheet sheet;
    sheet.SetFloat(N("_F"), 0.5f, true);
    sheet.SetVector(N("_V"), Vector4f(1, 2, 3, 4));
    sheet.SetComputeBuffer(N("_Buf"), ComputeBufferID(42));
    sheet.ComputeHash();
    ASSERT_EQ(sheet.GetPropertyCount(), 3);
    // 28 + 8 x 3 + flags padded to 4 + 24 value bytes.
    EXPECT_EQ(sheet.GetSerializeSize(), 28u + 24u + 4u + 24u);
    std::vector<uint8_t> block = Flatten(sheet);
    // Three flag bytes stand at 48 to 50 and byte 51 fills up the word. It has to be zero, or two
    // equal sheets could give different blocks and the comparison of whole blocks below would mean
    // nothing.
    EXPECT_EQ(block[24 + 24 + 3], 0); // the padding byte

    Sheet adopted;
    // The sheet uses the block's memory instead of copying it, so the block has to live as long as
    // the sheet refers to it.
    ASSERT_TRUE(adopted.SerializeFromExternal(block.data(), block.size()));
    EXPECT_EQ(adopted.GetHash(), sheet.GetHash());
    EXPECT_EQ(adopted.GetValueBufferSize(), sheet.GetValueBufferSize());
    for (int k = 0; k <= Sheet::kPropertyTypeCount - 1; ++k)
        EXPECT_EQ(adopted.GetTypeEnd(static_cast<Sheet::PropertyType>(k)),
                  sheet.GetTypeEnd(static_cast<Sheet::PropertyType>(k)));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(adopted.GetPropertyName(i), sheet.GetPropertyName(i));
        EXPECT_EQ(adopted.GetPropertyOffset(i), sheet.GetPropertyOffset(i));
        EXPECT_EQ(adopted.GetPropertyFlags(i), sheet.GetPropertyFlags(i));
    }
    EXPECT_EQ(adopted.GetComputeBufferValue(adopted.FindPropertyOffset(N("_Buf"), Sheet::kComputeBuffer)).m_ID, 42u);
    // Writing the adopted sheet out again has to give the same bytes, which also covers what the
    // getters above do not reach.
    EXPECT_EQ(Flatten(adopted), block);

    // A change moves the sheet into its own storage and leaves the block as it was.
    const std::vector<uint8_t> before = block;
    adopted.SetFloat(N("_F"), 9.0f);
    adopted.SetFloat(N("_G"), 1.0f);
    EXPECT_EQ(block, before);
    // _F still has its colour mark, but the fixture chose gamma space, so 9 is stored unconverted.
    EXPECT_EQ(adopted.GetFloatValue(adopted.FindPropertyOffset(N("_F"), Sheet::kFloat)), 9.0f);

    Sheet empty;
    std::vector<uint8_t> emptyBlock = Flatten(empty);
    EXPECT_EQ(emptyBlock.size(), 28u);
    // A block of 28 bytes without properties is valid. Adopting it replaces all that the sheet
    // held.
    EXPECT_TRUE(adopted.SerializeFromExternal(emptyBlock.data(), emptyBlock.size()));
    EXPECT_EQ(adopted.GetPropertyCount(), 0);
}

TEST_F(ShaderPropertySheetTest, FlatDataThatDoesNotAddUpIsRefused)
{
    Sheet sheet;
    sheet.SetFloat(N("_F"), 1.0f);
    sheet.SetTexture(N("_Tex"), nullptr);
    const std::vector<uint8_t> good = Flatten(sheet);
    const int count = sheet.GetPropertyCount(); // 5: a float, three companions, a texture
    ASSERT_EQ(count, 5);
    // Six boundaries of 4 bytes take the first 24 bytes. Five names follow, so the offsets start
    // at 24 + 20 = 44. Behind the offsets come five flags, padded to 8 bytes, which puts the
    // values at 24 + 40 + 8 = 72.
    const size_t offsetsAt = 24 + 4 * count;
    const size_t valuesAt = 24 + 8 * count + 8;
    // Counted from the start of the values, so valuesAt has to be added to reach the record inside
    // the block.
    const int32_t textureOffset = sheet.FindPropertyOffset(N("_Tex"), Sheet::kTexture);

    // Copies the bytes, so the position needs no alignment and the vector is never read as another
    // type.
    const auto put = [](std::vector<uint8_t>& block, size_t at, int32_t value)
    { std::memcpy(block.data() + at, &value, 4); };
    // Each case spoils one thing in a valid block. The boundaries are 0, 1, 4, 4, 5, 5, so writing
    // 0 at byte 8 gives 0, 1, 0 and makes them decrease. The texture is the fifth property, so its
    // offset stands 16 bytes behind the first one.
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"boundaries only", [](std::vector<uint8_t>& b) { b.resize(24); }},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"first boundary not 0", [&](std::vector<uint8_t>& b) { put(b, 0, 1); }},
        {"decreasing boundaries", [&](std::vector<uint8_t>& b) { put(b, 8, 0); }},
        {"huge count", [&](std::vector<uint8_t>& b) { put(b, 20, 0x7FFFFFFF); }},
        {"negative offset", [&](std::vector<uint8_t>& b) { put(b, offsetsAt, -4); }},
        {"offset past the values", [&](std::vector<uint8_t>& b) { put(b, offsetsAt, 4096); }},
        {"misaligned offset", [&](std::vector<uint8_t>& b) { put(b, offsetsAt, 2); }},
        {"texture record past the values", [&](std::vector<uint8_t>& b) { put(b, offsetsAt + 4 * 4, 60); }},
        {"companion past the values", [&](std::vector<uint8_t>& b) { put(b, valuesAt + textureOffset + 16, 1 << 20); }},
        {"negative companion", [&](std::vector<uint8_t>& b) { put(b, valuesAt + textureOffset + 20, -8); }},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block = good;
        c.spoil(block);
        Sheet target;
        // The target starts with a property of its own, to show that a refusal leaves an empty
        // sheet: neither the old content nor a half-read block.
        target.SetFloat(N("_Old"), 1.0f);
        CapturedLog log;
        // The emptied block is passed as null with size 0, since data() of an empty vector may or
        // may not be null.
        EXPECT_FALSE(target.SerializeFromExternal(block.empty() ? nullptr : block.data(), block.size())) << c.what;
        EXPECT_TRUE(log.Contains("Shader property sheet data refused")) << c.what;
        EXPECT_EQ(target.GetPropertyCount(), 0) << c.what;
        EXPECT_EQ(target.GetValueBufferSize(), 0u) << c.what;
    }

    // The block is adopted in place, so its words must be aligned.
    std::vector<uint8_t> shifted(good.size() + 1);
    // The bytes are the valid ones, moved by one position, so nothing but the address is wrong.
    std::memcpy(shifted.data() + 1, good.data(), good.size());
    CapturedLog log;
    Sheet target;
    EXPECT_FALSE(target.SerializeFromExternal(shifted.data() + 1, good.size()));
    EXPECT_TRUE(log.Contains("not 4-byte aligned"));
    std::vector<uint8_t> copy = good;
    // The same bytes at an aligned address are accepted, and by the very sheet that has just
    // refused them.
    EXPECT_TRUE(target.SerializeFromExternal(copy.data(), copy.size()));
}

TEST_F(ShaderPropertySheetTest, CopiesTakeEverythingAndTheirOwnLabel)
{
    Sheet sheet;
    sheet.SetFloat(N("_F"), 3.0f);
    sheet.SetTexture(N("_Tex"), nullptr);
    sheet.ComputeHash();
    Sheet copy(kMemMaterial, sheet);
    // Comparing the flat forms covers names, offsets, flags and values in one step.
    EXPECT_EQ(Flatten(copy), Flatten(sheet));
    // The copy is a new object with one reference of its own, whatever the count of its source.
    EXPECT_EQ(copy.GetRefCount(), 1);
    Sheet target;
    // Gives the target a property the source lacks. It has to be gone after the copy, as CopyFrom
    // replaces and does not merge.
    target.SetVector(N("_Other"), Vector4f());
    target.CopyFrom(sheet);
    EXPECT_EQ(Flatten(target), Flatten(sheet));
    target.Clear(false);
    // The size of a sheet without properties, also when its memory is given up.
    EXPECT_EQ(target.GetSerializeSize(), 28u);
}

TEST_F(ShaderPropertySheetTest, APassContextCopyKeepsItsStencilFlag)
{
    ShaderPassContext source;
    source.m_FirstWord = 7;
    source.keywords.Enable(20);
    source.properties.SetFloat(N("_Global"), 2.0f);
    // Set to the opposite of what a new context starts with, so a copied flag would show up as 0
    // in the target.
    source.m_SetStencilState = 0;
    ShaderPassContext target;
    EXPECT_EQ(target.m_SetStencilState, 1);
    target.CopyFrom(source);
    EXPECT_EQ(target.m_FirstWord, 7u);
    EXPECT_TRUE(target.keywords.IsEnabled(20));
    EXPECT_TRUE(target.properties.HasProperty(N("_Global")));
    EXPECT_EQ(target.m_SetStencilState, 1);

    // The default context is shared, so it is reset before its starting state is checked;
    // properties or keywords left by another test would otherwise show up here.
    ResetSharedPassContextForTests();
    ShaderPassContext& shared = GetDefaultPassContext();
    EXPECT_TRUE(shared.keywords.IsEmpty());
    EXPECT_EQ(shared.properties.GetPropertyCount(), 0);
    EXPECT_EQ(shared.m_SetStencilState, 1);
}

// ---- The name index answers as the scan does ----

namespace ShaderPropertySheetIndexTests
{
using Step = std::function<void(Sheet&)>;

// The lookup as written down: the first name of the kind's range that matches.
int ReferenceIndex(const Sheet& sheet, FastPropertyName name, Sheet::PropertyType type)
{
    // The range of one kind is walked from its start, so if a name occurs twice the earlier
    // property is the answer.
    for (int i = sheet.GetTypeBegin(type); i < sheet.GetTypeEnd(type); ++i)
        if (sheet.GetPropertyName(i) == name)
            return i;
    return -1;
}

void ExpectLookupsAsScanned(const Sheet& sheet, const std::vector<FastPropertyName>& probes, const std::string& what)
{
    for (FastPropertyName name : probes)
    {
        // Each name is tried under every kind, including those it was never added to, where the
        // expected answer is -1.
        for (int k = 0; k < Sheet::kPropertyTypeCount; ++k)
        {
            const Sheet::PropertyType type = static_cast<Sheet::PropertyType>(k);
            const int expected = ReferenceIndex(sheet, name, type);
            // The lookup and the sheet's own scan are both held against the reference. The ASSERT
            // ends this function at the first difference, so one broken index does not log
            // hundreds of lines.
            ASSERT_EQ(sheet.FindPropertyIndex(name, type), expected)
                << what << ", name " << name.index << ", kind " << k;
            ASSERT_EQ(sheet.ScanPropertyIndex(name, type), expected)
                << what << ", name " << name.index << ", kind " << k;
            ASSERT_EQ(sheet.FindPropertyOffset(name, type), expected >= 0 ? sheet.GetPropertyOffset(expected) : -1)
                << what << ", name " << name.index << ", kind " << k;
        }
    }
}

// One property of the given kind through its ordinary setter.
void Add(Sheet& sheet, FastPropertyName name, int kind)
{
    switch (kind)
    {
    case Sheet::kFloat:
        sheet.SetFloat(name, 1.0f);
        break;
    case Sheet::kVector:
        sheet.SetVector(name, Vector4f(1, 2, 3, 4));
        break;
    case Sheet::kMatrix:
        sheet.SetMatrix(name, Matrix4x4f::identity);
        break;
    case Sheet::kTexture:
        // Set without companions, so one call adds at most one property and the kinds stay as the
        // step planned them.
        sheet.SetTextureWithNoAuxiliaryProperties(name, TextureID(3), kTexDim2D);
        break;
    default:
        sheet.SetComputeBuffer(name, ComputeBufferID(5));
        break;
    }
}
} // namespace ShaderPropertySheetIndexTests

TEST_F(ShaderPropertySheetTest, TheNameIndexAnswersAsTheScanAfterEveryChange)
{
    using namespace ShaderPropertySheetIndexTests;
    std::vector<FastPropertyName> names;
    for (int i = 0; i < 48; ++i)
        names.push_back(N(("_Ix" + std::to_string(i)).c_str()));
    std::vector<FastPropertyName> probes = names;
    // These probes must also miss: a name never added, the placement of a texture that a single
    // case adds, and a name that was only default-constructed.
    probes.push_back(N("_IxNeverAdded"));
    probes.push_back(N("_IxTex_ST"));
    probes.push_back(FastPropertyName());

    // Kinds in a scrambled order, so that most additions land before later kinds and shift them.
    const auto fill = [&names](int count, int stride)
    {
        // The kind is (i x stride + i / 5) modulo 5. With stride 1 the names 0 to 4 get the kinds
        // 0 to 4, and name 5 gets kind 1, because i / 5 shifts every group of five by one more.
        // Another stride puts most of the same names under other kinds.
        return Step(
            [&names, count, stride](Sheet& sheet)
            {
                for (int i = 0; i < count; ++i)
                    Add(sheet, names[size_t(i)], (i * stride + i / 5) % Sheet::kPropertyTypeCount);
            });
    };
    // Makes a separate step of each addition, so that the lookups are checked after every single
    // one and not only at the end.
    const auto oneByOne = [&names](int first, int count, int kind)
    {
        std::vector<Step> steps;
        for (int i = first; i < first + count; ++i)
            steps.push_back([&names, i, kind](Sheet& sheet) { Add(sheet, names[size_t(i)], kind); });
        return steps;
    };
    const auto copyOf = [&](int count, int stride)
    {
        // The step runs after this lambda has returned, so count and stride are captured by value.
        return Step(
            [=](Sheet& sheet)
            {
                Sheet source;
                fill(count, stride)(source);
                sheet.CopyFrom(source);
            });
    };
    // The flat block must outlive the adopting sheet: one per case, kept here.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> blocks;
    const auto adopt = [&](int count, int stride)
    {
        // The block list is captured by reference, because it has to be the one that outlives the
        // sheet. The two parameters are captured by value, as they are gone when the step runs.
        return Step(
            [&, count, stride](Sheet& sheet)
            {
                Sheet source;
                fill(count, stride)(source);
                // Blocks are added and never replaced, so one adopted in an earlier step stays
                // valid until the next step has moved the sheet off it.
                blocks.push_back(std::make_unique<std::vector<uint8_t>>(Flatten(source)));
                ASSERT_TRUE(sheet.SerializeFromExternal(blocks.back()->data(), blocks.back()->size()));
            });
    };

    // The steps of a case run in order on one sheet, so each starts from what the earlier ones
    // left behind.
    struct IndexCase
    {
        const char* what;
        std::vector<Step> steps;
    };
    std::vector<IndexCase> cases;
    {
        // Every addition checked, each kind in turn from the last to the first, then mixed.
        IndexCase c{"one at a time into every kind", {}};
        // Kind 4 takes the names 16 to 19, and kind 0 at the end takes 0 to 3. Each kind lands in
        // front of the ones already there, so every addition after the first four shifts indices
        // that the name index has to follow.
        for (int k = Sheet::kPropertyTypeCount - 1; k >= 0; --k)
            for (Step& s : oneByOne(k * 4, 4, k))
                c.steps.push_back(s);
        // The remaining names rotate through the kinds: 20 gets kind 0, 21 gets 3, 22 gets 1.
        for (int i = 20; i < 48; ++i)
            c.steps.push_back([&names, i](Sheet& sheet) { Add(sheet, names[size_t(i)], (i * 3) % 5); });
        cases.push_back(c);
    }
    // Name 1 gets the kinds 1, 2, 3 and 4 in turn, so an index that looked at the name alone would
    // answer with the wrong kind.
    cases.push_back({"the same names in several kinds", {fill(30, 1), fill(30, 2), fill(30, 3), fill(30, 4)}});
    // The companion _IxTex_ST is among the probes, so this case shows that properties added inside
    // a setter reach the index as well.
    cases.push_back({"a texture brings its companions",
                     {fill(20, 1), [](Sheet& sheet) { sheet.SetTexture(N("_IxTex"), nullptr); }}});
    // When the memory is kept, old index entries may still lie in it. They must not answer for
    // names that the refill with five properties did not add.
    cases.push_back({"cleared keeping memory, then refilled small and large",
                     {fill(40, 2), [](Sheet& sheet) { sheet.Clear(true); }, fill(5, 1),
                      [](Sheet& sheet) { sheet.Clear(true); }, fill(40, 3)}});
    // With the memory given up, the index has to grow again from nothing.
    cases.push_back({"cleared freeing memory, then refilled",
                     {fill(40, 2), [](Sheet& sheet) { sheet.Clear(false); }, fill(25, 4)}});
    // A copy of 40 properties arrives on a sheet of 6, and later a copy of 5 on a larger sheet, so
    // the index has to grow in one case and forget names in the other.
    cases.push_back(
        {"copied over, larger and smaller", {fill(6, 1), copyOf(40, 2), fill(44, 3), copyOf(5, 4), fill(30, 1)}});
    // Each adoption brings a set of names that no setter added, and the next fill has to move the
    // sheet into its own storage. The empty block checks the same with nothing to look up.
    cases.push_back({"an adopted block, then changed",
                     {fill(10, 1), adopt(40, 3), fill(46, 2), adopt(6, 1), adopt(0, 1), fill(20, 4)}});
    cases.push_back({"a name added twice keeps its first property",
                     {fill(20, 1),
                      [&names](Sheet& sheet)
                      {
                          // AddNewProperty adds without looking for the name first. Under stride
                          // 1, name 0 is already a float and name 1 a vector, so both now occur
                          // twice within their kind and the earlier one has to be found.
                          sheet.AddNewProperty(names[0], Sheet::kFloat, 4, 0);
                          sheet.AddNewProperty(names[1], Sheet::kVector, 16, 0);
                      },
                      adopt(0, 1),
                      [&](Sheet& sheet)
                      {
                          Sheet source;
                          fill(20, 1)(source);
                          // Name 2 is already a matrix under stride 1. Here the double entry
                          // reaches the sheet inside an adopted block, so an index built from the
                          // block has to prefer the first one too.
                          source.AddNewProperty(names[2], Sheet::kMatrix, 64, 0);
                          blocks.push_back(std::make_unique<std::vector<uint8_t>>(Flatten(source)));
                          ASSERT_TRUE(sheet.SerializeFromExternal(blocks.back()->data(), blocks.back()->size()));
                      }}});

    for (const IndexCase& c : cases)
    {
        Sheet sheet;
        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            c.steps[s](sheet);
            ExpectLookupsAsScanned(sheet, probes, std::string(c.what) + ", step " + std::to_string(s));
            // A copy has to answer by itself as well, at every step, so its index is checked
            // against its own scan.
            Sheet copy(kMemShader, sheet);
            ExpectLookupsAsScanned(copy, probes, std::string(c.what) + ", copy at step " + std::to_string(s));
        }
    }
}
