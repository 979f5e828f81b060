#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "game/Global/AutoSelfDestory.h"
#include "scripting-api/MonoBehaviourRef.h"

#include <gtest/gtest.h>

namespace
{
class GameBehaviourTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    template<class T>
    T& Add(MonoClass* klass, const char* objectName)
    {
        return Script<T>(Attach(MakeObject(objectName), klass));
    }
};
} // namespace

// Frames are 0.25 s: 0.25 and 0.5 have not passed the lifetime, 0.75 has.
TEST_F(GameBehaviourTest, SelfDestroysInTheFirstFrameBeyondItsLifetime)
{
    auto& spark = Add<AutoSelfDestory>(AutoSelfDestory::Register(m_TestImage), "Spark");
    const OrvaneEngine::GameObjectRef object = OrvaneEngine::MonoBehaviourRef(&spark).get_gameObject();
    Frame();
    Frame();
    EXPECT_TRUE(object);
    Frame();
    Frame();
    EXPECT_FALSE(object);
}
