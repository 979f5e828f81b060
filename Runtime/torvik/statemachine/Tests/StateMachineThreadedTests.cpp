// Different animators step on different threads: 8 controllers, each stepped by one job per
// frame, end with the same memories whether the job system has 0, 1 or 4 workers (and the
// thread sanitizer's pass runs this suite).
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace StateMachineThreadedTests
{
namespace a = torvik::animation;

// User data shared by the eight jobs of a frame. A job touches the rig at its own index and
// nothing else, and the vector is not resized while jobs run.
struct Animators
{
    static void StepOne(void* userData, unsigned index)
    {
        auto* self = static_cast<Animators*>(userData);
        self->rigs[index]->Step(1.0f / 30.0f);
    }
    std::vector<std::unique_ptr<torvik_testing::ControllerRig>> rigs;
};

TEST(ControllerThreaded, EightAnimatorsOnZeroOneAndFourWorkersEndAlike)
{
    torvik::memory::ChainedAllocator blob(4096);
    a::ControllerConstant* constant = torvik_testing::SampleController(blob);
    torvik_testing::CountingAllocator heap;
    a::AnimationSet* set = a::CreateAnimationSet(4, 2, 0, heap);
    std::vector<std::vector<uint8_t>> runs;
    // Each worker count is a full run with a new job system and new rigs; the constant, the set
    // and the heap carry over.
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE(workers);
        CreateJobSystem(workers);
        Animators animators;
        for (int i = 0; i < 8; ++i)
            animators.rigs.push_back(std::make_unique<torvik_testing::ControllerRig>(*constant, set, heap));
        for (int frame = 0; frame < 90; ++frame)
        {
            // Each animator gets its own parameters, so they sit in different states.
            for (int i = 0; i < 8; ++i)
            {
                torvik_testing::ControllerRig& rig = *animators.rigs[size_t(i)];
                // Animator 0 jumps at frame 5 and animator 7 at frame 26, so all eight jump within
                // the 90 frames.
                if (frame == 5 + 3 * i)
                    rig.SetBool(torvik_testing::kSampleJumpID, true);
                // The flag flips after i + 2 frames: animator 0 has it set in frames 0 and 1,
                // clear in 2 and 3.
                rig.SetBool(torvik_testing::kSampleMirrorID, (frame / (i + 2)) % 2 == 0);
                rig.SetFloat(torvik_testing::kSampleSpeedID, frame > 40 + i ? 1.0f : 0.0f);
                rig.SetFloat(torvik_testing::kSampleXID, float((frame + i) % 7) / 7.0f - 0.5f);
            }
            // The fence is completed before the next frame writes parameters, or this thread would
            // write rigs that jobs are still stepping.
            JobFence fence;
            ScheduleJobForEachInternal(fence, &Animators::StepOne, &animators, 8, nullptr);
            CompleteFenceInternal(fence);
        }
        std::vector<uint8_t> bytes;
        // Bytes are joined in animator order, not in the order jobs finished, so the runs can be
        // compared.
        for (auto& rig : animators.rigs)
        {
            const BlobWrite::container blobBytes = a::WriteControllerMemoryBlob(*rig->memory, 19, false);
            bytes.insert(bytes.end(), blobBytes.begin(), blobBytes.end());
        }
        runs.push_back(bytes);
        // The rigs were built with the set and the heap, so they go before either is destroyed or
        // counted.
        animators.rigs.clear();
        DestroyJobSystem();
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
    a::DestroyAnimationSet(set, heap);
    EXPECT_EQ(heap.LiveCount(), 0u);
    EXPECT_EQ(heap.BadReleases(), 0);
}
} // namespace StateMachineThreadedTests
