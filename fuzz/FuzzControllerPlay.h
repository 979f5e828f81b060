#pragma once
// Plays a controller constant that passed its checks for 30 steps, with parameter values drawn
// from the fuzz input (NaN, infinities and huge values among them), NaN delta times and a go-to
// request: what the controller targets share once a read constant is accepted.
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controller.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace FuzzControllerPlay
{
// Parameter values from the input's bytes, with the values a script could set that no
// comparison or index may trust.
inline float DrawFuzzedParameter(const uint8_t* data, size_t size, uint32_t& cursor)
{
    const uint8_t b = size != 0 ? data[cursor++ % size] : 0;
    switch (b & 7)
    {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return std::numeric_limits<float>::infinity();
    case 2:
        return -1e30f;
    default:
        return float(int(b) - 128) / 32.0f;
    }
}

inline void PlayFuzzedController(const torvik::animation::ControllerConstant& constant, uint32_t clipCount,
                                 bool behaviours, const uint8_t* data, size_t size)
{
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    torvik::animation::AnimationSet* set =
        torvik::animation::CreateAnimationSet(clipCount, constant.m_LayerCount, 0, heap);
    {
        torvik_testing::ControllerRig rig(constant, set, heap);
        rig.player.hasBehaviours = behaviours;
        torvik::ValueArray& values = *rig.memory->m_Values;
        uint32_t cursor = 0;
        for (int step = 0; step < 30; ++step)
        {
            for (uint32_t i = 0; i < values.m_FloatCount; ++i)
                values.m_FloatValues[i] = DrawFuzzedParameter(data, size, cursor);
            for (uint32_t i = 0; i < values.m_IntCount; ++i)
                values.m_IntValues[i] = int32_t(data[cursor++ % size]) - 128;
            for (uint32_t i = 0; i < values.m_BoolCount; ++i)
                values.m_BoolValues[i] = (cursor++ & 1) != 0;
            if (step == 10 && constant.m_LayerCount != 0)
            {
                // A go-to request for the first state's name (or an unknown id) on layer 0.
                const torvik::statemachine::StateMachineConstant& machine =
                    *constant.m_StateMachineArray[constant.m_LayerArray[0]->m_StateMachineIndex];
                const uint32_t id = machine.m_StateConstantCount != 0 ? machine.m_StateConstantArray[0]->m_NameID : 5;
                rig.input->m_GotoStateInfos[0] = torvik::statemachine::GotoStateInfo{id, 0.5f, 0.25f, 0.0f, 0.1f, true};
                for (uint32_t k = 0; k < constant.m_StateMachineCount; ++k)
                    rig.Machine(k).m_ActiveGotoState = true;
            }
            rig.memory->m_FirstEval = step == 0 ? 1 : 0;
            rig.Step(step % 7 == 6 ? std::numeric_limits<float>::quiet_NaN() : 1.0f / 30.0f);
        }
    }
    torvik::animation::DestroyAnimationSet(set, heap);
}
} // namespace FuzzControllerPlay
