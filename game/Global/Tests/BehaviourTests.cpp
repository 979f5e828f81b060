#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Global/AutoSelfDestory.h"
#include "game/Global/Projectile.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/MonoBehaviourRef.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using OrvaneEngine::Vector3;

// Starts one flight of its own transform in its first update.
struct FlightHost : OrvaneEngine::MonoBehaviour
{
    void Update()
    {
        if (started)
            return;
        started = true;
        const OrvaneEngine::MonoBehaviourRef self(this);
        const OrvaneEngine::TransformRef transform(self.get_transform());
        transform.set_position(Vector3(0, 0, 0));
        self.StartCoroutine(Projectile::StartMove(0.0f, transform, Vector3(10, 0, 0), 5, 2, false));
    }
    bool started = false;
};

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

// On the manual clock of 0.25 s frames the flight of 2 s peaks and comes down through height 0
// over the target, then stops.
TEST_F(GameBehaviourTest, AProjectileFlightLandsOnItsTarget)
{
    MonoClass* klass = ManagedClassBuilder(m_TestImage, "Tests", "FlightHost")
                           .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
                           .CppType<FlightHost>()
                           .Method<&FlightHost::Update>("Update");
    auto& host = Add<FlightHost>(klass, "Shell");
    const OrvaneEngine::TransformRef transform(OrvaneEngine::MonoBehaviourRef(&host).get_transform());
    float highest = 0;
    for (int i = 0; i < 12; ++i)
    {
        Frame();
        highest = std::max(highest, transform.get_position().y);
    }
    const Vector3 landed = transform.get_position();
    EXPECT_FLOAT_EQ(landed.x, 10.0f);
    EXPECT_EQ(landed.z, 0.0f);
    EXPECT_LT(landed.y, 0.0f);
    EXPECT_GE(highest, 1.5f);
    EXPECT_LE(highest, 2.0f);
    // Facing along the last velocity: forward and down.
    const Vector3 forward = transform.get_rotation() * Vector3(0, 0, 1);
    EXPECT_GT(forward.x, 0.0f);
    EXPECT_LT(forward.y, 0.0f);
    Frame();
    EXPECT_EQ(transform.get_position().x, landed.x);
}
