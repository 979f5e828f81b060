/*
 * Checks the life of GLES data buffers, from the pool that recycles them up to the vertex and
 * index buffers built on it. A buffer is acquired, uploaded, drawn and released; a drawn one waits
 * as pending until its frame is finished, then becomes free for reuse, and is pruned when idle for
 * long. AdvanceFrame moves all of this along, using fences where the level has them and a frame
 * count otherwise. The later tests cover how updates and mapped writes choose between overwriting,
 * replacing and staging.
 */
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Fixture with a pool of its own, separate from the shared manager, which is released as well.
class BufferPoolGLES : public FakeDeviceGLES
{
protected:
    ~BufferPoolGLES() override
    {
        // Runs before the base class is torn down, while the fake driver can still take the
        // deletes.
        pool.Clear();
        ReleaseBufferManagerGLES();
    }
    // A free buffer of that size: made, never drawn, given back.
    void AddFree(size_t size)
    {
        // Acquiring may itself reuse a free buffer, so sizes must be added in ascending order.
        // With 1600 free, a request for 1500 would get the 1600 buffer back instead of adding a
        // second one.
        DataBufferGLES* buffer = pool.AcquireBuffer(size, DataBufferGLES::kUsageStaticVertex, false);
        pool.ReleaseBuffer(buffer);
    }
    BufferManagerGLES pool;
};

TEST_F(BufferPoolGLES, ReusesTheSmallestFreeBufferBelowOneAndAHalfTimesTheRequest)
{
    struct Case
    {
        std::vector<size_t> free;
        size_t expected; // 0: a new buffer
    };
    // The request is 1000, so a free buffer fits from 1000 up to but not including 1500. In the
    // first row 900 is too small and 1600 too large, which leaves 1400; in the last row 999 misses
    // by one byte.
    const Case cases[] = {
        {{900, 1400, 1600}, 1400},
        {{1500, 1600}, 0}, // 1500 is not below 1.5 x 1000
        {{1000}, 1000},
        {{999}, 0},
    };
    Start(kGfxLevelES3);
    for (const Case& c : cases)
    {
        pool.Clear();
        for (size_t size : c.free)
            AddFree(size);
        DataBufferGLES* buffer = pool.AcquireBuffer(1000, DataBufferGLES::kUsageStaticVertex, false);
        EXPECT_EQ(buffer->GetSize(), c.expected ? c.expected : 1000u);
        // A reused buffer leaves the free list, while a new one leaves the list as it was.
        EXPECT_EQ(pool.GetFreeCount(), c.free.size() - (c.expected ? 1 : 0));
        pool.ReleaseBuffer(buffer);
    }
    // Free lists are per usage.
    pool.Clear();
    AddFree(1000);
    // The free vertex buffer has exactly the right size but the wrong usage, so it stays in its
    // list.
    DataBufferGLES* index = pool.AcquireBuffer(1000, DataBufferGLES::kUsageStaticIndex, false);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    pool.ReleaseBuffer(index);
}

TEST_F(BufferPoolGLES, AReusedBufferAskedToBeClearedGetsStorageFirst)
{
    Start(kGfxLevelES3);
    AddFree(512); // never uploaded: no GL storage
    // 512 is below 1.5 x 400 = 600, so the free buffer qualifies. The last argument asks for
    // cleared contents, which means mapping, and GL cannot map a buffer without storage.
    DataBufferGLES* buffer = pool.AcquireBuffer(400, DataBufferGLES::kUsageStaticVertex, true);
    EXPECT_EQ(buffer->GetSize(), 512u);
    EXPECT_TRUE(buffer->HasStorage());
    ASSERT_NE(buffer->GetBuffer(), 0u);
    // Storage is allocated without data first and then mapped for writing. Both cover the full 512
    // bytes of the reused buffer, not the 400 requested.
    EXPECT_EQ(driver.CallsOf({"glBufferData", "glMapBufferRange"}),
              (std::vector<std::string>{"glBufferData(" + std::to_string(GL_COPY_WRITE_BUFFER) + ",512,0," +
                                            std::to_string(GL_STATIC_DRAW) + ")",
                                        "glMapBufferRange(" + std::to_string(GL_COPY_WRITE_BUFFER) + ",0,512," +
                                            std::to_string(GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT) + ")"}));
    pool.ReleaseBuffer(buffer);
}

