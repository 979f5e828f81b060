// Control ids, state objects, display targets, the calls around OnGUI and the clip stack's
// script face, through real OnGUI calls where the behaviour depends on being inside one.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIClip.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OrvaneEngine
{
namespace
{
using IMGUIScriptTesting::GUIScriptProbe;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// A base and a derived class, to tell the lookup by exact class from the one that also accepts
// derived classes.
struct BaseState : MonoObject
{
};
struct DerivedState : BaseState
{
};

// Its OnGUI is empty because the tests read just the attribute declared on the method.
struct TargetedProbe : OrvaneEngine::MonoBehaviour
{
    void OnGUI() {}
};

class GUIUtilityScriptTest : public IMGUIScriptTesting::IMGUIScriptTest
{
protected:
    // A behaviour class whose OnGUI declares the given attribute arguments (none: no attribute).
    MonoClass* ClassWithTarget(const char* name, const std::vector<MonoAttributeArgument>* arguments)
    {
        ManagedClassBuilder builder(m_TestImage, "Tests", name);
        builder.Parent(ClassNamed("OrvaneEngine", "MonoBehaviour")).CppType<TargetedProbe>();
        ManagedClassBuilder::MethodSpec method;
        method.name = "OnGUI";
        method.invoker = &ManagedBinding::Invoke<&TargetedProbe::OnGUI>;
        // Null and an empty list differ: null declares no attribute, while an empty list declares
        // one built without arguments.
        if (arguments != nullptr)
            method.attributes.emplace_back(mono_orvane_class_for_cpp_type(typeid(GUITargetAttribute)), *arguments);
        builder.AddMethod(method);
        return builder;
    }
    // Rounds to three decimals, since a point taken through a rotation comes back with small float
    // errors and would fail an exact comparison.
    static Vector2 Near(const Vector2& v)
    {
        return Vector2(std::round(v.x * 1000) / 1000, std::round(v.y * 1000) / 1000);
    }
};

TEST_F(GUIUtilityScriptTest, StateObjectsAreFoundByExactClassAndQueriedByBaseClass)
{
    DerivedState* derived = GUIUtility::GetStateObject<DerivedState>(4001);
    // Asking again for the same id and class returns the object already made instead of a new one.
    EXPECT_EQ(GUIUtility::GetStateObject<DerivedState>(4001), derived);
    EXPECT_EQ(GUIUtility::QueryStateObject<BaseState>(4001), derived);
    EXPECT_EQ(GUIStateObjects::QueryStateObject<DerivedState>(4001), derived);

    // The base class is not the exact class: a new base object takes the id's place.
    BaseState* base = GUIUtility::GetStateObject<BaseState>(4001);
    // Both are compared as MonoObject pointers, so the check is about object identity and not
    // about their static types.
    EXPECT_NE(static_cast<MonoObject*>(base), static_cast<MonoObject*>(derived));
    // An id that holds an object of an unrelated or less derived class gives null; an id that
    // holds nothing throws, as the last check shows.
    EXPECT_EQ(GUIUtility::QueryStateObject<DerivedState>(4001), nullptr);
    EXPECT_EQ(GUIUtility::QueryStateObject<BaseState>(4001), base);

    // A repeated request must find the existing entry, so the number of entries stays as it was.
    const size_t entries = GUIStateObjects::GetCountForTests();
    GUIUtility::GetStateObject<BaseState>(4001);
    EXPECT_EQ(GUIStateObjects::GetCountForTests(), entries);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { GUIUtility::QueryStateObject<BaseState>(4999); }),
              "KeyNotFoundException: GUIStateObjects: no state object for control 4999");
}

