// The stored form of the UI components: each class's own stored fields, in declaration order
// under their stored names, and the repair of stored values a bundle may hold out of range.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/UI/FontData.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Scrollbar;
using OrvaneEngine::UI::ScrollRect;
using OrvaneEngine::UI::Slider;

// Walks the runtime's field list for one class. The iterator must start as null, and a null field
// ends the loop. Inherited fields are not part of the list: Image gives m_Sprite first, while the
// m_Color it takes from Graphic shows up under Graphic alone.
std::vector<std::string> OwnFields(MonoClass* klass)
{
    std::vector<std::string> names;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        names.emplace_back(mono_field_get_name(field));
    return names;
}

using StoredWidgetFieldsTest = UIHostTest;

// The vectors are compared whole, so a field that is renamed, moved, added or dropped fails its
// row. Base classes such as Graphic and LayoutGroup have rows of their own, because a derived
// class's row leaves out what it inherits.
TEST_F(StoredWidgetFieldsTest, EachComponentStoresItsFieldsInDeclarationOrder)
{
    struct Case
    {
        const char* klass;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"Graphic", {"m_Material", "m_Color", "m_RaycastTarget"}},
        {"Image",
         {"m_Sprite", "m_Type", "m_PreserveAspect", "m_FillCenter", "m_FillMethod", "m_FillAmount", "m_FillClockwise",
          "m_FillOrigin"}},
        {"RawImage", {"m_Texture", "m_UVRect"}},
        {"Mask", {"m_ShowMaskGraphic"}},
        {"LayoutElement",
         {"m_IgnoreLayout", "m_MinWidth", "m_MinHeight", "m_PreferredWidth", "m_PreferredHeight", "m_FlexibleWidth",
          "m_FlexibleHeight"}},
        {"LayoutGroup", {"m_Padding", "m_ChildAlignment"}},
        {"HorizontalOrVerticalLayoutGroup", {"m_Spacing", "m_ChildForceExpandWidth", "m_ChildForceExpandHeight"}},
        {"GridLayoutGroup",
         {"m_StartCorner", "m_StartAxis", "m_CellSize", "m_Spacing", "m_Constraint", "m_ConstraintCount"}},
        {"ContentSizeFitter", {"m_HorizontalFit", "m_VerticalFit"}},
        {"AspectRatioFitter", {"m_AspectMode", "m_AspectRatio"}},
        {"CanvasScaler",
         {"m_UiScaleMode", "m_ReferencePixelsPerUnit", "m_ScaleFactor", "m_ReferenceResolution", "m_ScreenMatchMode",
          "m_MatchWidthOrHeight", "m_PhysicalUnit", "m_FallbackScreenDPI", "m_DefaultSpriteDPI",
          "m_DynamicPixelsPerUnit"}},
        {"Text", {"m_FontData", "m_Text"}},
        {"FontData",
         {"m_Font", "m_FontSize", "m_FontStyle", "m_BestFit", "m_MinSize", "m_MaxSize", "m_Alignment",
          "m_AlignByGeometry", "m_RichText", "m_HorizontalOverflow", "m_VerticalOverflow", "m_LineSpacing"}},
        {"Toggle", {"m_ToggleTransition", "m_Graphic", "m_Group", "m_OnValueChanged", "m_IsOn"}},
        {"ToggleGroup", {"m_AllowSwitchOff"}},
        {"Slider",
         {"m_FillRect", "m_HandleRect", "m_OnValueChanged", "m_Direction", "m_MinValue", "m_MaxValue", "m_WholeNumbers",
          "m_Value"}},
        {"Scrollbar", {"m_HandleRect", "m_OnValueChanged", "m_Direction", "m_Value", "m_Size", "m_NumberOfSteps"}},
        {"ScrollRect",
         {"m_Content", "m_Horizontal", "m_Vertical", "m_MovementType", "m_Elasticity", "m_Inertia",
          "m_DecelerationRate", "m_ScrollSensitivity", "m_Viewport", "m_HorizontalScrollbar", "m_VerticalScrollbar",
          "m_HorizontalScrollbarVisibility", "m_VerticalScrollbarVisibility", "m_HorizontalScrollbarSpacing",
          "m_VerticalScrollbarSpacing", "m_OnValueChanged"}},
    };
    for (const Case& c : cases)
    {
        MonoClass* klass = ScriptClass(c.klass);
        // A class that can't be found ends the test here, before OwnFields is handed a null class.
        // A wrong field list only fails its own row and lets the later ones run.
        ASSERT_NE(klass, nullptr) << c.klass;
        EXPECT_EQ(OwnFields(klass), c.fields) << c.klass;
    }
}

