// The default control factory's hierarchies (sizes, anchors, components, transition colours) and
// the dropdown made by it: opening, the list's height, choosing, the blocker, the closing fade,
// edge flips, value clamping, a broken template, and a list shown while the dropdown goes away.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/DefaultControls.h"
#include "scripting-api/UI/Dropdown.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::BehaviourRef;
using OrvaneEngine::Canvas;
using OrvaneEngine::FontStyle;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::Button;
using OrvaneEngine::UI::ColorBlock;
using OrvaneEngine::UI::DefaultControls;
using OrvaneEngine::UI::Dropdown;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::InputField;
using OrvaneEngine::UI::Scrollbar;
using OrvaneEngine::UI::ScrollRect;
using OrvaneEngine::UI::Selectable;
using OrvaneEngine::UI::Slider;
using OrvaneEngine::UI::Text;
using OrvaneEngine::UI::Toggle;
namespace ES = OrvaneEngine::EventSystems;

// Seconds read by TestClock. Tests move it by hand, so a fade takes the same number of frames on
// any machine.
double s_Now = 0.0;
double TestClock()
{
    return s_Now;
}

// Records each raised value in order, so a test can tell one notification from two with the same
// value.
struct ValueLog
{
    void Changed(int32_t value) { values.push_back(value); }
    std::vector<int32_t> values;
};

class FactoryTest : public UIHostTest
{
protected:
    void SetUp() override
    {
        // The clock is set and installed before the base set-up, so whatever reads the time from
        // there on gets 100.
        s_Now = 100.0;
        SetTimeSinceStartupSource(&TestClock);
        UIHostTest::SetUp();
        // The screen and the canvas have the same size, so distances to the screen edge can be
        // read in canvas units.
        SetScreen(400, 400);
        Build("Canvas: Canvas GraphicRaycaster size=400x400\n  ES: EventSystem\n");
    }
    void TearDown() override
    {
        // The base tear-down still runs on the test clock; the source is taken away after it.
        UIHostTest::TearDown();
        SetTimeSinceStartupSource(nullptr);
    }
    // Real time moves by the step, then one frame runs.
    void Step(double seconds)
    {
        // The clock moves first, so the frame sees the new time.
        s_Now += seconds;
        Frame();
    }
    GameObjectRef Place(const GameObjectRef& root)
    {
        // The factory returns objects without a parent. Passing false keeps the local layout
        // values instead of the world position.
        RectTransformRef::From(root.get_transform()).SetParent(Rect("Canvas"), false);
        return root;
    }
    static RectTransformRef RectOf(const GameObjectRef& go) { return RectTransformRef::From(go.get_transform()); }
    // Walks a path such as Background/Checkmark one name at a time through direct children. A
    // missing name fails the test and gives an empty reference, which callers can check.
    static GameObjectRef Child(const GameObjectRef& go, const std::string& path)
    {
        TransformRef t(go.get_transform());
        size_t start = 0;
        // For a path of length 3 such as A/B, start goes 0, 2, 4 and the loop ends. An empty path
        // would search for a child with an empty name, so callers use the root themselves in that
        // case.
        while (start <= path.size())
        {
            // The last name has no slash after it; find() then gives npos, which min() cuts to the
            // end of the path.
            const size_t end = std::min(path.find('/', start), path.size());
            const std::string name = path.substr(start, end - start);
            TransformRef next;
            // There is no early exit, so among children with equal names the last one is taken.
            for (int i = 0; i < t.get_childCount(); ++i)
                if (t.GetChild(i).get_name() == name)
                    next = t.GetChild(i);
            // ASSERT needs a function returning void, hence the EXPECT followed by a return.
            EXPECT_TRUE(next) << path;
            if (!next)
                return GameObjectRef();
            t = next;
            start = end + 1;
        }
        return t.get_gameObject();
    }
    // Shared by every dropdown that a test makes with MakeDropdown().
    ValueLog log;
};

// ---- Factory ----