TEST_F(GUIUtilityScriptTest, TheClassObjectFormsMatchTheSameWayAndRefuseAClassTheyCannotCreate)
{
    struct TypedBase : MonoObject
    {
    };
    struct TypedDerived : TypedBase
    {
    };
    MonoClass* base = ManagedClassBuilder(m_TestImage, "Tests", "TypedStateBase")
                          .Parent(mono_orvane_defaults().objectClass)
                          .CppType<TypedBase>();
    MonoClass* derived =
        ManagedClassBuilder(m_TestImage, "Tests", "TypedStateDerived").Parent(base).CppType<TypedDerived>();
    // Shares its C++ type with the class above, so being abstract is what makes the difference
    // when it is refused.
    MonoClass* abstract =
        ManagedClassBuilder(m_TestImage, "Tests", "TypedStateAbstract").Parent(base).Abstract().CppType<TypedDerived>();

    MonoObject* made = GUIUtility::GetStateObject(derived, 4101);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(mono_object_get_class(made), derived);
    // The object is an instance of the C++ type registered for the class, not a bare MonoObject.
    EXPECT_NE(dynamic_cast<TypedDerived*>(made), nullptr);
    EXPECT_EQ(GUIStateObjects::GetStateObject(derived, 4101), made);
    EXPECT_EQ(GUIUtility::QueryStateObject(base, 4101), made); // derived classes answer a query
    EXPECT_EQ(GUIUtility::QueryStateObject(derived, 4101), made);

    MonoObject* replaced = GUIUtility::GetStateObject(base, 4101); // not the exact class
    EXPECT_NE(replaced, made);
    EXPECT_EQ(mono_object_get_class(replaced), base);
    EXPECT_EQ(GUIUtility::QueryStateObject(derived, 4101), nullptr);

    {
        CapturedLog log;
        // The id already holds an object of another class. The refused request returns null and
        // logs the class by name, and it must not throw that object away first.
        EXPECT_EQ(GUIUtility::GetStateObject(abstract, 4101), nullptr);
        EXPECT_TRUE(log.Contains("TypedStateAbstract")) << log.Text();
    }
    EXPECT_EQ(GUIUtility::QueryStateObject(base, 4101), replaced); // the refused class left it
    EXPECT_EQ(ScriptExceptionRaisedBy([base] { GUIUtility::QueryStateObject(base, 4998); }),
              "KeyNotFoundException: GUIStateObjects: no state object for control 4998");
    EXPECT_EQ(ScriptExceptionRaisedBy([] { GUIUtility::GetStateObject(nullptr, 4101); }),
              "ArgumentException: GUIStateObjects: the state object's class is null.");
}

TEST_F(GUIUtilityScriptTest, TargetAttributesMaskTheirDisplaysModulo32)
{
    // Each display sets the bit of its number modulo 32: displays 0 and 3 give 1 + 8 = 9, display
    // 33 gives bit 1, and display 35 gives bit 3. Without arguments all bits are set, which reads
    // as -1.
    EXPECT_EQ(GUITargetAttribute(0, 3).get_displayMask(), 9);
    EXPECT_EQ(GUITargetAttribute(1, 1).get_displayMask(), 2);
    EXPECT_EQ(GUITargetAttribute(33).get_displayMask(), 2);
    EXPECT_EQ(GUITargetAttribute().get_displayMask(), -1);
    EXPECT_EQ(GUITargetAttribute(0, 1, {4, 35}).get_displayMask(), 1 | 2 | 16 | 8);

    const std::vector<MonoAttributeArgument> twoDisplays = {int32_t(0), int32_t(3)};
    const std::vector<MonoAttributeArgument> noDisplay = {};
    // A method without the attribute and one with an empty attribute both report -1 as the
    // attribute's value. The display query turns that into mask 1, display 0 alone, while an
    // explicit mask such as 9 passes through unchanged.
    const struct
    {
        const char* name;
        const std::vector<MonoAttributeArgument>* arguments;
        int attrValue;
        int displays;
    } cases[] = {
        {"OnDisplaysZeroAndThree", &twoDisplays, 9, 9},
        {"WithoutTarget", nullptr, -1, 1},
        {"WithEmptyTarget", &noDisplay, -1, 1},
    };
    for (const auto& c : cases)
    {
        MonoClass* klass = ClassWithTarget(c.name, c.arguments);
        ScriptRef<MonoString> onGUI(mono_string_new_wrapper("OnGUI"));
        EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(scripting_class_get_object(klass), onGUI.Get()),
                  c.attrValue)
            << c.name;
        EXPECT_EQ(GetIIMGUI()->QueryGUIDisplayTarget(klass), c.displays) << c.name;
    }
}

