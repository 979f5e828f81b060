/*
 * Follows a material from its creation out of a shader through property access, keywords, tags,
 * instancing, saving and loading to the applying of a pass. Two stores matter throughout: the
 * saved property sheet, which goes into the stream, and the runtime sheet inside the shared
 * material data, which the getters are checked against. Building the properties joins them, taking
 * defaults from the shader. The fixture starts an object model, installs a recording device and
 * parses a small shader from text before it creates the material, in that order.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace materialtests
{
using Orvane::Material;
using Prismel::FastPropertyName;

// A shader that declares a float, a colour and a texture, queue 2000, "RenderType" "Opaque", and
// one pass drawing flat white.
const char* const kShaderText = R"(Shader "Test/Declared" {
Properties {
    _Cutoff ("Cutoff", Float) = 0.5
    _Color ("Color", Color) = (1, 0.5, 0.25, 1)
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
    Pass {
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp float _Cutoff;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex * _Cutoff; }
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main() { fragColor = vec4(1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
}
})";

// Handed to StartObjectModel as a callback, to add the material class to those the common object
// fixture registers.
void RegisterMaterialTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Material();
}

// Gives the key under which the property sheets store a name. Equal text yields an equal index, so
// tests call it again for each access and keep no key.
FastPropertyName N(const char* text)
{
    FastPropertyName name;
    name.index = Prismel::GetFastPropertyIndexByName(text);
    return name;
}

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shader and the material come last, once the classes, the registries and the device
        // are in place.
        ObjectModelTesting::StartObjectModel(&RegisterMaterialTestClasses);
        ContentShadersForTests::InitializeRegistries();
        ResetSharedPassContextForTests();
        SetGfxDevice(&device);
        std::string error;
        shader = ContentShadersForTests::LoadShaderText(kShaderText, &error);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with a null shader or material. TearDown still runs.
        ASSERT_NE(shader, nullptr) << error;
        ASSERT_TRUE(shader->IsSupported());
        material = Material::CreateMaterial(*shader, 0);
        ASSERT_NE(material, nullptr);
    }
    void TearDown() override
    {
        // The object model stops while the device is still installed. The device is a member of
        // the fixture, so the global pointer to it has to be cleared before the fixture is
        // destroyed.
        ObjectModelTesting::StopObjectModel();
        SetGfxDevice(nullptr);
        ResetSharedPassContextForTests();
    }

    // The material as loaded from a file that saved nothing: not built, empty saved maps.
    void Unbuild()
    {
        material->ClearProperties();
        material->GetWritableSavedProperties() = OrvanePropertySheet();
        // Confirms that replacing the saved maps did not itself start a build.
        ASSERT_FALSE(material->ArePropertiesBuilt());
    }
    // Fetches the data anew on each call. A setter can move the material to a new copy, so a
    // reference kept across one may point at the old data.
    const SharedMaterialData& Data() { return material->GetSharedMaterialData(); }

    RecordingGfxDevice device;
    Material* material = nullptr;
    Shader* shader = nullptr;
};

TEST_F(MaterialTest, AMaterialFromAShaderIsNamedAfterItAndSavesEveryDeclaredProperty)
{
    EXPECT_STREQ(material->GetName(), "Test/Declared");
    const OrvanePropertySheet& saved = material->GetSavedProperties();
    // 0.5 has an exact binary form, so plain equality holds here and for the green channel below.
    EXPECT_EQ(saved.m_Floats.at(N("_Cutoff")), 0.5f);
    EXPECT_EQ(saved.m_Colors.at(N("_Color")).g, 0.5f);
    EXPECT_EQ(saved.m_TexEnvs.count(N("_MainTex")), 1u);
    EXPECT_EQ(material->GetFloat(N("_Cutoff")), 0.5f);
    EXPECT_TRUE(material->HasProperty(N("_MainTex")));
}

TEST_F(MaterialTest, BeforeTheBuildASetterChangesTheRuntimeValueOnlyThenBoth)
{
    Unbuild();
    material->SetFloat(N("_Cutoff"), 0.9f);
    EXPECT_EQ(material->GetFloat(N("_Cutoff")), 0.9f);
    // The build added the name with the shader's default; the setter did not touch it.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(N("_Cutoff")), 0.5f);
    // The build has now put "_Cutoff" in the saved map, so this call writes 0.7 to both sheets,
    // where the first call left the saved default at 0.5.
    material->SetFloat(N("_Cutoff"), 0.7f);
    EXPECT_EQ(material->GetFloat(N("_Cutoff")), 0.7f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(N("_Cutoff")), 0.7f);
}

TEST_F(MaterialTest, AnUndeclaredFloatLivesInTheRuntimeSheetUntilTheRebuild)
{
    // The material is already built, but the saved map has no entry for this name, so the setter
    // changes the runtime sheet alone and the value would not be written to a stream.
    material->SetFloat(N("_Extra"), 3.0f);
    EXPECT_EQ(material->GetFloat(N("_Extra")), 3.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(N("_Extra")), 0u);
    material->ClearProperties();
    // The rebuild draws on the shader and the saved sheet. Neither knows "_Extra", so the 3.0 is
    // gone.
    material->BuildProperties();
    EXPECT_EQ(material->GetFloat(N("_Extra")), 0.0f);
    // A float that reads as 0 may be missing or really be 0; HasProperty tells the two apart.
    EXPECT_FALSE(material->HasProperty(N("_Extra")));
}

TEST_F(MaterialTest, UndeclaredNamesReadAsNeutralValues)
{
    const ColorRGBAf color = material->GetColor(N("_Nothing"));
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.a, 0.0f);
    EXPECT_TRUE(material->GetMatrix(N("_Nothing")).IsIdentity());
    EXPECT_EQ(material->GetTexture(N("_Nothing")), nullptr);
    // Scale sits in x and y, offset in z and w. (1, 1, 0, 0) leaves texture coordinates as they
    // are.
    const Vector4f st = material->GetTextureScaleAndOffset(N("_Nothing"));
    EXPECT_EQ(st.x, 1.0f);
    EXPECT_EQ(st.y, 1.0f);
    EXPECT_EQ(st.z, 0.0f);
    EXPECT_EQ(st.w, 0.0f);
}

TEST_F(MaterialTest, SettingTheShaderReplacesACustomQueueByTheShaders)
{
    material->SetCustomRenderQueue(3000);
    EXPECT_EQ(material->GetActualRenderQueue(), 3000);
    // It is the same shader as before, and the custom queue is still dropped: 3000 gives way to
    // the 2000 of the shader's "Geometry" tag.
    material->SetShader(shader);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
}

TEST_F(MaterialTest, EnablingAKeywordTwiceMarksTheHashesStaleOnce)
{
    material->EnableKeyword("GLOW_ON");
    EXPECT_NE(Data().flags & SharedMaterialData::kHashesStale, 0);
    EXPECT_EQ(material->GetShaderKeywordsText(), "GLOW_ON");
    // Clears the stale flag, so that the second enable can be seen to leave it clear. A keyword
    // that is already on must not cause the hashes to be computed again.
    material->UpdateHashes();
    material->EnableKeyword("GLOW_ON");
    EXPECT_EQ(Data().flags & SharedMaterialData::kHashesStale, 0);
    EXPECT_TRUE(material->IsKeywordEnabled("GLOW_ON"));
    material->DisableKeyword("GLOW_ON");
    EXPECT_EQ(material->GetShaderKeywordsText(), "");
    EXPECT_FALSE(material->IsKeywordEnabled("GLOW_ON"));
}

TEST_F(MaterialTest, AnEmptyOverrideValueRemovesTheOverride)
{
    const int renderType = shadertag::GetShaderTagID("RenderType");
    material->SetOverrideTag("RenderType", "Transparent");
    EXPECT_EQ(material->GetOverrideTag(renderType), shadertag::GetShaderTagID("Transparent"));
    EXPECT_EQ(material->GetTag("RenderType", false, "none"), "Transparent");
    material->SetOverrideTag("RenderType", "");
    // -1 stands for no override. The lookup below then falls through to the shader's own "Opaque".
    EXPECT_EQ(material->GetOverrideTag(renderType), -1);
    EXPECT_EQ(material->GetTag(renderType, false), shadertag::GetShaderTagID("Opaque"));
    // The text form of GetTag returns the given default when neither the material nor the shader
    // has the tag; the form above works on ids.
    EXPECT_EQ(material->GetTag("NoSuchTag", false, "none"), "none");
}

TEST_F(MaterialTest, ARendererGetsOneInstanceNamedAfterTheSource)
{
    material->SetName("Wood");
    material->SetFloat(N("_Cutoff"), 0.25f);
    Material* renderer = Material::CreateWithoutShader(0); // any object stands for the renderer
    Material* instance = Material::GetInstantiatedMaterial(material, *renderer, true);
    ASSERT_NE(instance, material);
    EXPECT_STREQ(instance->GetName(), "Wood (Instance)");
    // The instance records the renderer as its owner, which is how a later request can tell that
    // it already belongs there.
    EXPECT_EQ(instance->GetOwner(), renderer->GetInstanceID());
    EXPECT_EQ(instance->GetFloat(N("_Cutoff")), 0.25f);
    // Asking again with the instance returns the same object. Without this, each access would make
    // another copy and lengthen the name by one more " (Instance)".
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, *renderer, true), instance);
    // The instance's values are its own.
    instance->SetFloat(N("_Cutoff"), 0.75f);
    EXPECT_EQ(material->GetFloat(N("_Cutoff")), 0.25f);
}

TEST_F(MaterialTest, AChangeAfterARenderNodeAcquiredTheDataGoesToANewCopy)
{
    // The count goes from 1 to 2: one reference for the material and one for the caller, which
    // stands in for a render node.
    SharedMaterialData* acquired = material->AcquireSharedMaterialData();
    EXPECT_EQ(acquired->GetRefCount(), 2);
    material->SetFloat(N("_Cutoff"), 0.1f);
    const ShaderPropertySheet& held = acquired->properties;
    EXPECT_EQ(held.GetFloatValue(held.FindPropertyOffset(N("_Cutoff"), ShaderPropertySheet::kFloat)), 0.5f);
    // The setter found the data shared, so it moved the material to a copy and gave up its hold on
    // the old one. Both objects now have a count of 1, and the holder still sees 0.5.
    EXPECT_NE(&Data(), acquired);
    EXPECT_EQ(Data().GetRefCount(), 1);
    EXPECT_EQ(acquired->GetRefCount(), 1);
    EXPECT_EQ(material->GetFloat(N("_Cutoff")), 0.1f);
    // Gives back the reference taken above. It is the last one on the old data, which would
    // otherwise leak.
    acquired->Release(kMemMaterial);
}

TEST_F(MaterialTest, AStoredTagOverrideWinsOverTheShaderAfterARoundTrip)
{
    material->SetOverrideTag("RenderType", "Transparent");
    material->SetFloat(N("_Cutoff"), 0.3f);
    material->EnableKeyword("GLOW_ON");
    dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(*material);

    // Starts without a shader, so the link checked below can only come from the stream.
    Material* read = Material::CreateWithoutShader(0);
    serialize_test::ReadFromBytes<false>(bytes, *read);
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read->GetTag(shadertag::GetShaderTagID("RenderType"), false), shadertag::GetShaderTagID("Transparent"));
    EXPECT_EQ(static_cast<Shader*>(read->GetShaderPPtr()), shader);
    EXPECT_EQ(read->GetFloat(N("_Cutoff")), 0.3f);
    EXPECT_TRUE(read->IsKeywordEnabled("GLOW_ON"));
    // Equal after the round trip, and different once a single float moves from 0.3 to 0.4, so the
    // checksum does cover property values.
    EXPECT_EQ(read->ComputeCRC(), material->ComputeCRC());
    read->SetFloat(N("_Cutoff"), 0.4f);
    EXPECT_NE(read->ComputeCRC(), material->ComputeCRC());
}

namespace MaterialOverrideTagTests
{
namespace
{
// Eight-letter names, so the stream needs no padding between them.
std::string TagName(const char* prefix, int i)
{
    char text[16];
    // Three letters and five digits make eight characters: 7 gives "Zzq00007". This holds for
    // values from 0 to 99999; a longer number would break the layout that the stream helpers rely
    // on.
    std::snprintf(text, sizeof(text), "%s%05d", prefix, i);
    return text;
}

void AppendWord(dynamic_array<uint8_t>& bytes, uint32_t word)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
    bytes.insert(bytes.end(), p, p + 4);
}

// Writes a length word and then the characters, with no padding. It fits the stream only for
// lengths that are a multiple of four, as tag names are here.
void AppendString(dynamic_array<uint8_t>& bytes, const std::string& text)
{
    AppendWord(bytes, static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// The stream of the material with its one override tag ("Zzq00000" = "Zzv00000") replaced
// by `count` tags "Zzq<i>" = "Zzv<i>".
dynamic_array<uint8_t> WithOverrideTags(const dynamic_array<uint8_t>& one, int count)
{
    const std::string first = TagName("Zzq", 0);
    // The tag must be present in the stream, and its unusual prefix keeps the search from stopping
    // at other text.
    const uint8_t* at = std::search(one.begin(), one.end(), first.begin(), first.end());
    const size_t key = static_cast<size_t>(at - one.begin());
    dynamic_array<uint8_t> bytes;
    // In front of the key's characters lie its 4-byte length and, before that, the 4-byte entry
    // count, hence the 8.
    bytes.insert(bytes.end(), one.begin(), one.begin() + (key - 8)); // up to the entry count
    AppendWord(bytes, static_cast<uint32_t>(count));
    // Each entry takes 4 + 8 + 4 + 8 = 24 bytes, so 1000 tags make the stream 999 * 24 = 23976
    // bytes longer than the one with a single tag.
    for (int i = 0; i < count; ++i)
    {
        AppendString(bytes, TagName("Zzq", i));
        AppendString(bytes, TagName("Zzv", i));
    }
    bytes.insert(bytes.end(), one.begin() + (key + 8 + 4 + 8), one.end()); // after "Zzv00000"
    return bytes;
}
} // namespace
} // namespace MaterialOverrideTagTests

// Tags come from downloaded materials: a material keeps a bounded number, and the names it does
// not keep are never registered, so neither the material nor the process-wide registry grows
// with what a file lists.
TEST_F(MaterialTest, AMaterialKeepsABoundedNumberOfOverrideTagsAndRegistersNoOthers)
{
    using namespace MaterialOverrideTagTests;
    // One real tag is written first, so the forged stream keeps the true layout around the map.
    material->SetOverrideTag(TagName("Zzq", 0), TagName("Zzv", 0));
    const dynamic_array<uint8_t> one = serialize_test::WriteToBytes(*material);
    const dynamic_array<uint8_t> many = WithOverrideTags(one, 1000);
    // Removes the override from the material, but its two names stay registered. The count below
    // is taken after that.
    material->SetOverrideTag(TagName("Zzq", 0), "");

    const int registeredBefore = shadertag::GetShaderTagCount();
    Material* read = Material::CreateWithoutShader(0);
    {
        CapturedLog log;
        serialize_test::ReadFromBytes<false>(many, *read);
        // One message covers the whole list, not one for each of the 936 tags dropped.
        EXPECT_EQ(log.Count("override tags; only the first 64 are kept"), 1u);
    }
    const int kept = static_cast<int>(Material::kMaxOverrideTags);
    // 64 tags bring 128 names, of which two were registered already, so at most 126 are new.
    EXPECT_LE(shadertag::GetShaderTagCount() - registeredBefore, 2 * kept - 2); // the first pair was known
    for (int i : {0, kept - 1})
        EXPECT_EQ(read->GetOverrideTag(shadertag::FindShaderTagID(TagName("Zzq", i).c_str())),
                  shadertag::FindShaderTagID(TagName("Zzv", i).c_str()))
            << i;
    // FindShaderTagID looks a name up without registering it, so the check does not disturb what
    // it measures. Index 64 is the first one past the limit.
    for (int i : {kept, 999})
        EXPECT_EQ(shadertag::FindShaderTagID(TagName("Zzq", i).c_str()), -1) << i;

    // Writing turns each kept id back into its name.
    Material* copy = Material::CreateWithoutShader(0);
    serialize_test::ReadFromBytes<false>(serialize_test::WriteToBytes(*read), *copy);
    EXPECT_EQ(copy->GetTag(TagName("Zzq", kept - 1), false, "none"), TagName("Zzv", kept - 1));

    // A script setting one more is refused with an error; replacing a kept one still works.
    {
        CapturedLog log;
        read->SetOverrideTag(TagName("Zzq", 5000), "Opaque");
        EXPECT_TRUE(log.Contains("already has 64 override tags; tag 'Zzq05000' is not set."));
    }
    // The refusal comes before the name is registered, so a failed call leaves no trace in the
    // registry.
    EXPECT_EQ(shadertag::FindShaderTagID(TagName("Zzq", 5000).c_str()), -1);
    // The tag is already in the full map, so replacing its value adds no entry and the limit does
    // not apply.
    read->SetOverrideTag(TagName("Zzq", 3), "Opaque");
    EXPECT_EQ(read->GetTag(TagName("Zzq", 3), false, "none"), "Opaque");
    // Asking for an unknown tag registers nothing either.
    EXPECT_EQ(read->GetTag(TagName("Zzq", 6000), false, "none"), "none");
    EXPECT_EQ(shadertag::FindShaderTagID(TagName("Zzq", 6000).c_str()), -1);
}

TEST_F(MaterialTest, WritingAnUnbuiltMaterialSavesTheShaderDefaultsFirst)
{
    Unbuild();
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(*material);
    // Property names are stored as plain characters, so the raw bytes can be searched as text.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("_Cutoff"), std::string::npos);
    EXPECT_NE(text.find("_MainTex"), std::string::npos);
    // Writing changes the material as well: the defaults are now in its saved sheet, not just in
    // the stream.
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(N("_Color")), 1u);
}

TEST_F(MaterialTest, ApplyingAPassCountsOneSetPassAndRestoresTheContextsKeywords)
{
    material->EnableKeyword("GLOW_ON");
    ShaderPassContext& context = GetDefaultPassContext();
    // Taken by value. A reference would compare the context with itself and pass whatever
    // happened.
    const ShaderKeywordSet before = context.keywords;
    // Drops what was recorded during SetUp, so the count below belongs to this pass.
    device.ClearCalls();
    EXPECT_NE(material->SetPassSlow(0, context), nullptr);
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "AddSetPassStat"), 1);
    // The material's keyword takes part only while the pass is applied. If it stayed in the
    // context, "GLOW_ON" would leak into the next material drawn with it.
    EXPECT_EQ(context.keywords, before);
    EXPECT_EQ(material->SetPassSlow(5, context), nullptr); // no such pass: nothing applied
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "AddSetPassStat"), 1);
}

TEST_F(MaterialTest, TheUIShadersPassHandsTheChannelsItBinds)
{
    Shader* ui = ContentShadersForTests::LoadContentShader("UI-Default");
    ASSERT_NE(ui, nullptr);
    Material* uiMaterial = Material::CreateMaterial(*ui, 0);
    EXPECT_EQ(uiMaterial->GetPassCount(), 1);
    EXPECT_EQ(uiMaterial->GetActualRenderQueue(), 3000);
    // The returned table tells which mesh channel feeds each shader input; here the position comes
    // first and the colour second.
    const ChannelAssigns* channels = uiMaterial->SetPassSlow(0, GetDefaultPassContext());
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->channels[0], kShaderChannelVertex);
    EXPECT_EQ(channels->channels[1], kShaderChannelColor);
    EXPECT_FALSE(device.Shaders().empty());
}
} // namespace materialtests
