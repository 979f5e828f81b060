/*
 * Checks how content size fitters, aspect ratio fitters and canvas scalers turn their settings
 * into rectangle sizes and canvas scales. Each test builds an object tree from text, sets
 * properties on the script components and reads the outcome from the rectangle or the canvas.
 * Timing is part of what is tested: content size fitters and scalers apply their settings in a
 * frame, so those tests call Frame() before reading, while an aspect ratio fitter resizes within
 * its setter.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/UI/CanvasScaler.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/ContentSizeFitter.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace UITesting
{
namespace
{
using BehaviourScriptTesting::Events;
using OrvaneEngine::Canvas;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::AspectRatioFitter;
using OrvaneEngine::UI::CanvasScaler;
using OrvaneEngine::UI::ContentSizeFitter;
using OrvaneEngine::UI::LayoutElement;

class FitterTest : public UIHostTest
{
protected:
    // The resolved rectangle size, which differs from sizeDelta when the anchors are apart.
    Vector2 SizeOf(const std::string& name) const { return Rect(name).get_rect().get_size(); }
    static int Queued() { return OrvaneEngine::UI::CanvasUpdateRegistry::instance().LayoutQueueCountForTests(); }
};

TEST_F(FitterTest, AContentSizeFitterTakesThePreferredSizeInTheNextRebuild)
{
    Build("Label: LayoutElement ContentSizeFitter size=50x40");
    Get<LayoutElement>("Label").set_preferredWidth(180.0f);
    Get<LayoutElement>("Label").set_minHeight(10.0f);
    auto& fitter = Get<ContentSizeFitter>("Label");
    fitter.set_horizontalFit(ContentSizeFitter::FitMode::FitPreferred);
    EXPECT_EQ(SizeOf("Label").x, 50.0f) << "nothing happens before the rebuild";
    Frame();
    EXPECT_EQ(SizeOf("Label").x, 180.0f);
    EXPECT_EQ(SizeOf("Label").y, 40.0f) << "KeepSize leaves the height as authored";
    fitter.set_verticalFit(ContentSizeFitter::FitMode::FitMinimum);
    Frame();
    EXPECT_EQ(SizeOf("Label").y, 10.0f);
    // Disabling leaves the size it was given...
    OrvaneEngine::BehaviourRef(&fitter).set_enabled(false);
    Frame();
    EXPECT_EQ(SizeOf("Label").x, 180.0f);
    // ...and marks the layout it takes part in.
    Build(R"(
Column: VerticalLayoutGroup size=400x400
  Item: LayoutElement ContentSizeFitter
)");
    // This frame empties the queue Build filled, so the one entry counted below comes from
    // disabling the fitter.
    Frame();
    OrvaneEngine::BehaviourRef(&Get<ContentSizeFitter>("Item")).set_enabled(false);
    EXPECT_EQ(Queued(), 1);
}

TEST_F(FitterTest, AnAspectRatioFitterActsAtOnce)
{
    struct Case
    {
        const char* what;
        AspectRatioFitter::AspectMode mode;
        Vector2 start, size, sizeDelta;
    };
    using Mode = AspectRatioFitter::AspectMode;
    // The cases use ratio 2 under a 400 by 300 parent. Fit inside: the full width 400 needs height
    // 200, which fits, and with stretched anchors sizeDelta is the difference from the parent, 0
    // and -100. Cover: width 400 would fill only 200 of the 300 in height, so height 300 sets
    // width 600, and sizeDelta is 200 and 0.
    const Case cases[] = {
        {"width drives height", Mode::WidthDrivesHeight, {100, 10}, {100, 50}, {100, 50}},
        {"height drives width", Mode::HeightDrivesWidth, {10, 30}, {60, 30}, {60, 30}},
        {"fit inside", Mode::FitInsideParent, {10, 10}, {400, 200}, {0, -100}},
        {"cover", Mode::CoverParent, {10, 10}, {600, 300}, {200, 0}},
        {"no aspect", Mode::NoAspect, {10, 10}, {10, 10}, {10, 10}},
    };
    for (const Case& c : cases)
    {
        Build(R"(
Parent size=400x300
  Child: AspectRatioFitter
)");
        Rect("Child").set_sizeDelta(c.start);
        auto& fitter = Get<AspectRatioFitter>("Child");
        fitter.set_aspectRatio(2.0f);
        fitter.set_aspectMode(c.mode);
        // No frame runs in between, so the setter itself must have resized the rectangle.
        EXPECT_EQ(SizeOf("Child").x, c.size.x) << c.what;
        EXPECT_EQ(SizeOf("Child").y, c.size.y) << c.what;
        EXPECT_EQ(Rect("Child").get_sizeDelta().x, c.sizeDelta.x) << c.what;
        EXPECT_EQ(Rect("Child").get_sizeDelta().y, c.sizeDelta.y) << c.what;
    }
}

TEST_F(FitterTest, WithoutARectangleParentFittingGivesAZeroSize)
{
    Build("Alone: AspectRatioFitter size=30x20");
    auto& fitter = Get<AspectRatioFitter>("Alone");
    // With no parent rectangle the parent size counts as zero, and so does the size that covers
    // it.
    fitter.set_aspectMode(AspectRatioFitter::AspectMode::CoverParent);
    EXPECT_EQ(SizeOf("Alone").x, 0.0f);
    EXPECT_EQ(SizeOf("Alone").y, 0.0f);
    // The same ratio again changes nothing; a resize re-applies the rule.
    Rect("Alone").set_anchorMin(Vector2(0.5f, 0.5f));
    Rect("Alone").set_anchorMax(Vector2(0.5f, 0.5f));
    fitter.set_aspectMode(AspectRatioFitter::AspectMode::WidthDrivesHeight);
    // With both anchors at one point the size equals sizeDelta. Width 80 at the ratio still in
    // force, 1, replaces the height 5 with 80.
    Rect("Alone").set_sizeDelta(Vector2(80.0f, 5.0f));
    EXPECT_EQ(SizeOf("Alone").y, 80.0f);
    fitter.set_aspectRatio(1.0f);
    EXPECT_EQ(SizeOf("Alone").y, 80.0f);
}

TEST_F(FitterTest, ARatioThatGivesNoStableSizeDoesNotRecurse)
{
    // Every size the fitter sets raises a dimension change that runs it again. A ratio whose
    // result never equals the last one (NaN) would run it without end; each change runs it
    // once, and the fitter works as before once the ratio is sound again.
    const float nan = std::nanf("");
    for (float ratio : {nan, 0.0f, -1.0f})
        for (auto mode : {AspectRatioFitter::AspectMode::WidthDrivesHeight, AspectRatioFitter::AspectMode::CoverParent})
        {
            Build(R"(
Parent size=400x300
  Child: AspectRatioFitter MessageProbe
)");
            auto& fitter = Get<AspectRatioFitter>("Child");
            Rect("Child").set_sizeDelta(Vector2(50.0f, 50.0f));
            fitter.set_aspectMode(mode);
            // Cleared after the mode is set, so the count covers only the ratio change and the
            // frame after it.
            Events().clear();
            fitter.set_aspectRatio(ratio);
            Frame();
            // Cover sets the anchors, the position and the size: at most four changes.
            EXPECT_LE(std::count(Events().begin(), Events().end(), "Child:OnRectTransformDimensionsChange"), 4)
                << ratio;
            fitter.set_aspectRatio(2.0f);
            // Cover computes from the parent, 300 high times 2. The other mode reads only the
            // width, which the earlier ratio left at 50, and halves it.
            const Vector2 expected =
                mode == AspectRatioFitter::AspectMode::CoverParent ? Vector2(600.0f, 300.0f) : Vector2(50.0f, 25.0f);
            EXPECT_EQ(SizeOf("Child").x, expected.x) << ratio;
            EXPECT_EQ(SizeOf("Child").y, expected.y) << ratio;
            DestroyObjectHighLevel(&Object("Parent"));
        }
}

// ---- Canvas ----

TEST_F(FitterTest, ANestedCanvasForwardsItsScaleToTheRootAndAChangeReachesTheTree)
{
    Build(R"(
Root: Canvas MessageProbe
  Nested: Canvas
    Leaf: MessageProbe
)");
    auto& root = Get<Canvas>("Root");
    auto& nested = Get<Canvas>("Nested");
    EXPECT_TRUE(root.get_isRootCanvas());
    EXPECT_FALSE(nested.get_isRootCanvas());
    Events().clear();
    // The nested canvas passes the value up to the root, where 0 becomes 0.0001, and the change
    // then travels down past Nested to Leaf.
    nested.set_scaleFactor(0.0f);
    EXPECT_EQ(root.get_scaleFactor(), 0.0001f) << "the floor, on the root";
    EXPECT_EQ(nested.get_scaleFactor(), 0.0001f);
    EXPECT_NE(std::find(Events().begin(), Events().end(), "Leaf:OnRectTransformDimensionsChange"), Events().end());
    Events().clear();
    root.set_scaleFactor(0.0001f);
    EXPECT_TRUE(Events().empty()) << "no change, no message";
    nested.set_referencePixelsPerUnit(50.0f);
    EXPECT_EQ(root.get_referencePixelsPerUnit(), 50.0f);
}

// ---- Canvas scaler ----

class ScalerTest : public UIHostTest
{
protected:
    CanvasScaler& Scaler(int renderMode = Canvas::ScreenSpaceOverlay)
    {
        Build("Canvas: Canvas");
        // Set before the scaler is added, so the scaler starts on a canvas already in this mode.
        Get<Canvas>("Canvas").set_renderMode(renderMode);
        return static_cast<CanvasScaler&>(AddScript(Object("Canvas"), "CanvasScaler"));
    }
    float Scale() const { return Get<Canvas>("Canvas").get_scaleFactor(); }
    float ReferencePixels() const { return Get<Canvas>("Canvas").get_referencePixelsPerUnit(); }
};

TEST_F(ScalerTest, ScalingWithTheScreenBlendsInLogSpaceOrPicksOneRatio)
{
    struct Case
    {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float scale;
    };
    using Match = CanvasScaler::ScreenMatchMode;
    // The screen is 1600 by 600 and the expected scales imply a reference of 800 by 600, so the
    // width ratio is 2 and the height ratio 1. A weight of 0.5 averages the logarithms, giving 2
    // to the power 0.5, or 1.414, where a plain average would give 1.5.
    const Case cases[] = {
        {Match::BlendWidthHeight, 0.0f, 2.0f},        {Match::BlendWidthHeight, 1.0f, 1.0f},
        {Match::BlendWidthHeight, 0.5f, 1.41421356f}, {Match::BlendWidthHeight, 7.0f, 1.0f}, // the weight is clamped
        {Match::UseSmallerScale, 0.0f, 1.0f},         {Match::UseLargerScale, 0.0f, 2.0f},
    };
    SetScreen(1600, 600);
    for (const Case& c : cases)
    {
        CanvasScaler& scaler = Scaler();
        scaler.set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.set_screenMatchMode(c.mode);
        scaler.set_matchWidthOrHeight(c.match);
        Frame();
        EXPECT_NEAR(Scale(), c.scale, 1e-5f) << static_cast<int>(c.mode) << " " << c.match;
    }
}

TEST_F(ScalerTest, PhysicalSizeFollowsTheScreensDotsPerInch)
{
    struct Case
    {
        float dpi;
        CanvasScaler::Unit unit;
        float scale;
        float referencePixels;
    };
    // The scale is the screen's dots per inch over the units in an inch: 326 / 72 = 4.52778 and
    // 254 / 2.54 = 100. A dpi of 0 falls back to 96. The reference pixels do not depend on the
    // screen's dpi: for points they are 100 * 72 / 96 = 75.
    const Case cases[] = {
        {326.0f, CanvasScaler::Unit::Points, 4.52778f, 75.0f},
        {0.0f, CanvasScaler::Unit::Inches, 96.0f, 100.0f / 96.0f},
        {254.0f, CanvasScaler::Unit::Centimeters, 100.0f, 100.0f * 2.54f / 96.0f},
    };
    for (const Case& c : cases)
    {
        SetScreen(800, 600, c.dpi);
        CanvasScaler& scaler = Scaler();
        scaler.set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
        scaler.set_physicalUnit(c.unit);
        Frame();
        EXPECT_NEAR(Scale(), c.scale, 1e-4f) << c.dpi;
        EXPECT_NEAR(ReferencePixels(), c.referencePixels, 1e-4f) << c.dpi;
    }
}

TEST_F(ScalerTest, SettersKeepTheScaleAndTheReferenceAwayFromZero)
{
    CanvasScaler& scaler = Scaler();
    scaler.set_scaleFactor(0.0f);
    EXPECT_EQ(scaler.get_scaleFactor(), 0.01f);
    // Each axis is kept at least 0.00001 from zero on its own side, and zero counts as positive.
    // Values further out, such as -3, pass unchanged.
    scaler.set_referenceResolution(Vector2(0.0f, -0.000001f));
    EXPECT_EQ(scaler.get_referenceResolution().x, 0.00001f);
    EXPECT_EQ(scaler.get_referenceResolution().y, -0.00001f);
    scaler.set_referenceResolution(Vector2(640.0f, -3.0f));
    EXPECT_EQ(scaler.get_referenceResolution().y, -3.0f);
    Frame();
    EXPECT_EQ(Scale(), 0.01f) << "constant pixel size uses the stored factor";
}

TEST_F(ScalerTest, AWorldCanvasTakesTheDynamicPixelsWhateverTheMode)
{
    CanvasScaler& scaler = Scaler(Canvas::WorldSpace);
    scaler.set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.set_dynamicPixelsPerUnit(3.0f);
    scaler.set_referencePixelsPerUnit(64.0f);
    Frame();
    EXPECT_EQ(Scale(), 3.0f);
    EXPECT_EQ(ReferencePixels(), 64.0f);
    // Disabled, the canvas returns to scale 1 and 100 pixels per unit.
    OrvaneEngine::BehaviourRef(&scaler).set_enabled(false);
    // No frame in between: disabling resets the canvas at once.
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(ReferencePixels(), 100.0f);
}

TEST_F(ScalerTest, ANestedCanvasOrAnObjectWithoutOneIsLeftAlone)
{
    Build(R"(
Root: Canvas
  Nested: Canvas CanvasScaler
Bare: CanvasScaler
)");
    Get<CanvasScaler>("Nested").set_scaleFactor(4.0f);
    Get<CanvasScaler>("Bare").set_scaleFactor(4.0f);
    Frame();
    // A nested canvas passes its scale to the root, so a scaler acting on Nested would show here
    // as 4. Bare has no canvas and must simply get through the frame.
    EXPECT_EQ(Get<Canvas>("Root").get_scaleFactor(), 1.0f);
}
} // namespace
} // namespace UITesting
