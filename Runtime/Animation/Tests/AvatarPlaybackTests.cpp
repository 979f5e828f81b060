// The recorder's buffer: unbounded and ring recording, the frame playback picks for a time, the
// times before anything was recorded, the warnings, and every blob freed by Clear and by the
// recorder's end.
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace AvatarPlaybackTests
{
// Counts the blocks it hands out and still holds.
class CountingBlocks final : public torvik::memory::Allocator
{
public:
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        live.insert(block);
        return block;
    }
    void Deallocate(void* pointer) override
    {
        live.erase(pointer);
        std::free(pointer);
    }
    // Addresses handed out and not yet returned, so its size is the number of blobs a recorder
    // still holds. The set belongs to the fixture and therefore outlives the recorders, which are
    // locals of the tests and free through it.
    std::set<void*> live;
};

// The root's x in a recorded avatar blob (the blob of a record without pointers keeps its layout).
float RootX(const void* blob)
{
    // Reads the first four bytes, which holds only while the root's translation stands first in
    // the avatar memory.
    float x = 0.0f;
    std::memcpy(&x, blob, sizeof(x));
    return x;
}

class AvatarPlaybackTest : public ::testing::Test
{
protected:
    void Record(AvatarPlayback& recorder, float dt, float rootX,
                torvik::animation::ControllerMemory* controller = nullptr)
    {
        // The root's x is the frame's marker. The same memory is overwritten for the next frame,
        // so earlier markers survive only in the recorder's own blobs.
        memory.m_AvatarX.t = math::float4(rootX, 0.0f, 0.0f, 0.0f);
        recorder.RecordFrame(dt, memory, controller);
    }
    torvik::animation::AvatarMemory memory{};
    CountingBlocks blocks;
};

TEST_F(AvatarPlaybackTest, AnUnboundedBufferKeepsEveryFrameAndARingTheLastThree)
{
    AvatarPlayback unbounded(kMemAnimation, &blocks);
    unbounded.Init(0);
    for (int i = 0; i < 5; ++i)
        Record(unbounded, 0.5f, float(i));
    EXPECT_EQ(unbounded.GetFrameSlots(), 5u);
    EXPECT_EQ(unbounded.StartTime(), 0.0f);
    // The first frame stands at 0 whatever its dt, so five frames of 0.5 end at 4 * 0.5 = 2.0 and
    // not at 2.5.
    EXPECT_EQ(unbounded.StopTime(), 2.0f);

    AvatarPlayback ring(kMemAnimation, &blocks);
    ring.Init(3);
    struct Step
    {
        int start, stop;
    };
    // Start and stop slot after each frame. The fourth frame wraps into slot 0 over the oldest
    // one, so the start moves on to slot 1; the fifth takes slot 1 and the start moves to 2.
    const Step steps[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 1}};
    for (int i = 0; i < 5; ++i)
    {
        Record(ring, 0.5f, float(i));
        EXPECT_EQ(ring.GetStartIndex(), steps[i].start) << i;
        EXPECT_EQ(ring.GetStopIndex(), steps[i].stop) << i;
        EXPECT_EQ(ring.GetCursorIndex(), steps[i].stop) << i;
    }
    // Frames 2, 3 and 4 remain, at 1.0, 1.5 and 2.0: overwriting drops old frames but does not
    // shift the times of the others.
    EXPECT_EQ(ring.StartTime(), 1.0f) << "the two oldest frames were overwritten";
    EXPECT_EQ(ring.StopTime(), 2.0f);
    // A frame recorded without a controller holds one blob. Both recorders are still alive here,
    // hence five from the unbounded one and three from the ring.
    EXPECT_EQ(blocks.live.size(), 5u + 3u) << "an overwritten frame's blob is freed";
}

TEST_F(AvatarPlaybackTest, PlayingPicksTheLastFrameNotAfterTheTime)
{
    AvatarPlayback recorder(kMemAnimation, &blocks);
    recorder.Init(3);
    for (int i = 0; i < 5; ++i)
        Record(recorder, 0.25f, float(i)); // kept: times 0.5, 0.75, 1.0 with roots 2, 3, 4
    struct Case
    {
        float time;
        float frameTime;
        float rootX;
    };
    // 0.8 lies between two frames and takes the earlier, 0.75 meets its frame exactly, 0.1 is
    // before the oldest kept frame and is held at 0.5, and 9.0 is held at the last frame.
    for (const Case& c :
         {Case{0.8f, 0.75f, 3.0f}, Case{0.75f, 0.75f, 3.0f}, Case{0.1f, 0.5f, 2.0f}, Case{9.0f, 1.0f, 4.0f}})
    {
        const void* avatar = nullptr;
        // Starts as a non-null pointer, so the null expected below can only come from PlayFrame
        // writing it.
        const void* controller = &c;
        EXPECT_EQ(recorder.PlayFrame(c.time, avatar, controller), c.frameTime) << c.time;
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(RootX(avatar), c.rootX) << c.time;
        EXPECT_EQ(controller, nullptr) << "recorded without a controller memory";
        EXPECT_EQ(recorder.CursorTime(), c.frameTime);
    }
}