TEST_F(BufferPoolGLES, ADrawnBufferWaitsForItsFenceBeforeReuse)
{
    Start(kGfxLevelES3);
    DataBufferGLES* buffer = pool.AcquireBuffer(256, DataBufferGLES::kUsageDynamicVertex, false);
    // Marks the buffer as used by the current frame; without this, releasing it would make it free
    // at once.
    buffer->RecordRender();
    EXPECT_TRUE(pool.IsInFlight(*buffer));
    pool.ReleaseBuffer(buffer);
    EXPECT_EQ(pool.GetPendingCount(), 1u);

    // The GPU has not passed any fence yet: nothing completes, however many frames go by.
    for (int i = 0; i < 6; ++i)
        pool.AdvanceFrame();
    EXPECT_EQ(pool.GetPendingCount(), 1u);
    EXPECT_EQ(pool.GetCompletedFrame(), 0u);
    // Six advances leave six fences, one for each frame ended.
    EXPECT_EQ(pool.GetFenceCount(), 6u);
    EXPECT_EQ(driver.Count("glFenceSync"), 6);

    driver.clientWaitResult = GL_ALREADY_SIGNALED;
    driver.ClearCalls();
    pool.AdvanceFrame();
    // The six fences cover kFirstFrame to kFirstFrame + 5. This seventh advance finds them all
    // signalled and deletes them. Its own fence is left over and not yet counted as completed, so
    // the polling happens before the new fence is added.
    EXPECT_EQ(pool.GetCompletedFrame(), BufferManagerGLES::kFirstFrame + 5);
    EXPECT_EQ(driver.Count("glDeleteSync"), 6);
    EXPECT_EQ(pool.GetFenceCount(), 1u);
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_EQ(pool.AcquireBuffer(256, DataBufferGLES::kUsageDynamicVertex, false), buffer);
    pool.ReleaseBuffer(buffer);
}

TEST_F(BufferPoolGLES, WithoutFencesABufferIsFinishedFourFramesAfterItsDraw)
{
    Start(kGfxLevelES2);
    // Guards the premise: with fences the frame count below would not decide anything.
    ASSERT_FALSE(GetGraphicsCaps().gles.hasFenceSync);
    DataBufferGLES* buffer = pool.AcquireBuffer(256, DataBufferGLES::kUsageDynamicIndex, false);
    buffer->RecordRender();
    pool.ReleaseBuffer(buffer);
    for (int frame = 1; frame <= 3; ++frame)
    {
        pool.AdvanceFrame();
        EXPECT_EQ(pool.GetPendingCount(), 1u) << "frame " << frame;
    }
    // The fourth advance after the draw finishes the buffer, and the same call moves it from
    // pending to free.
    pool.AdvanceFrame();
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_EQ(driver.Count("glFenceSync"), 0);
}