TEST_F(GUIUtilityScriptTest, OnlyAnExitGUIAtMostOneLevelDownEndsGUINormally)
{
    ScriptRef<MonoException> exit(new ExitGUIException());
    // The exit counts when it is the exception itself or its direct inner exception. In "deeper"
    // it sits two levels down and is no longer recognised; null and an unrelated exception are
    // refused as well.
    const struct
    {
        MonoObject* exception;
        bool handled;
    } cases[] = {
        {nullptr, false},
        {exit.Get(), true},
        {new System::ArgumentException("wrapped", exit), true},
        {new System::ArgumentException("deeper", new System::InvalidOperationException("middle", exit)), false},
        {new System::ArgumentException("plain"), false},
    };
    for (const auto& c : cases)
    {
        // Keeps the case's exception referenced for as long as the call works on it.
        ScriptRef<MonoObject> held(c.exception);
        EXPECT_EQ(GUIUtility::EndGUIFromException(c.exception), c.handled);
    }
}

TEST_F(GUIUtilityScriptTest, ExitGUIStopsOnGUIWithoutAnErrorAndOtherExceptionsAreLogged)
{
    GUIScriptProbe& probe = AddProbe();
    bool after = false;
    probe.draw = [&]
    {
        // ExitGUI leaves by throwing, so the line after it must not run.
        GUIUtility::ExitGUI();
        after = true;
    };
    BehaviourScriptTesting::Events().clear();
    // Emptied first, so that the checks below see just what this test's own events raise.
    ScriptingTesting::ScriptExceptions().clear();
    Send(7);
    EXPECT_FALSE(after);
    EXPECT_TRUE(ScriptingTesting::ScriptExceptions().empty());
    // The same probe now throws an ordinary exception, which has to end up among the recorded
    // script exceptions.
    probe.draw = [] { throw System::InvalidOperationException("broken GUI"); };
    Send(7);
    EXPECT_FALSE(ScriptingTesting::ScriptExceptions().empty());
}

TEST_F(GUIUtilityScriptTest, ControlIDsAreStableForAFixedCallOrderAndFreshAfterAChange)
{
    GUIScriptProbe& probe = AddProbe();
    bool withFirst = true;
    std::vector<std::vector<int>> ids;
    probe.draw = [&]
    {
        // The reference holds for this pass only: the next pass appends to the outer vector, which
        // may then move its elements.
        std::vector<int>& pass = ids.emplace_back();
        if (withFirst)
            pass.push_back(GUIUtility::GetControlID(11, FocusType::Native));
        pass.push_back(GUIUtility::GetControlID(22, FocusType::Keyboard));
        pass.push_back(GUIUtility::GetControlID(22, FocusType::Passive));
        // Each sent event runs OnGUI twice, a layout pass and then the event's own, so this branch
        // runs in the second pass of the mouse press alone.
        if (Event::get_current()->get_rawType() == EventType::MouseDown)
        {
            Event::get_current()->Use();
            pass.push_back(GUIUtility::GetControlID(33, FocusType::Native));
        }
    };
    // The two sends give four passes: ids[0] and ids[1] come from the repaint, ids[2] and ids[3]
    // from the press. The same calls in the same order get the same ids in all four.
    Send(7);
    Send(0, 5, 5);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[2], ids[0]);
    ASSERT_EQ(ids[3].size(), 4u);
    EXPECT_EQ(std::vector<int>(ids[3].begin(), ids[3].begin() + 3), ids[0]);
    // Once the event is used, GetControlID answers -1 instead of handing out an id.
    EXPECT_EQ(ids[3][3], -1); // the event is used

    // Dropping the first call: the hint-22 calls still find their own entries.
    withFirst = false;
    Send(7);
    // Ids are matched by hint and then by order, so the two calls with hint 22 still get their
    // own, each one place earlier in the list.
    EXPECT_EQ(ids.back(), (std::vector<int>{ids[0][1], ids[0][2]}));

    // Outside OnGUI every call is a fresh id, never one handed out before.
    const int outside = GUIUtility::GetControlID(22, FocusType::Native);
    const int permanent = GUIUtility::GetPermanentControlID();
    // New ids keep growing, and permanent ones come from the same rising sequence, so neither kind
    // can collide with an id that is still in use.
    EXPECT_GT(outside, *std::max_element(ids[0].begin(), ids[0].end()));
    EXPECT_GT(permanent, outside);
    EXPECT_GT(GUIUtility::GetControlID(22, FocusType::Native), permanent);
}