TEST_F(AvatarPlaybackTest, NothingRecordedAnswersMinusOneAndPlaysNothing)
{
    AvatarPlayback recorder(kMemAnimation, &blocks);
    EXPECT_EQ(recorder.CursorTime(), -1.0f);
    EXPECT_EQ(recorder.StartTime(), -1.0f);
    EXPECT_EQ(recorder.StopTime(), -1.0f);
    const void* avatar = &recorder;
    const void* controller = &recorder;
    // With nothing to play the returned time is 0 and not the -1 of the time getters, so a caller
    // has to look at the pointers to tell this from a frame at time 0.
    EXPECT_EQ(recorder.PlayFrame(1.0f, avatar, controller), 0.0f);
    EXPECT_EQ(avatar, &recorder) << "untouched";

    AnimationLogRecorder log;
    // Init was never called, so there is no slot to record into: the frame is refused with a
    // message and leaves no blob behind.
    Record(recorder, 0.1f, 1.0f);
    EXPECT_EQ(AnimationLogRecorder::Messages(),
              std::vector<std::string>{"Could not record Animator. Frame allocation has failed."});
    EXPECT_TRUE(blocks.live.empty());
    // Drops the first message so that the comparison after Init sees that call's message alone.
    AnimationLogRecorder::Entries().clear();
    recorder.Init(20000);
    EXPECT_EQ(recorder.GetFrameCount(), 10000);
    EXPECT_EQ(AnimationLogRecorder::Messages(),
              std::vector<std::string>{
                  "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated."});
}

TEST_F(AvatarPlaybackTest, ClearAndTheRecordersEndFreeEveryBlob)
{
    // The controller memory comes from its own allocator, so the counts in blocks cover the
    // recorder's blobs alone.
    torvik::memory::TorvikAllocator memoryAllocator(kMemAnimation);
    torvik::memory::ChainedAllocator constantAllocator(4096);
    torvik::animation::ControllerConstant* constant = torvik_testing::SampleController(constantAllocator);
    torvik::animation::ControllerMemory* controller =
        torvik::animation::CreateControllerMemory(*constant, memoryAllocator);
    {
        // The inner scope ends the recorder before the last count is taken and before the
        // controller memory it recorded from is destroyed.
        AvatarPlayback recorder(kMemAnimation, &blocks);
        recorder.Init(0);
        for (int i = 0; i < 4; ++i)
            Record(recorder, 0.1f, float(i), controller);
        // Four frames with two blobs each, one for the avatar and one for the controller.
        EXPECT_EQ(blocks.live.size(), 8u);
        const void* avatar = nullptr;
        const void* recorded = nullptr;
        recorder.PlayFrame(0.15f, avatar, recorded);
        EXPECT_NE(recorded, nullptr);
        recorder.Clear();
        EXPECT_TRUE(blocks.live.empty());
        EXPECT_EQ(recorder.CursorTime(), -1.0f);
        AnimationLogRecorder log;
        // No Init between Clear and this frame: an unbounded buffer stays usable, and its clock
        // starts again at 0.
        Record(recorder, 0.1f, 1.0f, controller);
        EXPECT_EQ(AnimationLogRecorder::Entries().size(), 0u) << "an unbounded buffer records again";
        EXPECT_EQ(recorder.StartTime(), 0.0f) << "from a first frame";
        EXPECT_EQ(recorder.GetCursorIndex(), 0);
        // Init is called while one frame is still held. Three records into two slots then leave 2
        // * 2 = 4 blobs, so the frame from before Init and the overwritten one are both gone.
        recorder.Init(2);
        Record(recorder, 0.1f, 1.0f, controller);
        Record(recorder, 0.1f, 2.0f, controller);
        Record(recorder, 0.1f, 3.0f, controller);
        EXPECT_EQ(blocks.live.size(), 4u);
    }
    EXPECT_TRUE(blocks.live.empty()) << "the recorder's end frees the rest";
    torvik::animation::DestroyControllerMemory(controller, memoryAllocator);
}
} // namespace AvatarPlaybackTests
