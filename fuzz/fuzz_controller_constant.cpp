// Controller constants arrive in controller assets: any bytes are read as a streamed constant
// (either byte order) into a chained allocator, then checked with the controller, state machine
// and blend tree checks against an animation set of a few clips. A constant that passes plays
// 30 steps with parameter values drawn from the input, NaN and infinities among them. Children,
// destinations, clip ids and counts out of range, and selector cycles, must be refused or played
// without a read outside an array, a NaN index or an endless loop.
// Input: one selector byte (bit 0 the swapped read, bits 1-2 the clip count 1 to 4, bit 3 the
// behaviour player reporting behaviours), then the data.
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
namespace controllerfuzz = torvik::animation;

struct StoredControllerConstant
{
    static const char* GetTypeString() { return "StoredControllerConstant"; }
    controllerfuzz::ControllerConstant* constant = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetUserData(allocator);
        transfer.Transfer(*constant, "m_Controller");
    }
};

// Parameter values from the input's bytes, with the values a script could set that no
// comparison or index may trust.
float DrawFuzzedParameter(const uint8_t* data, size_t size, uint32_t& cursor)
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

void PlayFuzzedController(const controllerfuzz::ControllerConstant& constant, uint32_t clipCount, bool behaviours,
                          const uint8_t* data, size_t size)
{
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    controllerfuzz::AnimationSet* set = controllerfuzz::CreateAnimationSet(clipCount, constant.m_LayerCount, 0, heap);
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
    controllerfuzz::DestroyAnimationSet(set, heap);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    controllerfuzz::ControllerConstant::InitializeClass();
    torvik::statemachine::StateConstant::InitializeClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Initialised = LLVMFuzzerInitialize(nullptr, nullptr) == 0;
    (void)s_Initialised;
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const bool swapped = (data[0] & 1) != 0;
    const uint32_t clipCount = 1 + ((data[0] >> 1) & 3);
    const bool behaviours = (data[0] & 8) != 0;
    torvik::memory::ChainedAllocator allocator(4096);
    auto* constant =
        new (allocator.Allocate(sizeof(controllerfuzz::ControllerConstant), 8)) controllerfuzz::ControllerConstant();
    StoredControllerConstant stored{constant, &allocator};
    MemoryCacheReader cacher(bytes);
    auto run = [&](auto& reader)
    {
        reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
        reader.Transfer(stored, "Base");
        reader.GetCachedReader().End();
    };
    if (swapped)
    {
        StreamedBinaryRead<true> reader(0);
        run(reader);
    }
    else
    {
        StreamedBinaryRead<false> reader(0);
        run(reader);
    }
    if (controllerfuzz::ValidateControllerConstant(*constant, clipCount))
        PlayFuzzedController(*constant, clipCount, behaviours, data, size);
    return 0;
}
