// Controller memory blobs are kept by the animator's recorder and read back for playback: any
// bytes are read as a blob of either byte order and pointer width into a chained allocator,
// every count checked against the blob's size before anything is allocated. A memory that reads
// and fits the reference controller is copied into a live one, which then plays 10 steps.
// Input: one selector byte (bit 0 the swapped order, bit 1 the 64-bit width), then the blob.
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <cstddef>
#include <cstdint>

namespace ControllerMemoryFuzz
{
namespace memoryfuzz = torvik::animation;

// The controller the seeds were written from.
struct ReferenceMemoryController
{
    torvik::memory::ChainedAllocator blob{4096};
    memoryfuzz::ControllerConstant* constant = torvik_testing::SampleController(blob);
};
} // namespace ControllerMemoryFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace ControllerMemoryFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ControllerMemoryFuzz;
    static ReferenceMemoryController* s_Reference = new ReferenceMemoryController();
    if (size < 1)
        return 0;
    const bool swapped = (data[0] & 1) != 0;
    const bool wide = (data[0] & 2) != 0;
    torvik::memory::ChainedAllocator allocator(1024);
    memoryfuzz::ControllerMemory* read =
        memoryfuzz::ReadControllerMemoryBlob(data + 1, size - 1, wide, swapped, allocator);
    if (read == nullptr || memoryfuzz::FindControllerMemoryFault(*s_Reference->constant, *read) != nullptr)
        return 0;
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    memoryfuzz::AnimationSet* set = memoryfuzz::CreateAnimationSet(4, 2, 0, heap);
    {
        torvik_testing::ControllerRig rig(*s_Reference->constant, set, heap);
        memoryfuzz::CopyControllerMemory(*read, *rig.memory);
        for (int step = 0; step < 10; ++step)
            rig.Step(0.05f);
    }
    memoryfuzz::DestroyAnimationSet(set, heap);
    return 0;
}
