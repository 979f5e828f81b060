/*
 * Checks how nested masks become stencil settings on the materials that canvas renderers draw
 * with, and how the cache of stencil variants shares and drops them. Nest builds a chain of masks
 * around one image and runs a frame; Drawn and Pop then read the state of a renderer's first
 * material and first pop material. Each mask takes one stencil bit, the outermost the lowest: its
 * draw material sets the bit, its pop material removes it, and the graphics inside test the bits
 * of all masks above them. Tests that change a component run another Frame before they read its
 * materials.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Material.h"
#include "scripting-api/Shader.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Mask.h"
#include "scripting-api/UI/MaskUtilities.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/StencilMaterial.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/UIShaderProperties.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace UITesting
{
namespace
{
using OrvaneEngine::CanvasRenderer;
using OrvaneEngine::Material;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Mask;
using OrvaneEngine::UI::StencilMaterial;
namespace MaskUtilities = OrvaneEngine::UI::MaskUtilities;
namespace P = OrvaneEngine::UI::UIShaderProperties;

// A material's stencil state: reference, operation, compare, read mask, write mask, colour mask.
struct StencilState
{
    // StateOf and the expected values fill these by position, so the order must stay the same in
    // all of them.
    int ref, op, comp, read, write, colors;
    bool operator==(const StencilState&) const = default;
};
// Lets a failed comparison print named values.
std::ostream& operator<<(std::ostream& out, const StencilState& s)
{
    return out << "ref " << s.ref << " op " << s.op << " comp " << s.comp << " read " << s.read << " write " << s.write
               << " colors " << s.colors;
}
// A missing material gives -1 throughout, which equals none of the expected states, so the
// comparison fails without a null access.
StencilState StateOf(const Material* m)
{
    if (m == nullptr)
        return {-1, -1, -1, -1, -1, -1};
    return {m->GetInt(P::kStencil),         m->GetInt(P::kStencilOp),        m->GetInt(P::kStencilComp),
            m->GetInt(P::kStencilReadMask), m->GetInt(P::kStencilWriteMask), m->GetInt(P::kColorMask)};
}

// The first three are values for op, the last two for comp.
constexpr int kKeep = 0, kZero = 1, kReplace = 2, kEqual = 3, kAlways = 8;

class MaskTest : public UIHostTest
{
protected:
    // Masks M1..Mn nested under the canvas, an image G inside the innermost.
    void Nest(int masks)
    {
        // Each mask is indented two spaces deeper than the one before, which makes it a child.
        // Nest(2) gives Canvas > M1 > M2 > G.
        std::string description = "Canvas: Canvas\n";
        std::string indent = "  ";
        for (int i = 1; i <= masks; ++i)
        {
            description += indent + "M" + std::to_string(i) + ": CanvasRenderer Image Mask\n";
            indent += "  ";
        }
        description += indent + "G: CanvasRenderer Image\n";
        Build(description);
        // The materials are read only after a frame has assigned them.
        Frame();
    }
    const CanvasRenderer& Renderer(const std::string& name) { return Get<CanvasRenderer>(name); }
    StencilState Drawn(const std::string& name) { return StateOf(Renderer(name).GetMaterial(0)); }
    StencilState Pop(const std::string& name) { return StateOf(Renderer(name).GetPopMaterial(0)); }
    Transform* T(const std::string& name) { return &Object(name).GetComponentTransform(); }
};

TEST_F(MaskTest, OneMaskWritesItsBitAndTheGraphicInsideTestsIt)
{
    Nest(1);
    // The outermost mask has no outer bits to respect, so it writes 1 wherever it draws, with both
    // masks fully open.
    EXPECT_EQ(Drawn("M1"), (StencilState{1, kReplace, kAlways, 255, 255, 15}));
    // The pop zeroes the stencil over the same area and has colour mask 0, so it changes no pixel
    // colour.
    EXPECT_EQ(Pop("M1"), (StencilState{1, kZero, kAlways, 255, 255, 0}));
    EXPECT_TRUE(Renderer("M1").get_hasPopInstruction());
    EXPECT_EQ(Renderer("M1").get_popMaterialCount(), 1);
    // Write mask 0 means that G only tests: it draws where the lowest bit is 1.
    EXPECT_EQ(Drawn("G"), (StencilState{1, kKeep, kEqual, 1, 0, 15}));
    EXPECT_TRUE(Renderer("G").GetMaterial(0)->IsKeywordEnabled(P::kStencilWriteKeyword) == false);
    EXPECT_TRUE(Renderer("M1").GetMaterial(0)->IsKeywordEnabled(P::kStencilWriteKeyword));
    EXPECT_EQ(Renderer("M1").GetMaterial(0)->get_hideFlags(), 61);
}

TEST_F(MaskTest, NestedMasksTakeOneBitEach)
{
    Nest(2);
    EXPECT_EQ(Drawn("M1"), (StencilState{1, kReplace, kAlways, 255, 255, 15}));
    // M2 owns bit 2, so its reference is 2 | 1 = 3. Read mask 1 compares only M1's bit, which
    // keeps M2 inside M1, and where that passes 3 is written.
    EXPECT_EQ(Drawn("M2"), (StencilState{3, kReplace, kEqual, 1, 3, 15}));
    // Replacing with 1 under write mask 3 clears M2's bit and leaves M1's bit set, so later
    // graphics under M1 are still masked.
    EXPECT_EQ(Pop("M2"), (StencilState{1, kReplace, kEqual, 1, 3, 0}));
    // G needs both bits: the stencil value & 3 must equal 3.
    EXPECT_EQ(Drawn("G"), (StencilState{3, kKeep, kEqual, 3, 0, 15}));
}

TEST_F(MaskTest, ANinthNestedMaskIsRefusedWithAnError)
{
    // Created before Nest, because the error is logged while the masks are built and drawn.
    CapturedLog log;
    Nest(9);
    // The eighth mask owns the last bit of an 8-bit stencil: reference 128 | 127 = 255, tested
    // against the seven outer bits, 127. A ninth would need 256, so M9 keeps its base material.
    EXPECT_EQ(Drawn("M8"), (StencilState{255, kReplace, kEqual, 127, 255, 15}));
    EXPECT_EQ(Renderer("M9").GetMaterial(0), Get<Image>("M9").get_material()) << "the base material";
    EXPECT_EQ(log.Count("nested too deep"), 1u);
    // Graphics inside compute their own depth.
    EXPECT_EQ(Drawn("G"), (StencilState{511, kKeep, kEqual, 511, 0, 15}));
}

TEST_F(MaskTest, HiddenMaskGraphicWritesNoColour)
{
    Nest(1);
    Get<Mask>("M1").set_showMaskGraphic(false);
    Frame();
    // Only the colour mask drops to 0. The stencil is still written, so G stays clipped to a mask
    // that is no longer seen.
    EXPECT_EQ(Drawn("M1"), (StencilState{1, kReplace, kAlways, 255, 255, 0}));
    EXPECT_EQ(Pop("M1").colors, 0);
    EXPECT_EQ(Drawn("G").ref, 1) << "the masked graphic is unchanged";
}

TEST_F(MaskTest, AGraphicThatIsNotMaskableDrawsWithItsBaseMaterial)
{
    Nest(1);
    Get<Image>("G").set_maskable(false);
    Frame();
    // The comparison is by pointer: no variant is made, although G still sits under an active
    // mask.
    EXPECT_EQ(Renderer("G").GetMaterial(0), Get<Image>("G").get_material());
    Get<Image>("G").set_maskable(true);
    Frame();
    EXPECT_EQ(Drawn("G").ref, 1);
}

TEST_F(MaskTest, DisablingTheMaskUnmasksTheSubtree)
{
    Nest(1);
    OrvaneEngine::BehaviourRef(&Get<Mask>("M1")).set_enabled(false);
    Frame();
    // The pop instruction has to go together with the mask, as there is no longer a bit to remove.
    EXPECT_FALSE(Renderer("M1").get_hasPopInstruction());
    EXPECT_EQ(Renderer("M1").get_popMaterialCount(), 0);
    EXPECT_EQ(Renderer("G").GetMaterial(0), Get<Image>("G").get_material());
    EXPECT_EQ(StencilMaterial::EntryCountForTests(), 0) << "every variant went with its holder";
}

TEST_F(MaskTest, VariantsAreSharedAndGoWithTheirLastHolder)
{
    Build("Canvas: Canvas\n  M: CanvasRenderer Image Mask\n    A: CanvasRenderer Image\n    B: CanvasRenderer Image\n");
    Frame();
    Material* shared = Renderer("A").GetMaterial(0);
    EXPECT_EQ(Renderer("B").GetMaterial(0), shared);
    const int entries = StencilMaterial::EntryCountForTests();
    EXPECT_EQ(entries, 3) << "the mask's write and pop materials and the one for both graphics";

    // The entry count is read with no Frame in between, so disabling must give up the variant at
    // once.
    OrvaneEngine::BehaviourRef(&Get<Image>("A")).set_enabled(false);
    EXPECT_EQ(StencilMaterial::EntryCountForTests(), entries) << "B still holds it";
    OrvaneEngine::BehaviourRef(&Get<Image>("B")).set_enabled(false);
    EXPECT_EQ(StencilMaterial::EntryCountForTests(), entries - 1);
}

TEST_F(MaskTest, AddRefusesWhatNeedsNoVariant)
{
    Material* base = OrvaneEngine::Canvas::GetDefaultCanvasMaterial();
    // Keep with an always-passing test and all colour channels would draw just like the base
    // material, so the base itself is returned.
    EXPECT_EQ(StencilMaterial::Add(base, 0, kKeep, kAlways, 15), base) << "stencil id 0, all channels";
    EXPECT_EQ(StencilMaterial::Add(nullptr, 1, kReplace, kAlways, 15), nullptr);
    EXPECT_EQ(StencilMaterial::Add(base, 1), nullptr) << "the obsolete form";
    EXPECT_EQ(StencilMaterial::EntryCountForTests(), 0);
    StencilMaterial::Remove(base); // unknown to the cache: nothing happens

    CapturedLog log;
    // The app's UI shader without its stencil write mask.
    std::ifstream file(std::string(ORVANE_SHADER_SOURCE_DIR) + "/UI-Default.shader");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Both the property and the line that uses it are cut out, so that the shader text stays
    // consistent without the write mask.
    for (const char* line : {"    _StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n",
                             "            WriteMask [_StencilWriteMask]\n"})
    {
        const size_t at = text.find(line);
        // Stops the test if the shader source no longer contains the line, since erasing at npos
        // would throw.
        ASSERT_NE(at, std::string::npos) << line;
        text.erase(at, std::string(line).size());
    }
    std::string error;
    ::Shader* shader = ContentShadersForTests::LoadShaderText(text, &error);
    ASSERT_NE(shader, nullptr) << error;
    ScriptRef<Material> lacking = Scripting::New<Material>(OrvaneEngine::Shader::Of(shader));
    lacking->set_name("NoWriteMask");
    // The material comes back unchanged, and the log has to name both the material and the
    // property it lacks.
    EXPECT_EQ(StencilMaterial::Add(lacking.Get(), 1, kReplace, kAlways, 15), lacking.Get());
    EXPECT_TRUE(log.Contains("NoWriteMask")) << log.Text();
    EXPECT_TRUE(log.Contains(P::kStencilWriteMask)) << log.Text();
    EXPECT_EQ(StencilMaterial::EntryCountForTests(), 0);
}

TEST_F(MaskTest, StencilDepthCountsMasksAboveUpToTheLimit)
{
    Nest(2);
    struct Case
    {
        const char* from;
        const char* limit;
        int depth;
    };
    // The limit's own mask counts but the start's does not: from G to M1 both masks count, giving
    // 2, while from M2 to Canvas only M1 does, giving 1. Starting at the limit gives 0.
    for (const Case c :
         {Case{"G", "Canvas", 2}, Case{"G", "M1", 2}, Case{"G", "M2", 1}, Case{"M2", "Canvas", 1}, Case{"G", "G", 0}})
        EXPECT_EQ(MaskUtilities::GetStencilDepth(T(c.from), T(c.limit)), c.depth) << c.from << " to " << c.limit;

    // M1's mask stays enabled, but with its image off it no longer counts, so only M2 is left.
    OrvaneEngine::BehaviourRef(&Get<Image>("M1")).set_enabled(false);
    EXPECT_EQ(MaskUtilities::GetStencilDepth(T("G"), T("Canvas")), 1) << "a mask without an active graphic";
}

TEST_F(MaskTest, RootSortOverrideCanvasIsTheNearestThatSortsOnItsOwn)
{
    Build("Canvas: Canvas\n  Inner: Canvas\n    G: CanvasRenderer Image\nLoose: CanvasRenderer Image\n");
    EXPECT_EQ(MaskUtilities::FindRootSortOverrideCanvas(T("G")), T("Canvas")) << "none overrides: the outermost";
    // Once Inner sorts on its own, the walk up from G stops there and does not go on to the
    // outermost canvas.
    Get<OrvaneEngine::Canvas>("Inner").set_overrideSorting(true);
    EXPECT_EQ(MaskUtilities::FindRootSortOverrideCanvas(T("G")), T("Inner"));
    // Loose has no canvas above it, so the result is null.
    EXPECT_EQ(MaskUtilities::FindRootSortOverrideCanvas(T("Loose")), nullptr);
}

TEST_F(MaskTest, MaskRaycastFilterLimitsHitsToItsRectangleWhileEnabled)
{
    Nest(1);
    Mask& mask = Get<Mask>("M1");
    const OrvaneEngine::Vector2 inside(400, 300), outside(10, 10);
    EXPECT_TRUE(mask.IsRaycastLocationValid(inside, nullptr));
    EXPECT_FALSE(mask.IsRaycastLocationValid(outside, nullptr));
    EXPECT_FALSE(Get<Image>("G").Raycast(outside, nullptr)) << "the graphic's walk asks the mask";
    // A disabled mask filters nothing, so the point it has just refused is now accepted.
    OrvaneEngine::BehaviourRef(&mask).set_enabled(false);
    EXPECT_TRUE(mask.IsRaycastLocationValid(outside, nullptr));
}
} // namespace
} // namespace UITesting
