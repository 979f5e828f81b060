// Controller constants arrive in controller assets: any bytes are read as a streamed constant
// (either byte order) into a chained allocator, then checked with the controller, state machine
// and blend tree checks against an animation set of a few clips. A constant that passes plays
// 30 steps with parameter values drawn from the input, NaN and infinities among them. Children,
// destinations, clip ids and counts out of range, and selector cycles, must be refused or played
// without a read outside an array, a NaN index or an endless loop.
// Input: one selector byte (bit 0 the swapped read, bits 1-2 the clip count 1 to 4, bit 3 the
// behaviour player reporting behaviours), then the data.
#include "FuzzControllerPlay.h"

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

namespace ControllerConstantFuzz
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

} // namespace ControllerConstantFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace ControllerConstantFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    controllerfuzz::ControllerConstant::InitializeClass();
    torvik::statemachine::StateConstant::InitializeClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ControllerConstantFuzz;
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
        FuzzControllerPlay::PlayFuzzedController(*constant, clipCount, behaviours, data, size);
    return 0;
}
