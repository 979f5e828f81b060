// Animation bindings of renderers: registration with the animation module, the material slot
// and material property paths they accept or refuse, and reads and writes that go to the
// renderer's own properties and never to the shared material.
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/RecordingAnimation.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RendererBindingTesting
{
using Orvane::Material;

// A concrete renderer whose drawing does nothing, so the tests exercise only what Renderer itself
// supplies: material slots, custom properties and lightmap indices.
class PlainRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(PlainRenderer, Renderer, 17, "PlainRenderer")
public:
    PlainRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelAssigns&) override {}
};
ORVANE_IMPLEMENT_OBJECT(PlainRenderer, false)

void RegisterBindingTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Material();
    // The fixture later asks for this class by the name "PlainRenderer" when it builds its game
    // object, so it has to be registered while the object model starts.
    RegisterInitializeClassCallback(PlainRenderer::kClassID, &PlainRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

// The defaults are values that tests read back: 0.25 and 0.5 for the red and green of _Color, and
// 0.5 for _Glossiness. The names _Missing and _EmissionColor are left undeclared, so for them no
// material made from this shader can answer.
const char* const kColorShader = R"(Shader "Test/Colored" {
Properties {
    _Color ("Color", Color) = (0.25, 0.5, 0.75, 1)
    _Glossiness ("Smoothness", Float) = 0.5
}
SubShader {
    Pass {
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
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

class RendererBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder has to be in place before the object model starts, because the loop below
        // looks for registrations that were made during that start.
        SetIAnimation(&animation);
        ObjectModelTesting::StartObjectModel(&RegisterBindingTestClasses);
        ContentShadersForTests::InitializeRegistries();
        ResetSharedPassContextForTests();
        SetGfxDevice(&device);
        // Matching on both class and binding type keeps the slot binding and the property binding
        // apart. A pointer stays null when its registration never came.
        for (const RecordingAnimation::Registration& r : animation.registrations)
        {
            if (r.classID == Renderer::kClassID && r.customBindingType == kRendererMaterialSlotBinding)
                slots = r.binding;
            if (r.classID == Renderer::kClassID && r.customBindingType == kRendererMaterialPropertyBinding)
                properties = r.binding;
        }
        Orvane::GameObject& go = CreateGameObjectWithHideFlags("r", true, 0, "Transform", "PlainRenderer", nullptr);
        renderer = go.QueryComponent<PlainRenderer>();
    }
    void TearDown() override
    {
        // The object model stops while the device and the animation recorder are still installed.
        // Both are members of the fixture, so the global pointers to them are cleared before they
        // are destroyed.
        ObjectModelTesting::StopObjectModel();
        SetGfxDevice(nullptr);
        ResetSharedPassContextForTests();
        SetIAnimation(nullptr);
    }
    Material* ColoredMaterial()
    {
        std::string error;
        Shader* shader = ContentShadersForTests::LoadShaderText(kColorShader, &error);
        EXPECT_NE(shader, nullptr) << error;
        // A shader that fails to load is reported above and gives null here, so callers that
        // dereference the result assert on it first. Each call loads the text again and creates
        // another material.
        return shader != nullptr ? Material::CreateMaterial(*shader, 0) : nullptr;
    }
    // Generates and binds a curve of the property binding on the renderer.
    OrvaneEngine::Animation::BoundCurve BindProperty(const char* path)
    {
        // Two steps lead from a path to a usable curve: GenerateBinding turns the text into a
        // hashed attribute, and BindValue resolves that against the renderer. The target object is
        // filled in here by hand. The checks are EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        OrvaneEngine::Animation::GenericBinding binding;
        EXPECT_TRUE(properties->GenerateBinding(path, false, binding)) << path;
        OrvaneEngine::Animation::BoundCurve bound;
        bound.targetObject = renderer;
        EXPECT_EQ(kBindFloatValue, properties->BindValue(*renderer, binding, bound));
        return bound;
    }

    RecordingAnimation animation;
    RecordingGfxDevice device;
    IAnimationBinding* slots = nullptr;
    IAnimationBinding* properties = nullptr;
    PlainRenderer* renderer = nullptr;
};

// The other tests use these pointers without checking them, so this test holds the precondition
// they rest on.
TEST_F(RendererBindingTest, BothBindingsRegisterForTheRendererClass)
{
    ASSERT_NE(nullptr, slots);
    ASSERT_NE(nullptr, properties);
    EXPECT_NE(slots, properties);
}

TEST_F(RendererBindingTest, MaterialPropertyPathsBindComponentColourAndFloatBits)
{
    struct Case
    {
        const char* path;
        bool pptr;
        bool accepted;
        const char* name;
        uint32_t bits; // bits 28-31
    };
    // The top four bits say how the value is read. Bits 28 and 29 hold the component index, bit 30
    // marks the colour letters and bit 31 marks a plain float. For "_Color.a" that is 3 << 28 plus
    // bit 30, or 0x70000000, while "_MainTex_ST.w" has the same index without the colour bit,
    // 0x30000000. Refused are two letters, an unknown letter, an extra dot, an empty component, a
    // capital M and a reference curve.
    const Case cases[] = {
        {"material._Color.a", false, true, "_Color", (3u << 28) | (1u << 30)},
        {"material._MainTex_ST.w", false, true, "_MainTex_ST", 3u << 28},
        {"material._Color.g", false, true, "_Color", (1u << 28) | (1u << 30)},
        {"material._Offset.x", false, true, "_Offset", 0u},
        {"material._Glossiness", false, true, "_Glossiness", 1u << 31},
        {"material._Color.rg", false, false, nullptr, 0},
        {"material._Color.q", false, false, nullptr, 0},
        {"material.a.b.c", false, false, nullptr, 0},
        {"material._Color.", false, false, nullptr, 0},
        {"Material._Color.r", false, false, nullptr, 0},
        {"material._Color.r", true, false, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        OrvaneEngine::Animation::GenericBinding binding;
        ASSERT_EQ(c.accepted, properties->GenerateBinding(c.path, c.pptr, binding)) << c.path;
        if (!c.accepted)
            continue;
        // The low 28 bits carry the name's hash and are compared apart from the kind bits, so a
        // failure shows which half is wrong.
        EXPECT_EQ(Prismel::GenerateFastPropertyName28BitHash(c.name), binding.attribute & 0x0FFFFFFFu) << c.path;
        EXPECT_EQ(c.bits, binding.attribute & 0xF0000000u) << c.path;
        // Binding turns the hash into the name's index and keeps the kind.
        OrvaneEngine::Animation::BoundCurve bound;
        properties->BindValue(*renderer, binding, bound);
        EXPECT_EQ(static_cast<uint32_t>(Prismel::GetFastPropertyIndexByName(c.name)), bound.attribute & 0x0FFFFFFFu);
        EXPECT_EQ(c.bits, bound.attribute & 0xF0000000u);
    }
}

TEST_F(RendererBindingTest, MaterialSlotPathsBindOnlyReferenceCurves)
{
    struct Case
    {
        const char* path;
        bool pptr;
        bool accepted;
        uint32_t slot;
    };
    // The attribute is simply the number between the brackets. The refusals cover a float curve on
    // a valid path, a missing closing bracket, a negative index and a misspelt array name.
    const Case cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},   {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[2]", false, false, 0}, {"m_Materials.Array.data[2", true, false, 0},
        {"m_Materials.Array.data[-1]", true, false, 0}, {"m_Material.Array.data[2]", true, false, 0},
    };
    for (const Case& c : cases)
    {
        OrvaneEngine::Animation::GenericBinding binding;
        ASSERT_EQ(c.accepted, slots->GenerateBinding(c.path, c.pptr, binding)) << c.path;
        if (c.accepted)
        {
            EXPECT_EQ(c.slot, binding.attribute) << c.path;
        }
    }
}

TEST_F(RendererBindingTest, ASlotPastTheMaterialCountIsNeitherWrittenNorRead)
{
    Material* a = ColoredMaterial();
    Material* b = ColoredMaterial();
    ASSERT_NE(nullptr, b);
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(a, 0);
    // With two slots, slot 1 is the last valid one and slot 2 is the first past the end.
    for (uint32_t slot : {1u, 2u})
    {
        OrvaneEngine::Animation::GenericBinding binding;
        // The attribute is set directly to the slot number, which is the form GenerateBinding
        // produces for a slot path.
        binding.attribute = slot;
        OrvaneEngine::Animation::BoundCurve bound;
        bound.targetObject = renderer;
        // Binding succeeds even for slot 2. The range only matters when the value is written or
        // read: slot 1 gives back the ID of b, and slot 2 ignores the write and reads 0.
        EXPECT_EQ(kBindMaterialReference, slots->BindValue(*renderer, binding, bound));
        slots->SetPPtrValue(bound, b->GetInstanceID());
        if (slot == 1)
            EXPECT_EQ(b->GetInstanceID(), slots->GetPPtrValue(bound));
        else
            EXPECT_EQ(0, slots->GetPPtrValue(bound));
    }
    EXPECT_EQ(2, renderer->GetMaterialCount()) << "animation never grows the slots";
    EXPECT_EQ(a, static_cast<Material*>(renderer->GetMaterial(0)));
}

TEST_F(RendererBindingTest, ColourComponentsReadTheFirstMaterialThenTheRenderersOwnProperties)
{
    Material* colored = ColoredMaterial();
    ASSERT_NE(nullptr, colored);
    // Slot 0 is empty: the first slot whose material has the property answers.
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(colored, 1);
    const OrvaneEngine::Animation::BoundCurve red = BindProperty("material._Color.r");
    const OrvaneEngine::Animation::BoundCurve green = BindProperty("material._Color.g");
    // Both values are the shader's defaults, reached through the material in slot 1. Reading alone
    // must not give the renderer a property sheet of its own, which the null check below confirms.
    EXPECT_FLOAT_EQ(0.25f, properties->GetFloatValue(red));
    EXPECT_FLOAT_EQ(0.5f, properties->GetFloatValue(green));
    EXPECT_EQ(nullptr, renderer->GetCustomProperties());

    // The first write creates the renderer's own sheet. Only green is set there and the material's
    // vector is not copied in, so red drops from 0.25 to 0 afterwards.
    properties->SetFloatValue(green, 0.9f);
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    EXPECT_FLOAT_EQ(0.9f, properties->GetFloatValue(green));
    // Once the renderer holds the vector, its other components read as it holds them.
    EXPECT_FLOAT_EQ(0.0f, properties->GetFloatValue(red));
    EXPECT_FLOAT_EQ(0.5f, colored->GetColor(Prismel::FastPropertyName("_Color")).g) << "shared material untouched";
}

TEST_F(RendererBindingTest, FloatPropertiesWriteAndReadBackAndMissingOnesReadZero)
{
    renderer->SetMaterial(ColoredMaterial(), 0);
    const OrvaneEngine::Animation::BoundCurve gloss = BindProperty("material._Glossiness");
    EXPECT_FLOAT_EQ(0.5f, properties->GetFloatValue(gloss));
    properties->SetFloatValue(gloss, 0.125f);
    EXPECT_FLOAT_EQ(0.125f, properties->GetFloatValue(gloss));
    // Both the float form and the vector form of an unknown name still bind, as BindProperty
    // expects. Only the read falls back to 0.
    EXPECT_FLOAT_EQ(0.0f, properties->GetFloatValue(BindProperty("material._Missing")));
    EXPECT_FLOAT_EQ(0.0f, properties->GetFloatValue(BindProperty("material._Missing.z")));
}

// Records the emission updates the binding sends.
class RecordingEnlighten : public IEnlighten
{
public:
    void FastUpdateEmissive(const Renderer& r, const ColorRGBAf& color) override
    {
        // The colour is stored by value, so later writes to the renderer's sheet do not alter what
        // was recorded.
        sent.push_back(color);
        target = &r;
    }
    void ScheduleMaterialUpdate(const Renderer&) override {}
    void ScheduleTerrainMaterialUpdate(const Terrain&, const Rectf&) override {}
    void ScheduleEnvironmentUpdate() override {}
    bool GetSynchronousMode() const override { return false; }
    void SetSynchronousMode(bool) override {}
    std::vector<ColorRGBAf> sent;
    const Renderer* target = nullptr;
};

TEST_F(RendererBindingTest, OnlyTheBlueEmissionComponentOfARealtimeLightmappedRendererTellsTheGIRuntime)
{
    struct Case
    {
        const char* name;
        int realtimeIndex;
        bool runtime;
        bool sends;
    };
    // An update needs both a usable realtime index and an installed runtime. Index 3 qualifies,
    // while 0xFFFE and 0xFFFF both count as having no lightmap to update.
    const Case cases[] = {
        {"realtime lightmap 3", 3, true, true},
        {"realtime index 0xFFFE", 0xFFFE, true, false},
        {"no realtime lightmap", 0xFFFF, true, false},
        {"no GI runtime", 3, false, false},
    };
    for (const Case& c : cases)
    {
        // A new recorder for each case starts the count at zero.
        RecordingEnlighten runtime;
        SetIEnlighten(c.runtime ? &runtime : nullptr);
        renderer->SetLightmapIndexInt(c.realtimeIndex, kDynamicLightmap);
        // r, g and a never send; b sends the whole colour as it stands in the renderer's sheet.
        properties->SetFloatValue(BindProperty("material._EmissionColor.r"), 0.25f);
        // Red, green and alpha are written before blue because the update carries the whole vector
        // at the moment blue is written: (0.25, 0.5, 2, 1).
        properties->SetFloatValue(BindProperty("material._EmissionColor.g"), 0.5f);
        properties->SetFloatValue(BindProperty("material._EmissionColor.a"), 1.0f);
        EXPECT_TRUE(runtime.sent.empty()) << c.name;
        const OrvaneEngine::Animation::BoundCurve blue = BindProperty("material._EmissionColor.b");
        properties->SetFloatValue(blue, 2.0f);
        // Other properties' blue components are not the emission.
        properties->SetFloatValue(BindProperty("material._Color.b"), 0.75f);
        // The recorder is a local, so the global pointer is cleared before the ASSERT below can
        // leave the test early.
        SetIEnlighten(nullptr);
        EXPECT_FLOAT_EQ(2.0f, properties->GetFloatValue(blue)) << c.name << ": the value stays in the renderer";
        ASSERT_EQ(runtime.sent.size(), c.sends ? 1u : 0u) << c.name;
        if (c.sends)
        {
            EXPECT_EQ(runtime.target, renderer) << c.name;
            EXPECT_EQ(runtime.sent[0], ColorRGBAf(0.25f, 0.5f, 2.0f, 1.0f)) << c.name;
        }
    }
}
// The binding knows the emission by its name's index, which a clean-up and start-up of the
// shader property names in the same process gives out afresh: after that the emission still
// reaches the GI runtime.
TEST_F(RendererBindingTest, TheEmissionStillReachesTheGIRuntimeAfterThePropertyNamesStartAgain)
{
    renderer->SetLightmapIndexInt(3, kDynamicLightmap);
    // The first pass runs with the original name table and ends by restarting it; the second
    // repeats the same write with the new numbering.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        RecordingEnlighten runtime;
        SetIEnlighten(&runtime);
        // The curve is bound anew on each pass, since a bound attribute holds the name's index and
        // the restart makes old indices stale.
        properties->SetFloatValue(BindProperty("material._EmissionColor.b"), 2.0f);
        SetIEnlighten(nullptr);
        ASSERT_EQ(runtime.sent.size(), 1u);
        EXPECT_EQ(runtime.sent[0].b, 2.0f);

        // The new table numbers other names first, so the emission's index is not the old one.
        const int before = Prismel::GetFastPropertyIndexByName("_EmissionColor");
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        // This adds one name more than the old index. If the emission was at 5, the names _Before0
        // to _Before5 take six places ahead of it, and the assertion below confirms that it moved
        // up.
        for (int i = 0; i <= before; ++i)
            Prismel::GetFastPropertyIndexByName(("_Before" + std::to_string(i)).c_str());
        ASSERT_GT(Prismel::GetFastPropertyIndexByName("_EmissionColor"), before);
    }
}

} // namespace RendererBindingTesting
