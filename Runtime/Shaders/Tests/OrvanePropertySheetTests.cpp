/*
 * Tests the sheet of saved material properties: its stream form, its order when written, and its
 * exchange of values with the runtime sheet. Values flow both ways: AssignDefinedPropertiesTo
 * pushes saved values into a runtime sheet, and AddNewPrismelProps fills gaps in the saved one
 * from it. Colours change colour space on the way when the project is linear. The fixture resets
 * the shared property names and installs a colour space provider that the tests steer through a
 * file-level variable.
 */
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Shaders/OrvanePropertySheet.h"
#include "Runtime/Shaders/ParserTextureProperty.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanepropertysheettests
{
using Prismel::FastPropertyName;

// The provider is a plain function without state of its own, so the value it returns lives here
// and a test can switch it at run time.
int s_ColorSpace = kGammaColorSpace;
int TestColorSpace()
{
    return s_ColorSpace;
}

FastPropertyName N(const char* text)
{
    FastPropertyName name;
    name.index = Prismel::GetFastPropertyIndexByName(text);
    return name;
}

class OrvanePropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prismel::CommonPropertyNames::StaticCleanup();
        // Sets the common names up again for each test. The ordering test depends on "_MainTex"
        // getting a lower index than "_Color", and asserts it.
        Prismel::CommonPropertyNames::StaticInitialize();
        // Undoes the switch to linear that one of the tests makes.
        s_ColorSpace = kGammaColorSpace;
        SetValidatedColorSpaceProvider(&TestColorSpace);
    }
    void TearDown() override { ResetActiveColorSpaceForTests(); }
};

// The stream of a sheet with one float map, entries given as (name, value) in stream order.
dynamic_array<uint8_t> FloatsStream(const std::vector<std::pair<std::string, float>>& floats)
{
    dynamic_array<uint8_t> bytes;
    auto put = [&bytes](const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    const int32_t zero = 0;
    put(&zero, 4); // m_TexEnvs
    const int32_t count = static_cast<int32_t>(floats.size());
    // The layout is a texture count, a float count with its entries, and a colour count. The first
    // and last are zero, so those maps are empty.
    put(&count, 4);
    for (const auto& [name, value] : floats)
    {
        const int32_t length = static_cast<int32_t>(name.size());
        put(&length, 4);
        put(name.data(), name.size());
        // Pads the name so that the value starts on a 4-byte boundary. The first "_Glow" ends at 8
        // + 4 + 5 = 17, gets three zero bytes and has its value at 20.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        put(&value, 4);
    }
    put(&zero, 4); // m_Colors
    return bytes;
}

// Returns the offset of the first match, or npos if there is none, so offsets can be compared to
// tell the order of names in the stream.
size_t Find(const dynamic_array<uint8_t>& bytes, const std::string& text)
{
    const std::string all(bytes.begin(), bytes.end());
    return all.find(text);
}

TEST_F(OrvanePropertySheetTest, EveryEntryRoundTripsThroughBothReaders)
{
    OrvanePropertySheet sheet;
    OrvanePropertySheet::OrvaneTexEnv texEnv;
    texEnv.m_Scale = Vector2f(2.0f, 3.0f);
    texEnv.m_Offset = Vector2f(0.25f, -0.5f);
    texEnv.m_Texture.SetInstanceID(0);
    sheet.m_TexEnvs[N("_MainTex")] = texEnv;
    sheet.m_Floats[N("_Cutoff")] = 0.75f;
    sheet.m_Floats[N("_Stencil")] = 3.0f;
    sheet.m_Colors[N("_Color")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);

    dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(sheet);
    TypeTree tree;
    serialize_test::GenerateTree(sheet, tree);
    // The first reader takes the bytes in the layout of the current type; the second is guided by
    // the type tree generated above. Both must give the same sheet.
    for (int reader = 0; reader < 2; ++reader)
    {
        OrvanePropertySheet read;
        read.m_Floats[N("_Stale")] = 9.0f; // readers empty each map first
        const size_t end = reader == 0 ? serialize_test::ReadFromBytes<false>(bytes, read)
                                       : serialize_test::SafeReadFromBytes(tree, bytes, read);
        // Stopping exactly at the end shows that the reader skipped nothing and left nothing over,
        // padding included.
        EXPECT_EQ(end, bytes.size()) << reader;
        ASSERT_EQ(read.m_TexEnvs.size(), 1u) << reader;
        const auto& got = read.m_TexEnvs.at(N("_MainTex"));
        EXPECT_EQ(got.m_Scale.x, 2.0f);
        EXPECT_EQ(got.m_Scale.y, 3.0f);
        EXPECT_EQ(got.m_Offset.x, 0.25f);
        EXPECT_EQ(got.m_Offset.y, -0.5f);
        EXPECT_EQ(read.m_Floats.size(), 2u) << reader;
        EXPECT_EQ(read.m_Floats.at(N("_Cutoff")), 0.75f);
        EXPECT_EQ(read.m_Floats.at(N("_Stencil")), 3.0f);
        ASSERT_EQ(read.m_Colors.size(), 1u) << reader;
        EXPECT_EQ(read.m_Colors.at(N("_Color")).b, 0.3f);
    }
}

TEST_F(OrvanePropertySheetTest, TheTypeTreeNamesPairsAndPutsTheTextureFirst)
{
    OrvanePropertySheet sheet;
    TypeTree tree;
    serialize_test::GenerateTree(sheet, tree);
    const std::string text = serialize_test::Describe(tree);
    EXPECT_NE(text.find("m_TexEnvs map"), std::string::npos) << text;
    EXPECT_NE(text.find("first FastPropertyName"), std::string::npos) << text;
    EXPECT_NE(text.find("name string"), std::string::npos) << text;
    EXPECT_NE(text.find("second OrvaneTexEnv"), std::string::npos) << text;
    EXPECT_NE(text.find("second ColorRGBA"), std::string::npos) << text;
    // Offsets in the printed tree stand for field order, which is also the order of the fields in
    // the stream.
    const size_t texture = text.find("m_Texture PPtr<Texture>");
    const size_t scale = text.find("m_Scale Vector2f");
    const size_t offset = text.find("m_Offset Vector2f");
    ASSERT_NE(texture, std::string::npos) << text;
    EXPECT_LT(texture, scale);
    EXPECT_LT(scale, offset);
    // The two vectors carry the vector meta flag.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        const std::string name = node.Name();
        if (name == "m_Scale" || name == "m_Offset")
        {
            EXPECT_NE(node.GetNode().m_MetaFlag & 0x200000u, 0u) << name;
        }
    }
}