TEST_F(BufferPoolGLES, PrunesIdleBuffersByAgeAndSizeEveryTenFrames)
{
    struct Case
    {
        uint32_t renderFrame;
        size_t size;
        bool pruned; // at frame 60
    };
    // 60000 bytes add 10 to the idle frames; 59 prunes.
    const Case cases[] = {{11, 60000, true}, {12, 60000, false}, {11, 600, false}, {51, 3000000, true}};
    // At frame 60 a buffer drawn in frame 11 has been idle for 49 frames; the 10 for its size make
    // 59, and it goes. Drawn in frame 12 it reaches 58 and stays, as does the 600 byte buffer,
    // whose size adds too little to 49. The last row is idle for just 9 frames and is pruned for
    // its size.
    for (const Case& c : cases)
    {
        Start(kGfxLevelES2);
        pool.Clear();
        // A new manager starts its frame counter afresh, so each row can count up to its own
        // render frame.
        BufferManagerGLES fresh;
        while (fresh.GetFrame() < c.renderFrame)
            fresh.AdvanceFrame();
        DataBufferGLES* buffer = fresh.AcquireBuffer(c.size, DataBufferGLES::kUsageStaticVertex, false);
        // Gives the buffer GL storage; without it there would be no name for glDeleteBuffers to
        // delete.
        buffer->Upload(0, c.size, nullptr);
        buffer->RecordRender();
        fresh.ReleaseBuffer(buffer);
        // Stops one short, so that the single advance below is the one that reaches frame 60 and
        // prunes.
        while (fresh.GetFrame() < 59)
            fresh.AdvanceFrame();
        EXPECT_EQ(fresh.GetPendingCount() + fresh.GetFreeCount(), 1u) << "kept until frame 59";
        driver.ClearCalls();
        fresh.AdvanceFrame();
        EXPECT_EQ(fresh.GetFreeCount(), c.pruned ? 0u : 1u) << c.renderFrame << " " << c.size;
        EXPECT_EQ(driver.Count("glDeleteBuffers"), c.pruned ? 1 : 0);
    }
}

TEST_F(BufferPoolGLES, StorageIsCreatedByTheFirstUpload)
{
    Start(kGfxLevelES3);
    const std::vector<unsigned char> bytes(64, 7);
    DataBufferGLES whole(pool, 64, DataBufferGLES::kUsageStaticVertex, false);
    EXPECT_FALSE(whole.HasStorage());
    // Constructing the object does not even generate a GL name; that is left to the upload.
    EXPECT_EQ(driver.Count("glGenBuffers"), 0);
    // An upload of the full size passes its data straight to glBufferData, which saves the
    // separate glBufferSubData.
    whole.Upload(0, 64, bytes.data());
    EXPECT_EQ(driver.Count("glBufferData"), 1);
    EXPECT_TRUE(driver.Called("glBufferData(" + std::to_string(GL_COPY_WRITE_BUFFER) + ",64,p," +
                              std::to_string(GL_STATIC_DRAW) + ")"));
    EXPECT_EQ(driver.Count("glBufferSubData"), 0);
    EXPECT_EQ(whole.GetStorageFrame(), pool.GetFrame());

    driver.ClearCalls();
    DataBufferGLES part(pool, 64, DataBufferGLES::kUsageStaticVertex, false);
    // A partial upload has to allocate all 64 bytes first, without data, and then fills 8 bytes at
    // offset 16.
    part.Upload(16, 8, bytes.data());
    EXPECT_EQ(driver.CallsOf({"glBufferData", "glBufferSubData"}),
              (std::vector<std::string>{"glBufferData(" + std::to_string(GL_COPY_WRITE_BUFFER) + ",64,0," +
                                            std::to_string(GL_STATIC_DRAW) + ")",
                                        "glBufferSubData(" + std::to_string(GL_COPY_WRITE_BUFFER) + ",16,8,p)"}));
}