// A matrix with a value that is no finite number, or whose inverse has one, has no use as the
// GUI matrix: every point through it is lost, and a window declared under it and dragged would
// keep a position that is no number for good. It is refused as a flat matrix is.
TEST_F(GUIUtilityScriptTest, AMatrixWithNoFiniteValueIsRefusedAndTheWindowsStayWhereTheyCanBeSeen)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        int element; // of the scale-2 matrix, columns first
        float value;
    } cases[] = {{"a NaN scale", 0, nan},
                 {"an infinite offset", 12, inf},
                 {"a NaN perspective term", 3, nan},
                 {"an infinite w", 15, -inf}};
    // The window's function makes it draggable, which is how a bad matrix would get into its
    // stored position.
    ScriptRef<GUI::WindowFunction> drag = GUI::WindowFunction::Make([](int) { GUI::DragWindow(); });
    Matrix4x4 bad;
    int windowID = 0;
    Rect placed;
    Matrix4x4 seen;
    Vector2 mouse;
    AddProbe().draw = [&]
    {
        // A valid matrix goes in first, so a refusal shows as this scale still being in force
        // afterwards.
        GUI::set_matrix(Matrix4x4::Scale(Vector3(2, 2, 1)));
        GUI::set_matrix(bad);
        seen = GUI::get_matrix();
        mouse = Event::get_current()->get_mousePosition();
        // The returned rectangle is fed back in on the next pass, so a drag adds to the window's
        // last position.
        placed = GUI::Window(windowID, placed, drag.Get(), "w");
        GUI::set_matrix(Matrix4x4::get_identity());
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Elements count down the columns: 3 is m30, 12 is m03 and 15 is m33. Each case starts
        // again from the good scale and spoils one element.
        bad = Matrix4x4::Scale(Vector3(2, 2, 1));
        (&bad.m00)[c.element] = c.value;
        // A new id for each case keeps one window's state from reaching the next.
        ++windowID;
        placed = Rect(10, 10, 40, 40);
        // A log for each case, so that a warning from an earlier matrix cannot satisfy this check.
        CapturedLog log;
        Send(7, 40, 40);
        EXPECT_TRUE(log.Contains("Ignoring invalid matrix"));
        EXPECT_EQ(seen.m00, 2.0f);
        EXPECT_EQ(seen.m11, 2.0f);
        EXPECT_EQ(seen.m30, 0.0f);
        EXPECT_EQ(seen.m03, 0.0f);
        EXPECT_EQ(seen.m33, 1.0f);
        EXPECT_EQ(mouse, Vector2(20, 20)); // through the scale that stayed
        // Under the scale of 2 the press at (40, 40) is (20, 20), inside the window. The drag to
        // (60, 50) is (30, 25), a move of (10, 5), which takes the window from (10, 10) to (20,
        // 15).
        Send(0, 40, 40);
        Send(3, 60, 50);
        Send(1, 60, 50);
        Send(7, 60, 50);
        // Moved by half the mouse's way, under the scale.
        EXPECT_EQ(placed, Rect(20, 15, 40, 40)) << placed.m_XMin << ", " << placed.m_YMin;
    }
}

TEST_F(GUIUtilityScriptTest, GUICodeChecksItRunsInsideOnGUI)
{
    // rfind with position 0 is a test for a prefix: the kind of exception is checked and its
    // message left open.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { GUIUtility::CheckOnGUI(); }).rfind("ArgumentException: ", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { GUI::Label(Rect(0, 0, 10, 10), std::string("x")); })
                  .rfind("ArgumentException: ", 0),
              0u);
    GUIScriptProbe& probe = AddProbe();
    // Starts with a text no exception would give, so a draw function that did not run cannot pass
    // for one that raised nothing.
    std::string raised = "not run";
    probe.draw = [&] { raised = ScriptExceptionRaisedBy([] { GUIUtility::CheckOnGUI(); }); };
    Send(7);
    EXPECT_EQ(raised, "");
}

