// Finding a game object's component by class, or by script for script components.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

using namespace BehaviourScriptTesting;

namespace
{
// Adds nothing to the behaviour fixture; it gives these tests a suite name of their own.
class GetComponentWithScriptTest : public BehaviourScriptTest
{
};

TEST_F(GetComponentWithScriptTest, MatchesTheScriptsClassOrItsSubclasses)
{
    // A managed subclass that adds no fields, so it can share its parent's C++ type.
    MonoClass* derivedLife =
        ManagedClassBuilder(m_TestImage, "Tests", "DerivedLifeProbe").Parent(m_LifeProbe).CppType<LifeProbe>().Get();
    Orvane::GameObject& go = MakeObject("queried");
    // The object gets no component of the LifeProbe class itself, so a search for that script can
    // succeed only through the derived one.
    MonoBehaviour& routine = Attach(go, m_RoutineProbe);
    MonoBehaviour& derived = Attach(go, derivedLife);
    // A script object that was never given a class; it must match nothing rather than the first
    // script component.
    auto* classless = ObjectTransferTesting::Produce<MonoScript>();
    Orvane::GameObject& empty = MakeObject("empty");

    // For engine classes the script is ignored and a base class is enough: asking for
    // kClassComponent returns the Transform, the first component. For kClassMonoBehaviour the
    // script decides, and a null script finds nothing even though two script components are
    // attached.
    const struct
    {
        const char* name;
        Orvane::GameObject* gameObject;
        ClassIDType classID;
        MonoScript* script;
        Orvane::Component* expected;
    } cases[] = {
        {"engine class: first derived component", &go, kClassComponent, nullptr, &go.GetComponentTransform()},
        {"engine class ignores the script", &go, kClassTransform, &ScriptFor(m_LifeProbe), &go.GetComponentTransform()},
        {"no script", &go, kClassMonoBehaviour, nullptr, nullptr},
        {"a script without a class", &go, kClassMonoBehaviour, classless, nullptr},
        {"exact class", &go, kClassMonoBehaviour, &ScriptFor(m_RoutineProbe), &routine},
        {"a base class finds the subclass", &go, kClassMonoBehaviour, &ScriptFor(m_LifeProbe), &derived},
        {"unrelated class", &go, kClassMonoBehaviour, &ScriptFor(m_UpdateOnlyProbe), nullptr},
        {"no script components", &empty, kClassMonoBehaviour, &ScriptFor(m_RoutineProbe), nullptr},
    };
    // Pointers are compared, so a different component of a matching class would fail too.
    for (const auto& c : cases)
        EXPECT_EQ(GetComponentWithScript(*c.gameObject, c.classID, c.script), c.expected) << c.name;
}
} // namespace