TEST_F(BufferPoolGLES, UsagesHaveTheirHintsAndTargets)
{
    struct Case
    {
        int usage;
        uint32_t hint;
        gl::BufferTarget target; // with a copy buffer
    };
    // With copy buffers the target is the copy-write one for index usages too, so an upload does
    // not disturb the element array binding used for drawing.
    const Case cases[] = {
        {0, GL_STATIC_DRAW, gl::kCopyWriteBuffer},   {2, GL_STREAM_DRAW, gl::kCopyWriteBuffer},
        {3, GL_STATIC_COPY, gl::kCopyWriteBuffer},   {5, GL_DYNAMIC_DRAW, gl::kCopyWriteBuffer},
        {7, GL_STATIC_DRAW, gl::kCopyWriteBuffer},   {8, GL_DYNAMIC_DRAW, gl::kCopyWriteBuffer},
        {10, GL_DYNAMIC_DRAW, gl::kCopyWriteBuffer},
    };
    Start(kGfxLevelES3);
    for (const Case& c : cases)
    {
        uint32_t hint = 0;
        // Neither start value is expected by a row, so an output that is left unwritten shows up
        // as a failure.
        gl::BufferTarget target = gl::kQueryBuffer;
        ASSERT_TRUE(GetBufferUsageGLES(c.usage, &hint, &target)) << c.usage;
        EXPECT_EQ(hint, c.hint) << c.usage;
        EXPECT_EQ(target, c.target) << c.usage;
    }
    // Without copy buffers every usage binds its own kind.
    Start(kGfxLevelES2);
    uint32_t hint = 0;
    gl::BufferTarget target = gl::kQueryBuffer;
    // Usage 4 is an index kind and usage 9 is not, so they fall back to different targets.
    ASSERT_TRUE(GetBufferUsageGLES(4, &hint, &target));
    EXPECT_EQ(target, gl::kElementArrayBuffer);
    ASSERT_TRUE(GetBufferUsageGLES(9, &hint, &target));
    EXPECT_EQ(target, gl::kArrayBuffer);
}

