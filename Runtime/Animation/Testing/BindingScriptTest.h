#pragma once
// The set-up binding tests with script components share: the animation interface (engine classes
// register their handlers with it while they initialise), a recording device for the renderers,
// and a binding cache emptied after each test.
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

namespace BindingScriptTesting
{
class BindingScriptTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        SetIAnimation(&m_Interface);
        BehaviourScriptTest::SetUp();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        BehaviourScriptTest::TearDown();
        SetGfxDevice(nullptr);
        SetIAnimation(nullptr);
        OrvaneEngine::Animation::GetGenericAnimationBindingCache().ClearForTests();
    }

    OrvaneEngine::Animation::AnimationBindingInterface m_Interface;
    RecordingGfxDevice m_Device;
};
} // namespace BindingScriptTesting