TEST_F(FactoryTest, EveryFactoryObjectHasItsSizeAnchorsAndParent)
{
    struct Case
    {
        // Each row calls its factory function anew, so rows for the same control do not share an
        // object.
        GameObjectRef (*make)(DefaultControls::Resources);
        const char* path; // "" is the root
        Vector2 sizeDelta;
        Vector2 anchorMin;
        Vector2 anchorMax;
    };
    // sizeDelta is measured against the anchors. Where both anchors are equal it is the size
    // itself; where they stretch it is added to the stretched size. The slider's Fill Area, with
    // -20 and 0 in a parent of 160 by 20, becomes 140 wide and half of 20, so 10, high.
    const Case cases[] = {
        {&DefaultControls::CreatePanel, "", {0, 0}, {0, 0}, {1, 1}},
        {&DefaultControls::CreateButton, "", {160, 30}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateButton, "Text", {0, 0}, {0, 0}, {1, 1}},
        {&DefaultControls::CreateText, "", {160, 30}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateImage, "", {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateRawImage, "", {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateSlider, "", {160, 20}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateSlider, "Background", {0, 0}, {0, 0.25f}, {1, 0.75f}},
        {&DefaultControls::CreateSlider, "Fill Area", {-20, 0}, {0, 0.25f}, {1, 0.75f}},
        {&DefaultControls::CreateSlider, "Handle Slide Area", {-20, 0}, {0, 0}, {1, 1}},
        {&DefaultControls::CreateScrollbar, "Sliding Area", {-20, -20}, {0, 0}, {1, 1}},
        {&DefaultControls::CreateToggle, "", {160, 20}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateToggle, "Background", {20, 20}, {0, 1}, {0, 1}},
        {&DefaultControls::CreateToggle, "Background/Checkmark", {20, 20}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateToggle, "Label", {-28, -3}, {0, 0}, {1, 1}},
        {&DefaultControls::CreateInputField, "", {160, 30}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateInputField, "Text", {-20, -13}, {0, 0}, {1, 1}},
        {&DefaultControls::CreateInputField, "Placeholder", {-20, -13}, {0, 0}, {1, 1}},
        {&DefaultControls::CreateDropdown, "Template", {0, 150}, {0, 0}, {1, 0}},
        {&DefaultControls::CreateDropdown, "Template/Viewport", {-18, 0}, {0, 0}, {1, 1}},
        {&DefaultControls::CreateDropdown, "Template/Viewport/Content", {0, 28}, {0, 1}, {1, 1}},
        {&DefaultControls::CreateDropdown, "Template/Viewport/Content/Item", {0, 20}, {0, 0.5f}, {1, 0.5f}},
        {&DefaultControls::CreateDropdown, "Arrow", {20, 20}, {1, 0.5f}, {1, 0.5f}},
        {&DefaultControls::CreateScrollView, "", {200, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {&DefaultControls::CreateScrollView, "Viewport/Content", {0, 300}, {0, 1}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        const GameObjectRef root = c.make({});
        EXPECT_FALSE(TransformRef(root.get_transform()).get_parent()) << root.get_name();
        // The first character of an empty path is the terminator, which selects the root.
        const GameObjectRef go = *c.path ? Child(root, c.path) : root;
        // Child() has already reported the missing object; the remaining rows still run.
        if (!go)
            continue;
        const RectTransformRef rect = RectOf(go);
        EXPECT_EQ(rect.get_sizeDelta(), c.sizeDelta) << root.get_name() << "/" << c.path;
        EXPECT_EQ(rect.get_anchorMin(), c.anchorMin) << root.get_name() << "/" << c.path;
        EXPECT_EQ(rect.get_anchorMax(), c.anchorMax) << root.get_name() << "/" << c.path;
    }
}

TEST_F(FactoryTest, ControlsAreWiredAndSelectablesHaveTheGreyTransitions)
{
    const GameObjectRef button = DefaultControls::CreateButton({});
    EXPECT_EQ(TransformRef(button.get_transform()).get_childCount(), 1);
    EXPECT_EQ(Child(button, "Text").GetComponent<Text>().GetWrapper()->get_text(), button.get_name());

    const GameObjectRef toggleObject = DefaultControls::CreateToggle({});
    Toggle& toggle = *toggleObject.GetComponent<Toggle>().GetWrapper();
    EXPECT_TRUE(toggle.get_isOn());
    EXPECT_EQ(toggle.get_graphic(), Child(toggleObject, "Background/Checkmark").GetComponent<Image>().GetWrapper());
    // With the size delta of -28 by -3, the label starts 23 from the left and 1 from the bottom,
    // and so ends 5 from the right and 2 from the top.
    EXPECT_EQ(RectOf(Child(toggleObject, "Label")).get_offsetMin(), Vector2(23, 1));

    const GameObjectRef sliderObject = DefaultControls::CreateSlider({});
    Slider& slider = *sliderObject.GetComponent<Slider>().GetWrapper();
    EXPECT_EQ(slider.get_direction(), Slider::LeftToRight);
    // The handle is what the transition colours tint, not the slider's background.
    EXPECT_EQ(slider.get_targetGraphic(),
              Child(sliderObject, "Handle Slide Area/Handle").GetComponent<Image>().GetWrapper());
    EXPECT_EQ(RectOf(Child(sliderObject, "Fill Area")).get_anchoredPosition(), Vector2(-5, 0));

    const GameObjectRef fieldObject = DefaultControls::CreateInputField({});
    InputField& field = *fieldObject.GetComponent<InputField>().GetWrapper();
    EXPECT_EQ(field.get_textComponent(), Child(fieldObject, "Text").GetComponent<Text>().GetWrapper());
    Text* placeholder = Child(fieldObject, "Placeholder").GetComponent<Text>().GetWrapper();
    EXPECT_EQ(field.get_placeholder(), placeholder);
    EXPECT_EQ(placeholder->get_fontStyle(), FontStyle::Italic);
    EXPECT_FLOAT_EQ(placeholder->get_color().a, 0.5f);
    // With rich text off, markup typed into the field shows as plain characters.
    EXPECT_FALSE(field.get_textComponent()->get_supportRichText());

    const GameObjectRef dropdownObject = DefaultControls::CreateDropdown({});
    Dropdown& dropdown = *dropdownObject.GetComponent<Dropdown>().GetWrapper();
    EXPECT_EQ(dropdown.get_options().size(), 3u);
    // The value starts at 0, so the caption shows the first option without the list having been
    // opened.
    EXPECT_EQ(dropdown.get_captionText()->get_text(), "Option A");
    // The template is a source for copies and stays inactive itself.
    EXPECT_FALSE(Child(dropdownObject, "Template").get_activeSelf());
    EXPECT_EQ(RectOf(Child(dropdownObject, "Template")).get_anchoredPosition(), Vector2(0, 2));
    const GameObjectRef scrollbar = Child(dropdownObject, "Template/Scrollbar");
    EXPECT_EQ(scrollbar.GetComponent<Scrollbar>().GetWrapper()->get_direction(), Scrollbar::BottomToTop);

    const GameObjectRef view = DefaultControls::CreateScrollView({});
    ScrollRect& scroll = *view.GetComponent<ScrollRect>().GetWrapper();
    EXPECT_EQ(scroll.get_verticalScrollbarVisibility(), ScrollRect::HideAndExpandView);
    EXPECT_FLOAT_EQ(scroll.get_horizontalScrollbarSpacing(), -3.0f);

    // One control of each selectable kind, including the scrollbar inside the dropdown template.
    // The red channel stands for the whole colour in these checks.
    for (Selectable* selectable :
         std::vector<Selectable*>{button.GetComponent<Button>().GetWrapper(), &toggle, &slider, &field, &dropdown,
                                  scrollbar.GetComponent<Scrollbar>().GetWrapper()})
    {
        const ColorBlock colors = selectable->get_colors();
        EXPECT_FLOAT_EQ(colors.highlightedColor.r, 0.882f);
        EXPECT_FLOAT_EQ(colors.pressedColor.r, 0.698f);
        EXPECT_FLOAT_EQ(colors.disabledColor.r, 0.521f);
        EXPECT_FLOAT_EQ(colors.normalColor.r, 1.0f);
    }
}

TEST_F(FactoryTest, LayersAreCopiedOnlyWhenAChildIsAttached)
{
    const GameObjectRef root = DefaultControls::CreateToggle({});
    EXPECT_EQ(Child(root, "Background/Checkmark").get_layer(), root.get_layer());
    root.set_layer(5);
    // The copy happened when the child was attached, so a later change on the root does not reach
    // it: the child stays on layer 0 while the root is on 5.
    EXPECT_EQ(Child(root, "Background/Checkmark").get_layer(), 0);
}

// ---- Dropdown ----

// Runs the test's action each time it is enabled: a script on the item template that changes
// the dropdown as each item of an opening list is made.
struct EnableHook : OrvaneEngine::EventSystems::UIBehaviour
{
    // Without an action this does nothing, so items built in other tests or after the action is
    // cleared are not affected.
    void OnEnable() override
    {
        if (s_Action)
            s_Action();
    }
    // Static because the dropdown makes the copies itself, and a test has no chance to give each
    // copy its own action.
    static inline std::function<void()> s_Action;
};

class DropdownTest : public FactoryTest
{
protected:
    void SetUp() override
    {
        FactoryTest::SetUp();
        ManagedClassBuilder(m_TestImage, "Tests", "EnableHook")
            .Parent(OrvaneEngine::EventSystems::UIBehaviour::Class())
            .CppType<EnableHook>();
    }
    void TearDown() override
    {
        // The action may hold references to locals of a test that has ended, so it is cleared
        // before the tear-down can enable or destroy objects.
        EnableHook::s_Action = nullptr;
        FactoryTest::TearDown();
    }
    // Places a factory dropdown on the canvas, with the position measured from the canvas centre,
    // and connects it to the log. A second call in one test leaves the first dropdown in place,
    // and m_Root then refers to the newer one.
    Dropdown& MakeDropdown(Vector2 position = Vector2(0, 0))
    {
        m_Root = Place(DefaultControls::CreateDropdown({}));
        RectOf(m_Root).set_anchoredPosition(position);
        Dropdown& dropdown = *m_Root.GetComponent<Dropdown>().GetWrapper();
        dropdown.get_onValueChanged()->AddListener(OrvaneAction<int32_t>::Bind<&ValueLog::Changed>(&log));
        // Runs one frame on the placed dropdown before a test opens it.
        Frame();
        return dropdown;
    }
    // Valid while the list is open. The index is that of the option, and nothing checks its range,
    // so tests compare the item count or open a list of known length first.
    static Toggle& ItemToggle(Dropdown& dropdown, int i) { return *dropdown.Items()[i]->get_toggle(); }
    GameObjectRef m_Root;
};

TEST_F(DropdownTest, OpeningShowsOneItemPerOptionWithTheCurrentOneOn)
{
    Dropdown& dropdown = MakeDropdown();
    dropdown.set_value(1);
    // Drops the notification from set_value, so the last check shows that opening raises nothing
    // although it turns the toggle of item 1 on.
    log.values.clear();
    dropdown.Show();
    ASSERT_TRUE(dropdown.DropdownList());
    ASSERT_EQ(dropdown.Items().size(), 3u);
    EXPECT_FALSE(ItemToggle(dropdown, 0).get_isOn());
    EXPECT_TRUE(ItemToggle(dropdown, 1).get_isOn());
    EXPECT_EQ(dropdown.Items()[2]->get_text()->get_text(), "Option C");
    // Three items of 20 and the template's margins of 4 above and below; the 150 list shrinks.
    const RectTransformRef list = RectOf(dropdown.DropdownList());
    EXPECT_FLOAT_EQ(list.get_rect().get_height(), 68.0f);
    // Measured from the bottom of the 68 high content: 68 less the margin of 4 and half an item,
    // 10, is 54.
    EXPECT_EQ(RectOf(dropdown.Items()[0]->get_rectTransform().get_gameObject()).get_anchoredPosition().y, 54.0f);
    EXPECT_TRUE(dropdown.Blocker());
    EXPECT_TRUE(log.values.empty());
}

TEST_F(DropdownTest, ChoosingAnItemSetsTheValueOnceAndClosesAfterTheFade)
{
    Dropdown& dropdown = MakeDropdown();
    dropdown.Show();
    // Switching a toggle on stands in for a click on the item.
    ItemToggle(dropdown, 2).set_isOn(true);
    EXPECT_EQ(dropdown.get_value(), 2);
    // One entry: the toggle of the earlier choice must not raise a second change.
    EXPECT_EQ(log.values, std::vector<int32_t>{2});
    EXPECT_EQ(dropdown.get_captionText()->get_text(), "Option C");
    // The blocker goes at once, while the list object stays until the fade is over.
    EXPECT_FALSE(dropdown.Blocker());
    // While it fades out it cannot open again.
    Step(0.05);
    // The list seen after this click is still the old one; the missing blocker is what shows that
    // no new list was opened.
    dropdown.OnPointerClick(*Scripting::New<ES::PointerEventData>(ES::EventSystem::get_current()));
    EXPECT_TRUE(dropdown.DropdownList());
    EXPECT_FALSE(dropdown.Blocker());
    // This makes 0.25 seconds since the choice. The further step of 0.05 gives the removal another
    // frame.
    Step(0.2);
    Step(0.05);
    EXPECT_FALSE(dropdown.DropdownList());
    dropdown.Show();
    EXPECT_TRUE(dropdown.DropdownList());
}

TEST_F(DropdownTest, ClickingTheBlockerClosesWithoutAChange)
{
    Dropdown& dropdown = MakeDropdown();
    dropdown.Show();
    const GameObjectRef blocker = dropdown.Blocker();
    ASSERT_TRUE(blocker);
    Canvas* canvas = blocker.GetComponent<Canvas>().GetWrapper();
    // One below the list, so the blocker lies directly under it and does not cover the items.
    EXPECT_EQ(canvas->get_sortingOrder(), Dropdown::kListSortingOrder - 1);
    // Invokes the click event directly, so neither a raycast nor a pointer event is involved.
    blocker.GetComponent<Button>().GetWrapper()->get_onClick()->Invoke();
    EXPECT_FALSE(dropdown.Blocker());
    EXPECT_EQ(dropdown.get_value(), 0);
    EXPECT_TRUE(log.values.empty());
}

TEST_F(DropdownTest, AListNearTheBottomOpensUpwards)
{
    // The canvas reaches from -200 to 200, so the dropdown's centre is 20 above the bottom edge,
    // too little for a list 68 high. At 100, further down, there are 300 units below the centre.
    Dropdown& low = MakeDropdown(Vector2(0, -180));
    low.Show();
    // With the pivot at 0 the list grows upwards from its bottom edge; with 1 it hangs down from
    // its top edge.
    EXPECT_FLOAT_EQ(RectOf(low.DropdownList()).get_pivot().y, 0.0f);
    Dropdown& middle = MakeDropdown(Vector2(0, 100));
    middle.Show();
    EXPECT_FLOAT_EQ(RectOf(middle.DropdownList()).get_pivot().y, 1.0f);
}

TEST_F(DropdownTest, AValueBeyondTheOptionsIsClampedAndAlwaysRaised)
{
    Dropdown& dropdown = MakeDropdown();
    dropdown.set_value(10);
    // The new value is compared before it is clamped: 10 differs from the stored 2, so the change
    // is raised again with 2. Setting 2 itself matches and raises nothing.
    dropdown.set_value(10);
    EXPECT_EQ(dropdown.get_value(), 2);
    EXPECT_EQ(log.values, (std::vector<int32_t>{2, 2}));
    dropdown.set_value(2);
    EXPECT_EQ(log.values.size(), 2u);
}

TEST_F(DropdownTest, ATemplateWhoseItemTextIsNotUnderTheItemNeverOpens)
{
    Dropdown& dropdown = MakeDropdown();
    // The caption lies outside the template's item, so the template check fails.
    dropdown.set_itemText(dropdown.get_captionText());
    CapturedLog captured;
    dropdown.Show();
    // The second attempt reports the error again, so a failed check is not remembered as done.
    dropdown.Show();
    EXPECT_FALSE(dropdown.DropdownList());
    EXPECT_EQ(captured.Count("Item Text must be on the item"), 2u);
    EXPECT_FALSE(Child(m_Root, "Template").get_activeSelf());
}

TEST_F(DropdownTest, ADropdownDisabledWhileOpenOpensAgainLater)
{
    Dropdown& dropdown = MakeDropdown();
    dropdown.Show();
    BehaviourRef(&dropdown).set_enabled(false);
    // Disabling removes the list at once. No time passes here, so there is no fade to wait for.
    EXPECT_FALSE(dropdown.DropdownList());
    EXPECT_FALSE(dropdown.Blocker());
    // Stale items or a leftover blocker would get in the way of the opening below.
    EXPECT_TRUE(dropdown.Items().empty());
    BehaviourRef(&dropdown).set_enabled(true);
    dropdown.Show();
    EXPECT_TRUE(dropdown.DropdownList());
}
// A script on the item template that replaces the options while the list is built: each item
// is made from the option it was started with, and the list ends with the options left.
TEST_F(DropdownTest, OptionsReplacedWhileTheListIsBuiltAreReadSafely)
{
    Dropdown& dropdown = MakeDropdown();
    // Added to the template's item, so every copy made for the list carries it. The template is
    // inactive at this point, so adding it does not run OnEnable.
    ASSERT_TRUE(Child(m_Root, "Template/Viewport/Content/Item").AddComponent<EnableHook>());
    bool replaced = false;
    EnableHook::s_Action = [&]
    {
        // Once the list stands, the next to wake is the first item's copy.
        if (dropdown.DropdownList() && !replaced)
        {
            // Set before the options change, so an item enabled as a result does not replace them
            // again.
            replaced = true;
            dropdown.set_options({Dropdown::OptionData(std::string("Replaced"))});
        }
    };
    dropdown.Show();
    // The lambda refers to locals of this test and has done its work once the list is open.
    EnableHook::s_Action = nullptr;
    ASSERT_TRUE(dropdown.DropdownList());
    // The first item had taken Option A before it woke and replaced the three options with one.
    // The build then finds no second option and stops after one item.
    ASSERT_EQ(dropdown.Items().size(), 1u);
    EXPECT_EQ(dropdown.Items()[0]->get_text()->get_text(), "Option A");
    // The caption follows the new options at once, while the item already made keeps its old text.
    EXPECT_EQ(dropdown.get_captionText()->get_text(), "Replaced");
}
} // namespace
} // namespace UITesting