TEST_F(BufferPoolGLES, AUsageOutsideTheTableIsRefusedAndNeverReachesGL)
{
    Start(kGfxLevelES3);
    LogRecorderGLES log;
    // 11 is the first value past the table, whose last usage is 10; the others are a negative
    // index and the largest int.
    for (int usage : {11, -1, 0x7FFFFFFF})
    {
        // A refused usage still yields an object, never null, so callers can go on using it.
        // Upload does nothing on it and Map returns null.
        DataBufferGLES* buffer = pool.AcquireBuffer(32, static_cast<DataBufferGLES::BufferUsage>(usage), true);
        EXPECT_FALSE(buffer->IsValid());
        const unsigned char bytes[32] = {};
        buffer->Upload(0, 32, bytes);
        EXPECT_EQ(buffer->Map(0, 32, GL_MAP_WRITE_BIT), nullptr);
        pool.ReleaseBuffer(buffer);
        // One error per usage, although acquiring, uploading and mapping all meet the same bad
        // value.
        EXPECT_EQ(log.Count("ERROR: Invalid DataBufferGLES usage: " + std::to_string(usage)), 1) << usage;
    }
    EXPECT_EQ(driver.Count("glGenBuffers"), 0);
    EXPECT_EQ(driver.Count("glBufferData"), 0);
    // Invalid buffers are not kept for reuse when they are released.
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST(DrawBufferGLES, ModesMapToUsages)
{
    // Pairs are mode, then usage. Mode 7 is unknown to both mappers and falls back to the dynamic
    // usage, 5 for indices and 1 for vertices. Mode 3 has a usage of its own for vertices, but
    // shares 5 for indices.
    const std::pair<int, int> index[] = {{0, 4}, {1, 5}, {2, 6}, {3, 5}, {7, 5}};
    const std::pair<int, int> vertex[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {7, 1}};
    for (auto [mode, usage] : index)
        EXPECT_EQ(IndexBufferUsageMapperGLES::Usage(mode), usage) << mode;
    for (auto [mode, usage] : vertex)
        EXPECT_EQ(VertexBufferUsageMapperGLES::Usage(mode), usage) << mode;
}

// Fixture for draw buffers, which take their data buffers from the shared manager. A test's local
// buffers are destroyed before this destructor runs, so the manager goes after its users.
class DrawBufferFakeGLES : public FakeDeviceGLES
{
protected:
    ~DrawBufferFakeGLES() override { ReleaseBufferManagerGLES(); }
};

TEST_F(DrawBufferFakeGLES, AnInFlightBufferIsReplacedInsteadOfOverwritten)
{
    Start(kGfxLevelES3);
    VertexBufferGLES buffer;
    const std::vector<unsigned char> bytes(128, 1);
    buffer.Update(kGfxBufferModeDynamic, kGfxBufferLabelDefault, 128, bytes.data());
    DataBufferGLES* first = buffer.GetDataBuffer();
    // From here the GPU may still read the first data buffer, so the next update takes another one
    // and leaves the first pending.
    buffer.RecordRender();
    buffer.Update(kGfxBufferModeDynamic, kGfxBufferLabelDefault, 128, bytes.data());
    EXPECT_NE(buffer.GetDataBuffer(), first);
    EXPECT_EQ(GetBufferManagerGLES().GetPendingCount(), 1u);

    // Not drawn since: the same buffer is written again.
    DataBufferGLES* second = buffer.GetDataBuffer();
    // 100 bytes fit into the 128 already there, so a smaller update does not replace the buffer
    // either.
    buffer.Update(kGfxBufferModeDynamic, kGfxBufferLabelDefault, 100, bytes.data());
    EXPECT_EQ(buffer.GetDataBuffer(), second);
}

TEST_F(DrawBufferFakeGLES, WritesMapDynamicAndCircularRangesAndStageStaticOnes)
{
    Start(kGfxLevelES3);
    VertexBufferGLES dynamic;
    dynamic.Update(kGfxBufferModeDynamic, kGfxBufferLabelDefault, 64, nullptr);
    // A size of 0 means the rest of the buffer: from offset 16 of 64 that is 48 bytes, as the map
    // call shows.
    unsigned char* mapped = static_cast<unsigned char*>(dynamic.BeginWrite(16, 0));
    ASSERT_NE(mapped, nullptr);
    EXPECT_TRUE(driver.Called("glMapBufferRange(" + std::to_string(GL_COPY_WRITE_BUFFER) + ",16,48,58)"));
    std::memset(mapped, 3, 48);
    // Takes the number of bytes written, flushes them and unmaps.
    dynamic.EndWrite(48);
    EXPECT_EQ(driver.Count("glFlushMappedBufferRange"), 1);
    EXPECT_EQ(driver.Count("glUnmapBuffer"), 1);

    IndexBufferGLES circular;
    circular.Update(kGfxBufferModeCircular, kGfxBufferLabelDefault, 64, nullptr);
    ASSERT_NE(circular.BeginWrite(0, 32), nullptr);
    EXPECT_TRUE(driver.Called("glMapBufferRange(" + std::to_string(GL_COPY_WRITE_BUFFER) + ",0,32,50)"));
    circular.EndWrite(32);

    VertexBufferGLES immutable;
    immutable.Update(kGfxBufferModeImmutable, kGfxBufferLabelDefault, 64, nullptr);
    EXPECT_EQ(immutable.BeginWrite(0, 0), nullptr) << "static buffers are written with Update";
    // 60 + 8 = 68 passes the end at 64, so the range is refused without mapping.
    EXPECT_EQ(dynamic.BeginWrite(60, 8), nullptr) << "a range past the end";
}

TEST_F(DrawBufferFakeGLES, WithoutMappingWritesGoThroughAStagingCopy)
{
    Start(kGfxLevelES2);
    ASSERT_FALSE(GetGraphicsCaps().gles.hasMapBufferRange);
    VertexBufferGLES buffer;
    // The same mode that gets null from BeginWrite when mapping exists is writable here, because a
    // staging copy does not need a mapped buffer.
    buffer.Update(kGfxBufferModeImmutable, kGfxBufferLabelDefault, 64, nullptr);
    unsigned char* staging = static_cast<unsigned char*>(buffer.BeginWrite(8, 16));
    ASSERT_NE(staging, nullptr);
    std::memset(staging, 9, 16);
    driver.ClearCalls();
    // The upload happens here and not in BeginWrite: 16 bytes go to offset 8, which the buffer
    // remembered. Without copy buffers the target is the vertex buffer's own, GL_ARRAY_BUFFER.
    buffer.EndWrite(16);
    EXPECT_TRUE(driver.Called("glBufferSubData(" + std::to_string(GL_ARRAY_BUFFER) + ",8,16,p)"));
    EXPECT_EQ(driver.Count("glMapBufferRange"), 0);
}
} // namespace