TEST_F(GUIUtilityScriptTest, ScalingUnclipsThePivotThroughTheMatrixAndRotationDoesNot)
{
    GUIScriptProbe& probe = AddProbe();
    const Vector2 pivot(10, 0);
    Vector2 before, afterScale, afterRotateRotated, afterRotatePlain;
    Rect screen;
    probe.draw = [&]
    {
        // Measured on the repaint alone, so the layout pass does not take part.
        if (Event::get_current()->get_rawType() != EventType::Repaint)
            return;
        // A quarter turn carries the pivot (10, 0) to (0, 10).
        GUI::set_matrix(Matrix4x4::TRS(Vector3(), Quaternion::Euler(0, 0, 90), Vector3(1, 1, 1)));
        before = GUIClip::Unclip(pivot);
        GUIUtility::ScaleAroundPivot(Vector2(2, 2), pivot);
        afterScale = GUIClip::Unclip(pivot);
        // The rotated matrix is set anew, so the scaling above has no part in what the rotation is
        // measured against.
        GUI::set_matrix(Matrix4x4::TRS(Vector3(), Quaternion::Euler(0, 0, 90), Vector3(1, 1, 1)));
        GUIUtility::RotateAroundPivot(30, pivot);
        afterRotateRotated = GUIClip::Unclip(pivot);
        GUI::set_matrix(Matrix4x4::get_identity());
        GUIUtility::RotateAroundPivot(30, pivot);
        afterRotatePlain = GUIClip::Unclip(pivot);
        // Back to identity before the clip is pushed, so the screen rectangle shows the clip's
        // offset alone: (1, 2) in a clip at (10, 20) is (11, 22), with its size kept.
        GUI::set_matrix(Matrix4x4::get_identity());
        GUIClip::Push(Rect(10, 20, 100, 100), Vector2(), Vector2(), false);
        screen = GUIUtility::GUIToScreenRect(Rect(1, 2, 30, 40));
        GUIClip::Pop();
    };
    Send(7);
    EXPECT_EQ(Near(before), Vector2(0, 10));
    EXPECT_EQ(Near(afterScale), Near(before)); // the pivot stays where the rotation put it
    EXPECT_NE(Near(afterRotateRotated), Near(before));
    // Under an identity matrix the pivot's own coordinates and its unclipped ones agree, so here
    // the rotation does leave it in place.
    EXPECT_EQ(Near(afterRotatePlain), pivot);
    EXPECT_EQ(screen, Rect(11, 22, 30, 40));
}

TEST_F(GUIUtilityScriptTest, ClipAreasCutTheirParentsAndMoveThePointsInside)
{
    GUIScriptProbe& probe = AddProbe();
    Rect top, cut, movedRect;
    Vector2 scaledPoint, cutOrigin;
    // Both start as the opposite of what is expected, so the checks fail if the draw function does
    // not run.
    bool insideOuter = false, insideOther = true;
    probe.draw = [&]
    {
        if (Event::get_current()->get_rawType() != EventType::Repaint)
            return;
        GUIClip::Push(Rect(10, 0, 50, 50), Vector2(), Vector2(), false);
        top = GUIClip::GetTopRect();
        insideOuter = GUIClip::get_enabled();
        // Starts 5 pixels left of its parent, so it spans 5 to 25 on screen. The parent begins at
        // 10, which leaves 10 to 25, a width of 15, while the group's own origin still maps to 5.
        GUIClip::Push(Rect(-5, 0, 20, 20), Vector2(), Vector2(), false);
        cut = GUIClip::get_topmostRect();
        cutOrigin = GUIClip::Unclip(Vector2(0, 0));
        GUIClip::Pop();
        // Lies at (40, 30) on screen, away from the mouse at (20, 20), which the outer group does
        // contain.
        GUIClip::Push(Rect(30, 30, 10, 10), Vector2(), Vector2(), false);
        insideOther = GUIClip::get_enabled();
        GUIClip::Pop();
        GUI::set_matrix(Matrix4x4::Scale(Vector3(2, 2, 1)));
        // The matrix is applied before the clip's offset: (5, 5) doubles to (10, 10), and the clip
        // at x = 10 moves it to (20, 10).
        scaledPoint = GUIClip::Unclip(Vector2(5, 5));
        // The rectangle form adds the clip's offset and leaves the matrix out, so its position and
        // size stay unscaled.
        movedRect = GUIClip::Unclip(Rect(5, 5, 1, 1));
        GUI::set_matrix(Matrix4x4::get_identity());
        GUIClip::Pop();
    };
    Send(7, 20, 20);
    EXPECT_EQ(top, Rect(10, 0, 50, 50));
    EXPECT_TRUE(insideOuter);
    EXPECT_FALSE(insideOther);     // the mouse is outside the innermost group
    EXPECT_EQ(cut.get_x(), 10.0f); // cut at the parent's left edge...
    EXPECT_EQ(cut.get_width(), 15.0f);
    EXPECT_EQ(cutOrigin, Vector2(5, 0)); // ...while its points keep their places
    EXPECT_EQ(scaledPoint, Vector2(20, 10));
    EXPECT_EQ(movedRect, Rect(15, 5, 1, 1));
}
} // namespace
} // namespace OrvaneEngine
