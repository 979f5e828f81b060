/*
 * Checks the life cycle of UI components, the engine notifications they receive, the helpers
 * behind property setters and the two deferred destroy calls. The component tests build a small
 * tree from text, change it through engine or scripting calls and read the result back through
 * references or a shared event list. The setter tests need equality to be exact, because the
 * returned flag says whether a value was stored as a change. NaN, destroyed objects and equal but
 * separate instances are the cases where the helpers differ from a plain comparison.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RectOffset.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Misc.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace UITesting
{
namespace
{
using BehaviourScriptTesting::Events;
using OrvaneEngine::Color;
namespace SetProperty = OrvaneEngine::UI::SetPropertyUtility;

class UIBehaviourTest : public UIHostTest
{
};

TEST_F(UIBehaviourTest, IsActiveNeedsTheComponentEnabledAndItsObjectActive)
{
    Build(R"(
Root: MessageProbe
  Child: MessageProbe
)");
    MessageProbe& root = Get<MessageProbe>("Root");
    MessageProbe& child = Get<MessageProbe>("Child");
    EXPECT_TRUE(root.IsActive());
    EXPECT_TRUE(child.IsActive());
    Object("Root").Deactivate(Orvane::kNormalDeactivate); // the child stays enabled, under an inactive parent
    EXPECT_FALSE(child.IsActive());
    Object("Root").Activate();
    // The root is active again here, so the child's own enabled flag is the one thing that can
    // make it inactive, and the root must not be affected by it.
    OrvaneEngine::BehaviourRef(&child).set_enabled(false);
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(root.IsActive());
}

TEST_F(UIBehaviourTest, ADestroyedComponentReadsDestroyedAndInactiveOnEveryReferenceHeld)
{
    Build("Gone: MessageProbe");
    // Taken before the destroy, because the calls after it go through this reference and not
    // through a new lookup by name.
    ScriptRef<MessageProbe> held(&Get<MessageProbe>("Gone"));
    EXPECT_FALSE(held->IsDestroyed());
    DestroyObjectHighLevel(&Object("Gone"));
    EXPECT_TRUE(held->IsDestroyed());
    EXPECT_FALSE(held->IsActive());
}

TEST_F(UIBehaviourTest, EngineNotificationsReachTheOverridesByName)
{
    Build(R"(
Parent: MessageProbe
  Child: MessageProbe
Other
)");
    // Drops whatever building the tree recorded, so an entry found later comes from the resize or
    // the move below.
    Events().clear();
    static_cast<UI::RectTransform&>(Object("Child").GetComponentTransform()).SetSizeDelta(Vector2f(30.0f, 40.0f));
    // One move has to notify both sides: the child before and after its parent changes, and the
    // old parent about its children. "Other" has no probe, so it records nothing.
    Object("Child").GetComponentTransform().SetParent(&Object("Other").GetComponentTransform(),
                                                      Transform::kLocalPositionStays);
    const std::vector<std::string>& events = Events();
    // Looks for an entry anywhere in the list; neither the order of the notifications nor repeats
    // are checked.
    auto has = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) != events.end(); };
    EXPECT_TRUE(has("Child:OnRectTransformDimensionsChange"));
    EXPECT_TRUE(has("Child:OnBeforeTransformParentChanged"));
    EXPECT_TRUE(has("Child:OnTransformParentChanged"));
    EXPECT_TRUE(has("Parent:OnTransformChildrenChanged"));
    // A notification a class leaves to the base arrives and does nothing.
    Orvane::GameObject& plain = MakeRect("Plain");
    auto& element = static_cast<OrvaneEngine::UI::LayoutElement&>(AddScript(plain, "LayoutElement"));
    element.OnCanvasGroupChanged();
    EXPECT_FALSE(element.IsDestroyed());
}

// ---- Property setters ----

TEST(SetPropertyUtilityTest, EqualValuesAreNotStoredAndReportFalse)
{
    // Each setter captures its variable by reference, so the cases depend on their order: every
    // one starts from what the earlier ones stored. The number goes 1.5, 1.5, 2, NaN, NaN and
    // reports a change only for 2 and the first NaN. Colours treat NaN differently: setting the
    // same NaN colour twice counts as a change both times.
    struct Case
    {
        const char* what;
        std::function<bool()> set;
        bool changed;
    };
    Color color(0.1f, 0.2f, 0.3f, 1.0f);
    float number = 1.5f;
    float nan = std::nanf("");
    bool flag = true;
    int count = 3;
    OrvaneEngine::Vector2 vector(1.0f, 2.0f);
    const Case cases[] = {
        {"same colour", [&] { return SetProperty::SetColor(color, Color(0.1f, 0.2f, 0.3f, 1.0f)); }, false},
        {"alpha only", [&] { return SetProperty::SetColor(color, Color(0.1f, 0.2f, 0.3f, 0.5f)); }, true},
        {"NaN colour component", [&] { return SetProperty::SetColor(color, Color(nan, 0.2f, 0.3f, 0.5f)); }, true},
        {"NaN colour again", [&] { return SetProperty::SetColor(color, Color(nan, 0.2f, 0.3f, 0.5f)); }, true},
        {"float 1.5 to 1.5", [&] { return SetProperty::SetStruct(number, 1.5f); }, false},
        {"float to 2", [&] { return SetProperty::SetStruct(number, 2.0f); }, true},
        {"float NaN", [&] { return SetProperty::SetStruct(number, nan); }, true},
        {"float NaN to NaN", [&] { return SetProperty::SetStruct(number, nan); }, false},
        {"bool same", [&] { return SetProperty::SetStruct(flag, true); }, false},
        {"int changed", [&] { return SetProperty::SetStruct(count, 4); }, true},
        {"equatable same", [&] { return SetProperty::SetEquatableStruct(vector, OrvaneEngine::Vector2(1, 2)); }, false},
        {"equatable changed", [&] { return SetProperty::SetEquatableStruct(vector, OrvaneEngine::Vector2(1, 3)); },
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.set(), c.changed) << c.what;
    // The final values show that a reported change was also stored: alpha from the colour cases, 4
    // over 3, and y = 3 over 2.
    EXPECT_EQ(color.a, 0.5f);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(vector.y, 3.0f);
}

TEST_F(UIBehaviourTest, SetClassTestsTheHandleNotTheObjectForNull)
{
    Build(R"(
A
B
Gone
)");
    using OrvaneEngine::RectTransformRef;
    // This one handle goes through null, A, A again and B. The second lookup of A makes a separate
    // handle to the same transform, which must count as equal.
    RectTransformRef current;
    EXPECT_FALSE(SetProperty::SetClass(current, RectTransformRef())) << "null to null";
    EXPECT_TRUE(SetProperty::SetClass(current, Rect("A"))) << "null to an object";
    EXPECT_FALSE(SetProperty::SetClass(current, Rect("A"))) << "to an equal handle";
    EXPECT_TRUE(SetProperty::SetClass(current, Rect("B")));
    // The handle is fetched while the object still exists, then outlives it.
    RectTransformRef dead = Rect("Gone");
    DestroyObjectHighLevel(&Object("Gone"));
    // A destroyed object's handle is not empty: null to it is a change.
    RectTransformRef empty;
    EXPECT_TRUE(SetProperty::SetClass(empty, dead));
    // ...and it equals null, so setting null over it is not.
    EXPECT_FALSE(SetProperty::SetClass(empty, RectTransformRef()));
    // Both offsets hold 1, 2, 3, 4 but are separate objects. Replacing one with itself is no
    // change; replacing it with its twin is, since the numbers are not compared.
    ScriptRef<OrvaneEngine::RectOffset> offset(new OrvaneEngine::RectOffset(1, 2, 3, 4));
    ScriptRef<OrvaneEngine::RectOffset> same(new OrvaneEngine::RectOffset(1, 2, 3, 4));
    EXPECT_FALSE(SetProperty::SetClass(offset, offset));
    EXPECT_TRUE(SetProperty::SetClass(offset, same)) << "offsets compare by identity";
}

TEST_F(UIBehaviourTest, MiscDestroyDetachesAtOnceAndDestroysAtTheEndOfTheFrame)
{
    // Both calls leave the object alive until the frame ends and differ in the parent link:
    // Destroy takes the child off its parent at once, leaving 0 children, while DestroyImmediate
    // leaves it attached, so 1 is still counted.
    for (bool immediate : {false, true})
    {
        Build(R"(
Parent
  Child
)");
        OrvaneEngine::GameObjectRef child(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&Object("Child"))));
        if (immediate)
            OrvaneEngine::UI::Misc::DestroyImmediate(child);
        else
            OrvaneEngine::UI::Misc::Destroy(child);
        EXPECT_EQ(Object("Parent").GetComponentTransform().GetChildrenCount(), immediate ? 1 : 0) << immediate;
        EXPECT_TRUE(static_cast<bool>(child)) << "deferred: alive until the frame ends";
        Frame();
        EXPECT_FALSE(static_cast<bool>(child)) << immediate;
        // Neither this dead handle nor the empty one below is followed by an expectation; the
        // calls just have to return normally.
        OrvaneEngine::UI::Misc::Destroy(child); // a destroyed object is ignored
        OrvaneEngine::UI::Misc::Destroy(OrvaneEngine::GameObjectRef());
    }
}
} // namespace
} // namespace UITesting
