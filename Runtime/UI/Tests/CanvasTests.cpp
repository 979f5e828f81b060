/*
 * Checks where a canvas is registered, how its rect is driven, how it reads extreme or unsuitable
 * settings, and which material it falls back to. A root canvas stands in the manager's list and a
 * nested one in its parent canvas's list, and enabling, disabling or overriding the sorting moves
 * it between them. An overlay or camera canvas has its rect computed from the fixture's 1024 by
 * 768 screen, while other modes leave the rect alone. Sizes and modes may hold any value that a
 * file or script gives, so several tests pass NaN, infinities and numbers outside the int range.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Tests/UITestFixture.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

using namespace UITesting;
using UI::Canvas;

using CanvasTest = UITest;

// The parent canvas is the nearest enabled canvas above, so disabling the middle one hands the
// leaf to the root.
TEST_F(CanvasTest, ANestedCanvasSkipsADisabledCanvasAndMovesWhenItIsEnabled)
{
    Canvas& root = MakeCanvas("root");
    Canvas& middle = MakeCanvas("middle", &TransformOf(root));
    Canvas& leaf = MakeCanvas("leaf", &TransformOf(middle));
    EXPECT_EQ(leaf.GetParentCanvas(), &middle);
    EXPECT_EQ(middle.GetNestedCanvases(), std::vector<Canvas*>{&leaf});

    middle.SetEnabled(false);
    // Makes the leaf search for its parent canvas again; the expectations below rely on this call
    // having run.
    leaf.CanvasHierarchyChanged();
    EXPECT_EQ(leaf.GetParentCanvas(), &root);
    // The list holds the leaf alone, so the disabled canvas has left it, and the manager's list
    // below does not hold it either.
    EXPECT_EQ(root.GetNestedCanvases(), std::vector<Canvas*>{&leaf});
    EXPECT_EQ(UI::GetCanvasManager().GetCanvases(), std::vector<Canvas*>{&root});

    middle.SetEnabled(true);
    leaf.CanvasHierarchyChanged();
    EXPECT_EQ(leaf.GetParentCanvas(), &middle);
    EXPECT_EQ(root.GetNestedCanvases(), std::vector<Canvas*>{&middle});
}

TEST_F(CanvasTest, OverrideSortingMovesANestedCanvasIntoTheManagersList)
{
    Canvas& root = MakeCanvas("root");
    Canvas& nested = MakeCanvas("nested", &TransformOf(root));
    UI::CanvasManager& manager = UI::GetCanvasManager();
    nested.SetOverrideSorting(true);
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    // The extra parentheses keep the macro from splitting the initialiser at its comma.
    EXPECT_EQ(manager.GetCanvases(), (std::vector<Canvas*>{&root, &nested}));
    EXPECT_EQ(&nested.GetSortingRoot(), &nested);
    nested.SetOverrideSorting(false);
    EXPECT_EQ(root.GetNestedCanvases(), std::vector<Canvas*>{&nested});
    EXPECT_EQ(manager.GetCanvases(), std::vector<Canvas*>{&root});
    // A root canvas ignores it.
    root.SetOverrideSorting(true);
    EXPECT_FALSE(root.GetOverrideSorting());
}

// With scale 2 the size is the screen divided by the scale, 1024 / 2 = 512 by 768 / 2 = 384, and
// the position is the centre of the screen, (512, 384). The scale applies to x and y only.
TEST_F(CanvasTest, AnOverlayRootIsDrivenToTheScreen)
{
    Canvas& canvas = MakeCanvas("overlay");
    auto& rt = static_cast<UI::RectTransform&>(TransformOf(canvas));
    // A valid unit rotation, 0.36 + 0.64 = 1, which the driven rect must discard: w reads 1
    // afterwards.
    rt.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    canvas.SetScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(rt.GetSizeDelta().x, 512.0f);
    EXPECT_FLOAT_EQ(rt.GetSizeDelta().y, 384.0f);
    EXPECT_EQ(rt.GetLocalScale(), Vector3f(2, 2, 1));
    EXPECT_FLOAT_EQ(rt.GetAnchoredPosition().x, 512.0f);
    EXPECT_FLOAT_EQ(rt.GetAnchoredPosition().y, 384.0f);
    EXPECT_EQ(rt.GetLocalRotation().w, 1.0f);
    // Set through a nested canvas, the root's value changes.
    Canvas& nested = MakeCanvas("nested", &rt);
    nested.SetScaleFactor(3.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 3.0f);
}

TEST_F(CanvasTest, ACameraCanvasSitsAtItsPlaneDistanceWithThePixelScale)
{
    Camera& camera = MakeCamera("camera");
    camera.SetFov(60.0f);
    TransformOf(camera).SetPosition(Vector3f(1, 2, 3));
    Canvas& canvas = MakeCanvas("canvas", nullptr, Canvas::kRenderCamera);
    EXPECT_EQ(canvas.GetRenderMode(), Canvas::kRenderOverlay); // no camera yet
    canvas.SetCamera(&camera);
    canvas.SetPlaneDistance(100.0f);
    canvas.UpdateCanvasRectTransform(true);
    // The height of the view at the plane distance over the screen's rows: 2 * 100 * tan(30
    // degrees) is about 115.47, and divided by 768 it gives about 0.1504 world units per pixel.
    const float expected = 2.0f * 100.0f * std::tan(30.0f * 3.14159265f / 180.0f) / 768.0f;
    Transform& rt = TransformOf(canvas);
    EXPECT_NEAR(rt.GetLocalScale().x, expected, 1e-6f);
    EXPECT_NEAR(rt.GetLocalScale().z, expected, 1e-6f);
    // The unrotated camera looks along z, so the canvas lies at 3 + 100 = 103 and keeps the
    // camera's x.
    EXPECT_NEAR(rt.GetPosition().z, 103.0f, 1e-4f);
    EXPECT_NEAR(rt.GetPosition().x, 1.0f, 1e-4f);

    // A camera below the canvas does not move it.
    TransformOf(camera).SetParent(&rt, Transform::kWorldPositionStays);
    // If the canvas followed a camera that is its own descendant, each alignment would carry the
    // camera along and the canvas would never settle.
    rt.SetPosition(Vector3f(0, 0, 0));
    canvas.AlignCanvasRectTransformWithCamera();
    EXPECT_EQ(rt.GetPosition(), Vector3f(0, 0, 0));
}

TEST_F(CanvasTest, CheckConsistencyGivesACanvasOnAPlainTransformARectTransform)
{
    // As loaded from data written before the canvas required a rect transform.
    Orvane::GameObject& go = CreateGameObject("old canvas", "Transform", nullptr);
    ASSERT_NE(AddComponentUnchecked(go, Canvas::kClassID, nullptr), nullptr);
    // Confirms the starting state; with a rect transform already present, the repair below would
    // have nothing to do.
    ASSERT_NE(go.GetComponentTransform().GetClassID(), kClassRectTransform);
    Orvane::GameObject& child = CreateGameObject("child", "RectTransform", nullptr);
    child.GetComponentTransform().SetParent(&go.GetComponentTransform(), Transform::kLocalPositionStays);
    go.GetComponentTransform().SetLocalPosition(Vector3f(4, 5, 6));
    auto& canvas = *static_cast<Canvas*>(go.QueryComponentExactTypeImplementation(Canvas::kClassID));

    canvas.CheckConsistency();
    // Fetched again after the call, because the transform the object had before has been replaced.
    // The child must hang from the new one, and the object must still have exactly one transform.
    Transform& rt = go.GetComponentTransform();
    ASSERT_EQ(rt.GetClassID(), kClassRectTransform);
    EXPECT_EQ(go.CountDerivedComponents(kClassTransform), 1);
    EXPECT_EQ(child.GetComponentTransform().GetParent(), &rt);
    EXPECT_EQ(&TransformOf(canvas), &rt);
    // Driven from now on: an overlay root takes the screen's size.
    canvas.SetRenderMode(Canvas::kRenderOverlay);
    EXPECT_FLOAT_EQ(static_cast<UI::RectTransform&>(rt).GetSizeDelta().x, 1024.0f);

    // A canvas that has one keeps it.
    const int id = rt.GetInstanceID();
    canvas.CheckConsistency();
    EXPECT_EQ(go.GetComponentTransform().GetInstanceID(), id);
}

// Both getters read one stored float. The bucket getter turns 0 into 0.1, while the grid getter
// truncates to int, so 0.5 reads as 0.
TEST_F(CanvasTest, BucketSizeZeroReadsAsATenthAndTheGridSizeTruncates)
{
    Canvas& canvas = MakeCanvas("canvas");
    EXPECT_FLOAT_EQ(canvas.GetSortingBucketNormalizedSize(), 0.1f);
    EXPECT_EQ(canvas.GetSortingGridNormalizedSize(), 0);
    canvas.SetSortingBucketNormalizedSize(0.5f);
    EXPECT_EQ(canvas.GetSortingGridNormalizedSize(), 0);
    canvas.SetSortingBucketNormalizedSize(-3.0f);
    EXPECT_FLOAT_EQ(canvas.GetSortingBucketNormalizedSize(), 0.1f);
    // The setter limits 7 to 1. Only a value read from stored data can be larger, as the test with
    // patched bytes shows.
    canvas.SetSortingGridNormalizedSize(7);
    EXPECT_EQ(canvas.GetSortingGridNormalizedSize(), 1);
}

TEST_F(CanvasTest, SizesBeyondTheIntRangeGiveSaturatedBucketSizesAndTheCanvasStillBatches)
{
    // A world canvas's size is the file's or a script's: any float.
    Canvas& canvas = MakeCanvas("world", nullptr, Canvas::kRenderWorldSpace);
    MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    auto& rect = static_cast<UI::RectTransform&>(TransformOf(canvas));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting a float outside the int range is undefined in C++, so the result has to be
    // saturated first: 1e11 * 0.1 exceeds INT_MAX and becomes INT_MAX. A NaN side gives 0, not the
    // 5 that the other side of 50 would give, and of -30 and -70 the larger is -30, which gives
    // -3.
    struct Case
    {
        float x, y;
        int minBucket; // the larger side times 0.1, truncated, saturated
    } cases[] = {
        {200.0f, 100.0f, 20}, {1e11f, 5.0f, INT_MAX},    {inf, 1.0f, INT_MAX},
        {nan, 50.0f, 0},      {-1e12f, -1e12f, INT_MIN}, {-30.0f, -70.0f, -3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        rect.SetSizeDelta(Vector2f(c.x, c.y));
        EXPECT_EQ(canvas.CalculateMinBucketSize(), c.minBucket);
        // Forces a new generation for each size, so that the saturated bucket size is really used
        // in batching.
        canvas.MarkDirty(UI::kCanvasGeometryDirty);
        RunCanvasFrame();
        EXPECT_EQ(canvas.GetBatches().batches.size(), 1u);
    }
}

TEST_F(CanvasTest, AStoredBucketSizeBeyondTheIntRangeReadsAsASaturatedGridSize)
{
    Canvas& canvas = MakeCanvas("canvas");
    // A value whose bytes are found again in the stream, replaced by the stored one.
    const float marker = 0.3125f;
    canvas.SetSortingBucketNormalizedSize(marker);
    const dynamic_array<uint8_t> written = ObjectTransferTesting::WriteObject(canvas);
    struct Case
    {
        float stored;
        int grid;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {1e30f, INT_MAX}, {-1e30f, INT_MIN}, {7.5f, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Each case patches its own copy, since the patch overwrites the marker that the next case
        // has to find.
        dynamic_array<uint8_t> bytes = written;
        size_t found = 0;
        // Tries every byte offset, so the test does not depend on where the field lies. The bound
        // keeps the four-byte compare inside the stream.
        for (size_t at = 0; at + sizeof(float) <= bytes.size(); ++at)
        {
            if (std::memcmp(&bytes[at], &marker, sizeof(float)) != 0)
                continue;
            std::memcpy(&bytes[at], &c.stored, sizeof(float));
            ++found;
        }
        // Exactly one match proves that the patch hit the one field and no other data that
        // happened to look the same.
        ASSERT_EQ(found, 1u);
        Canvas& read = MakeCanvas("read");
        ObjectTransferTesting::ReadObject<false>(read, bytes);
        EXPECT_EQ(read.GetSortingGridNormalizedSize(), c.grid);
    }
}

TEST_F(CanvasTest, ARenderModeOutsideTheThreeDrivesNoRectAndDrawsNowhere)
{
    // The mode is the file's or a script's: any int. One below 0 is no screen mode either.
    Camera& camera = MakeCamera("camera");
    Canvas& canvas = MakeCanvas("canvas");
    MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    auto& rect = static_cast<UI::RectTransform&>(TransformOf(canvas));
    for (int mode : {-1, -7, 3, 1000})
    {
        SCOPED_TRACE(mode);
        // Each pass starts from a driven overlay, then sets 33 by 44 by hand. A mode that still
        // drove the rect would overwrite that size in the next frame.
        canvas.SetRenderMode(Canvas::kRenderOverlay);
        RunCanvasFrame();
        rect.SetSizeDelta(Vector2f(33.0f, 44.0f));
        canvas.SetRenderMode(mode);
        EXPECT_EQ(canvas.GetRenderMode(), mode);
        RunCanvasFrame();
        EXPECT_EQ(rect.GetSizeDelta(), Vector2f(33.0f, 44.0f)) << "not driven to the screen";
        // Drops the draws recorded so far, so that whatever the three drawing paths below add
        // would show.
        device.ClearDraws();
        UI::GetCanvasManager().RenderOverlays(0);
        UI::GetCanvasManager().EmitWorldGeometry();
        UI::GetCanvasManager().EmitScreenSpaceCameraGeometry();
        EXPECT_TRUE(device.Draws().empty());
        EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
    }
    // Back in a mode of the three, it is driven and draws again.
    canvas.SetRenderMode(Canvas::kRenderOverlay);
    RunCanvasFrame();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(1024.0f, 768.0f));
    device.ClearDraws();
    UI::GetCanvasManager().RenderOverlays(0);
    EXPECT_EQ(device.Draws().size(), 1u);
}

TEST_F(CanvasTest, SettersThatDoNotApplyAreIgnored)
{
    Canvas& root = MakeCanvas("root");
    Canvas& nested = MakeCanvas("nested", &TransformOf(root));
    nested.SetSortingOrder(5);
    EXPECT_EQ(nested.GetSortingOrder(), 0);
    // Read from the root, this shows that the value is not passed up, unlike the scale factor,
    // which a nested canvas hands to its root.
    nested.SetTargetDisplay(2);
    EXPECT_EQ(root.GetTargetDisplay(), 0);
    root.SetSortingLayerID(12345); // overlay: ignored
    EXPECT_EQ(root.GetSortingLayerID(), 0);
    // Leaves overlay mode first, so that the 0 below comes from the unknown layer and not from the
    // overlay rule.
    root.SetRenderMode(Canvas::kRenderWorldSpace);
    root.SetSortingLayerID(12345); // unknown: stored as 0
    EXPECT_EQ(root.GetSortingLayerID(), 0);
}

TEST_F(CanvasTest, TheDefaultMaterialIsOneHiddenMaterialOverTheRegisteredUIShader)
{
    auto* mapper =
        static_cast<ScriptMapper*>(Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* other = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    // The other shader is registered first, so taking the first entry instead of looking up the
    // name would fail the test.
    mapper->AddShader(other, "UI/Other");
    mapper->AddShader(shader, "UI/Default");
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    // The material is created once and kept. Without the reset, one made earlier would be returned
    // with its old shader.
    UI::ResetDefaultUIMaterialForTests();

    Orvane::Material* material = UI::GetDefaultUIMaterial();
    EXPECT_EQ(material, UI::GetDefaultUIMaterial());
    EXPECT_STREQ(material->GetName(), "Default UI Material");
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), shader->GetInstanceID());
    EXPECT_EQ(material->GetHideFlags(), 61);

    // Without the registry the material falls back to the default shader (none in this test).
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    UI::ResetDefaultUIMaterialForTests();
    EXPECT_EQ(UI::GetDefaultUIMaterial()->GetShaderPPtr().GetInstanceID(),
              Shader::GetDefault() != nullptr ? Shader::GetDefault()->GetInstanceID() : 0);
    // Drops the cached material again, so that a later test creates its own. The mapper was taken
    // out of the context above, before it is destroyed here.
    UI::ResetDefaultUIMaterialForTests();
    DestroySingleObject(mapper);
}