// Bad values are put in place first and OnAfterDeserialize is then called by hand, standing in for
// a load. Most go straight into the fields, so that no setter can adjust them on the way.
TEST_F(StoredWidgetFieldsTest, StoredValuesOutOfRangeAreRepairedAfterLoading)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    Build("Canvas: Canvas\n  S: Slider\n  B: Scrollbar\n  R: ScrollRect\n  I: CanvasRenderer Image\n  L: "
          "LayoutElement\n");

    Slider& slider = Get<Slider>("S");
    slider.m_MinValue = nan;
    slider.m_MaxValue = inf;
    slider.m_Value = -inf;
    slider.OnAfterDeserialize();
    // The limits have to be repaired before the value. Comparisons with NaN are false, so a value
    // can't be clamped against a NaN minimum; with the range mended to 0..max float, minus
    // infinity ends at its lower end, 0.
    EXPECT_EQ(slider.m_MinValue, 0.0f);
    EXPECT_EQ(slider.m_MaxValue, std::numeric_limits<float>::max());
    EXPECT_EQ(slider.m_Value, 0.0f) << "clamped into the range";

    Scrollbar& bar = Get<Scrollbar>("B");
    bar.m_Value = nan;
    bar.m_Size = 7.0f;
    bar.OnAfterDeserialize();
    // NaN has no nearest valid value and becomes 0, while the finite size 7 is brought down to the
    // upper limit, 1.
    EXPECT_EQ(bar.StoredValueForTests(), 0.0f);
    EXPECT_EQ(bar.get_size(), 1.0f);

    ScrollRect& scroll = Get<ScrollRect>("R");
    scroll.m_Elasticity = nan;
    scroll.m_ScrollSensitivity = -inf;
    scroll.OnAfterDeserialize();
    // These two fall back to fixed values instead of the nearest limit: minus infinity gives a
    // sensitivity of 1, not 0 or a huge negative number.
    EXPECT_EQ(scroll.m_Elasticity, 0.1f);
    EXPECT_EQ(scroll.m_ScrollSensitivity, 1.0f);

    Image& image = Get<Image>("I");
    // Only red is bad here. It comes back as 1 while green keeps its 0.5, so the colour is
    // repaired channel by channel and not replaced as a whole.
    image.set_color(OrvaneEngine::Color(nan, 0.5f, 0.5f, 1.0f));
    image.SetStoredForTests(57, -1, 9, nan);
    image.OnAfterDeserialize();
    EXPECT_EQ(image.get_color().r, 1.0f);
    EXPECT_EQ(image.get_color().g, 0.5f);
    // Each property has its own fallback. For the enumerated ones it is not simply the first or
    // nearest value: the type reads Stretch and the fill method FillRadial360, while the origin
    // returns to 0 and the NaN amount to a full 1.
    EXPECT_EQ(image.get_type(), Image::Stretch);
    EXPECT_EQ(image.get_fillMethod(), Image::FillRadial360);
    EXPECT_EQ(image.get_fillOrigin(), 0);
    EXPECT_EQ(image.get_fillAmount(), 1.0f);

    OrvaneEngine::UI::LayoutElement& element = Get<OrvaneEngine::UI::LayoutElement>("L");
    // An infinite size turns into -1, which layout elements use for "not set". The finite minimum
    // height beside it must come through unchanged.
    element.set_preferredWidth(inf);
    element.set_minHeight(30.0f);
    element.OnAfterDeserialize();
    EXPECT_EQ(element.get_preferredWidth(), -1.0f) << "not set";
    EXPECT_EQ(element.get_minHeight(), 30.0f);
}
} // namespace
} // namespace UITesting