TEST_F(OrvanePropertySheetTest, TheWriterOrdersEachMapByNameText)
{
    // Interned first, so earlier in the map; written after "_Color" all the same.
    OrvanePropertySheet sheet;
    sheet.m_Floats[N("_MainTex")] = 1.0f;
    sheet.m_Floats[N("_Color")] = 2.0f;
    // The map sorts by index, the writer by text. Were the indices in text order as well, the test
    // could not tell the two apart.
    ASSERT_LT(N("_MainTex").index, N("_Color").index);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(sheet);
    const size_t color = Find(bytes, "_Color");
    const size_t mainTex = Find(bytes, "_MainTex");
    ASSERT_NE(color, std::string::npos);
    ASSERT_NE(mainTex, std::string::npos);
    // Indices depend on which name was interned first, text does not, so sorting by text keeps the
    // written bytes independent of that history.
    EXPECT_LT(color, mainTex);
    EXPECT_EQ(sheet.m_Floats.begin()->first, N("_MainTex")); // the map itself is untouched
}

TEST_F(OrvanePropertySheetTest, AStreamNamingAFloatTwiceKeepsTheFirstValue)
{
    const dynamic_array<uint8_t> bytes = FloatsStream({{"_Glow", 1.0f}, {"_Glow", 2.0f}, {"_Other", 3.0f}});
    OrvanePropertySheet read;
    // The repeated entry is not stored, but its bytes still have to be consumed; otherwise
    // "_Other" would be read from the wrong place.
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, read), bytes.size());
    ASSERT_EQ(read.m_Floats.size(), 2u);
    EXPECT_EQ(read.m_Floats.at(N("_Glow")), 1.0f);
    EXPECT_EQ(read.m_Floats.at(N("_Other")), 3.0f);
}

TEST_F(OrvanePropertySheetTest, SavedValuesReachOnlyPropertiesOfTheSameKind)
{
    ShaderPropertySheet target;
    target.SetVector(N("_Tint"), Vector4f(1, 1, 1, 1));
    target.SetFloat(N("_Cutoff"), 0.5f);
    OrvanePropertySheet saved;
    saved.m_Floats[N("_Tint")] = 0.25f;    // a vector in the shader: nothing assigned
    saved.m_Floats[N("_Cutoff")] = 0.125f; // a float: assigned
    saved.m_Floats[N("_Unknown")] = 7.0f;  // not declared: never added
    saved.AssignDefinedPropertiesTo(target);
    // Still the two declared properties: the unknown name was not added, nor was a float "_Tint"
    // beside the vector.
    EXPECT_EQ(target.GetPropertyCount(), 2);
    EXPECT_EQ(target.GetFloatValue(target.FindPropertyOffset(N("_Cutoff"), ShaderPropertySheet::kFloat)), 0.125f);
    const Vector4f tint = target.GetVectorValue(target.FindPropertyOffset(N("_Tint"), ShaderPropertySheet::kVector));
    EXPECT_EQ(tint.x, 1.0f);
    // The kind is part of the lookup, so a name held as a vector is not found as a float.
    EXPECT_EQ(target.FindPropertyIndex(N("_Tint"), ShaderPropertySheet::kFloat), -1);
}

TEST_F(OrvanePropertySheetTest, ShaderDefaultsAddTheTextureButNeverItsCompanions)
{
    ShaderPropertySheet defaults;
    Prismel::ParserTextureProperty info;
    defaults.AddTextureFromInfo(N("_MainTex"), &info);
    // The runtime sheet keeps scale and offset apart from the texture, in companion vectors. The
    // saved sheet folds them into the texture entry instead.
    defaults.SetTextureScaleAndOffset(N("_MainTex"), Vector2f(2.0f, 4.0f), Vector2f(0.5f, 0.25f));
    defaults.SetFloat(N("_Cutoff"), 0.5f);
    defaults.SetVector(N("_Color"), Vector4f(1, 0, 0, 1));

    OrvanePropertySheet saved;
    saved.m_Floats[N("_Cutoff")] = 0.9f; // present: kept as saved
    // Returns true because the texture and the colour were missing. The repeated call at the end
    // finds nothing to add and returns false, so a caller can tell whether the sheet changed.
    EXPECT_TRUE(saved.AddNewPrismelProps(defaults));
    ASSERT_EQ(saved.m_TexEnvs.size(), 1u);
    const auto& texEnv = saved.m_TexEnvs.at(N("_MainTex"));
    EXPECT_EQ(texEnv.m_Scale.y, 4.0f);
    EXPECT_EQ(texEnv.m_Offset.x, 0.5f);
    // The shader default supplies scale and offset but no texture object, so the saved reference
    // stays null.
    EXPECT_TRUE(texEnv.m_Texture.IsNull());
    EXPECT_EQ(saved.m_Floats.at(N("_Cutoff")), 0.9f);
    ASSERT_EQ(saved.m_Colors.size(), 1u); // "_Color" only, no "_MainTex_ST" and friends
    EXPECT_EQ(saved.m_Colors.begin()->first, N("_Color"));
    EXPECT_FALSE(saved.AddNewPrismelProps(defaults));
}

TEST_F(OrvanePropertySheetTest, ASavedColourStaysInGammaSpaceWhileTheSheetHoldsItLinear)
{
    s_ColorSpace = kLinearColorSpace;
    ShaderPropertySheet runtime;
    // The last argument marks the vector as a colour, and that mark turns the conversion on.
    runtime.SetVector(N("_Color"), Vector4f(1, 1, 1, 1), true); // declared as a colour
    OrvanePropertySheet saved;
    saved.m_Colors[N("_Color")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    saved.AssignDefinedPropertiesTo(runtime);
    const Vector4f held = runtime.GetVectorValue(runtime.FindPropertyOffset(N("_Color"), ShaderPropertySheet::kVector));
    // The sRGB curve gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.21404. The power is not exact in
    // floats, hence the tolerance.
    EXPECT_NEAR(held.x, 0.21404114f, 1e-5f);
    EXPECT_EQ(held.w, 0.5f); // alpha never converts
    // The conversion works on the value handed over; the saved entry keeps its 0.5.
    EXPECT_EQ(saved.m_Colors.at(N("_Color")).r, 0.5f);
    // And back: completing from the sheet reads the gamma value.
    OrvanePropertySheet fresh;
    fresh.AddNewPrismelProps(runtime);
    // Converting 0.21404 back gives 0.5 again. Without this inverse step, each pass through the
    // runtime sheet would darken the saved colour.
    EXPECT_NEAR(fresh.m_Colors.at(N("_Color")).r, 0.5f, 1e-5f);
}

TEST_F(OrvanePropertySheetTest, SerializedPropsFromAnotherSheetFillOnlyWhatIsMissing)
{
    OrvanePropertySheet mine;
    mine.m_Floats[N("_A")] = 1.0f;
    OrvanePropertySheet other;
    other.m_Floats[N("_A")] = 5.0f;
    other.m_Floats[N("_B")] = 6.0f;
    other.m_Colors[N("_C")] = ColorRGBAf(1, 2, 3, 4);
    other.m_TexEnvs[N("_D")] = OrvanePropertySheet::OrvaneTexEnv();
    // Here the source is another saved sheet, so no shader decides what is declared: an entry
    // missing from any of the three maps is copied, and one that exists keeps its value, 1 and not
    // 5.
    mine.AddNewSerializedProps(other);
    EXPECT_EQ(mine.m_Floats.at(N("_A")), 1.0f);
    EXPECT_EQ(mine.m_Floats.at(N("_B")), 6.0f);
    EXPECT_EQ(mine.m_Colors.size(), 1u);
    EXPECT_EQ(mine.m_TexEnvs.size(), 1u);
}
} // namespace orvanepropertysheettests
