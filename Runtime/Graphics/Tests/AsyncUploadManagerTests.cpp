// The asynchronous uploads over the real file-read thread: a recording device, a fake clock,
// and a file system whose reads can be held at a gate so reads stay in flight.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Each call moves one millisecond on.
std::atomic<uint64_t> s_FakeNanoseconds{0};
uint64_t FakeClock()
{
    return s_FakeNanoseconds.fetch_add(1000000);
}

// The local disk below a prefix whose reads wait while the gate is closed (at most 20 s, so
// a broken test ends instead of hanging).
class GatedFileSystem : public LocalFileSystemPosix
{
public:
    explicit GatedFileSystem(std::string prefix) : m_Prefix(std::move(prefix)) {}
    bool CanHandle(const char* path) const override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    const char* Name() const override { return "Gated"; }
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Opened.wait_for(lock, HangGuard::kLimit, [this] { return m_Open; });
        }
        return LocalFileSystemPosix::Read(entry, position, size, buffer, bytesRead);
    }
    void CloseGate()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = false;
    }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Open = true;
        }
        m_Opened.notify_all();
    }

private:
    std::string m_Prefix;
    std::mutex m_Mutex;
    std::condition_variable m_Opened;
    bool m_Open = true;
};

constexpr int kSlice = 2;    // ms
constexpr int kBufferMB = 2; // the smallest configurable ring
constexpr uint32_t kOffset = 100;

class AsyncUploadThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAsyncReadManager();
        m_Gate = std::make_unique<GatedFileSystem>(m_Folder.Path(""));
        GetFileSystem().MountHandler(m_Gate.get());
        m_Manager.SetClock(&FakeClock);
        // 16x16 RGBA32 pixels after kOffset bytes of header: byte i of the pixels is i & 0xFF.
        m_Pixels.resize(16 * 16 * 4);
        for (size_t i = 0; i < m_Pixels.size(); ++i)
            m_Pixels[i] = static_cast<uint8_t>(i * 7);
        m_Folder.Write("texture.resS", std::string(kOffset, 'h') + std::string(m_Pixels.begin(), m_Pixels.end()));
    }
    void TearDown() override
    {
        m_Gate->OpenGate();
        m_Manager.Reset();
        AsyncReadForceCloseAllFiles();
        GetFileSystem().UnmountHandler(m_Gate.get());
        CleanupAsyncReadManager();
    }

    AsyncFence Queue(uint32_t textureID, const char* name = "stone", uint32_t faceSize = 16 * 16 * 4,
                     uint32_t offset = kOffset)
    {
        FileTextureUploadInstruction* instruction = m_Manager.CreateInstruction();
        instruction->texture.m_ID = textureID;
        instruction->faceDataSize = faceSize;
        instruction->imageSize = faceSize;
        instruction->faceCount = 1;
        instruction->width = 16;
        instruction->height = 16;
        instruction->uploadFlags = 0x3;
        instruction->format = kTexFormatRGBA32;
        instruction->descriptor =
            AsyncUploadDescriptor::Pack(1, 1, kTexDim2D, 0, kTexFilterNearest, kTexWrapClamp, 0, false, false, false);
        instruction->fileOffset = offset;
        instruction->filePath = m_Folder.Path("texture.resS");
        instruction->assetName = name;
        return m_Manager.UploadStreamingTexture(instruction);
    }
    void Frame(int slice = kSlice, int bufferMB = kBufferMB)
    {
        m_Manager.AsyncResourceUpload(m_Device, slice, bufferMB);
    }
    // Frames until the fence completes (each after the reads in flight), at most 100.
    bool FramesUntil(const AsyncFence& fence)
    {
        for (int i = 0; i < 100 && !m_Manager.HasCompleted(fence); ++i)
        {
            m_Manager.WaitForReadsInFlight();
            Frame();
        }
        return m_Manager.HasCompleted(fence);
    }

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
    std::unique_ptr<GatedFileSystem> m_Gate;
    AsyncUploadManager m_Manager;
    RecordingGfxDevice m_Device;
    std::vector<uint8_t> m_Pixels;
};
} // namespace

TEST_F(AsyncUploadThreadedTest, StreamedBytesReachTheDeviceWithTheirSamplerAndNameAndTheFenceCompletes)
{
    const AsyncFence fence = Queue(7);
    EXPECT_FALSE(m_Manager.HasCompleted(fence));
    Frame(); // sizes the ring and hands the read to the read thread
    EXPECT_EQ(m_Manager.GetRingCapacity(), 2u * 1048576u);
    EXPECT_EQ(m_Manager.GetReadsIssued(), 1);
    ASSERT_TRUE(FramesUntil(fence));

    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    const auto& upload = m_Device.textureUploads[0];
    EXPECT_EQ(upload.texture.m_ID, 7u);
    EXPECT_EQ(upload.width, 16);
    EXPECT_EQ(upload.flags, 0x3u);
    EXPECT_EQ(upload.bytes, m_Pixels);
    ASSERT_EQ(m_Device.samplerChanges.size(), 1u);
    EXPECT_EQ(m_Device.samplerChanges[0].filter, kTexFilterNearest);
    EXPECT_EQ(m_Device.samplerChanges[0].wrap, kTexWrapClamp);
    EXPECT_EQ(m_Device.samplerChanges[0].shadow, kShadowSamplingNone);
    const auto& calls = m_Device.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTextureName 7 stone"), calls.end());

    // Idle again: the next frame frees the ring and the counters start over.
    Frame();
    EXPECT_EQ(m_Manager.GetRingCapacity(), 0u);
    EXPECT_EQ(m_Manager.GetReadsIssued(), 0);
    EXPECT_EQ(m_Manager.GetCompleted(), 0);
    EXPECT_EQ(m_Manager.GetQueued(), 0);
}

TEST_F(AsyncUploadThreadedTest, ACubemapsSixFacesArriveAsOneBlockThroughTheCubeUpload)
{
    // Six 2x2 RGBA32 faces: the face data size covers all six, the image size is one face.
    FileTextureUploadInstruction* instruction = m_Manager.CreateInstruction();
    instruction->texture.m_ID = 9;
    instruction->faceDataSize = 6 * 16;
    instruction->imageSize = 16;
    instruction->faceCount = 1;
    instruction->width = instruction->height = 2;
    instruction->uploadFlags = 0x3;
    instruction->format = kTexFormatRGBA32;
    instruction->descriptor =
        AsyncUploadDescriptor::Pack(1, 1, kTexDimCUBE, 0, kTexFilterBilinear, kTexWrapClamp, 0, false, false, false);
    instruction->fileOffset = kOffset;
    instruction->filePath = m_Folder.Path("texture.resS");
    const AsyncFence fence = m_Manager.UploadStreamingTexture(instruction);
    ASSERT_TRUE(FramesUntil(fence));

    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    EXPECT_EQ(m_Device.textureUploads[0].texture.m_ID, 9u);
    EXPECT_EQ(m_Device.textureUploads[0].bytes, std::vector<uint8_t>(m_Pixels.begin(), m_Pixels.begin() + 96));
    const auto& calls = m_Device.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UploadTextureCube 2 format 4 faces 16"), calls.end());
    ASSERT_EQ(m_Device.samplerChanges.size(), 1u);
    EXPECT_EQ(m_Device.samplerChanges[0].dimension, kTexDimCUBE);
    EXPECT_EQ(m_Device.samplerChanges[0].filter, kTexFilterBilinear);
}

// Copies for a device that cannot sample the stored size are built on a job worker after each
// read, in the ring behind the source bytes. Sources of 15x9 (the file's first 540 bytes,
// twice): the scaled copy fills 16x16, the padded one keeps the source at the top left and
// repeats its last column and row. Uploads stay in the order queued.
TEST_F(AsyncUploadThreadedTest, ScaledAndPaddedCopiesAreBuiltOnAJobAfterTheReadAndUploadInOrder)
{
    CreateJobSystem(2);
    constexpr int kW = 15, kH = 9;
    auto queueCopies = [&](uint32_t textureID, int usageMode)
    {
        FileTextureUploadInstruction* instruction = m_Manager.CreateInstruction();
        instruction->texture.m_ID = textureID;
        instruction->secondTexture.m_ID = textureID + 100;
        instruction->faceDataSize = instruction->imageSize = kW * kH * 4;
        instruction->width = kW;
        instruction->height = kH;
        instruction->uploadFlags = 0x3;
        instruction->format = kTexFormatRGBA32;
        TextureData copy;
        copy.width = copy.height = 16;
        copy.imageSize = 16 * 16 * 4;
        copy.imageCount = 1;
        copy.format = kTexFormatRGBA32;
        instruction->padded = copy;
        if (usageMode != 6)
            instruction->scaled = copy;
        instruction->descriptor = AsyncUploadDescriptor::Pack(1, 1, kTexDim2D, usageMode, kTexFilterNearest,
                                                              kTexWrapClamp, 0, true, usageMode != 6, false);
        instruction->fileOffset = kOffset;
        instruction->filePath = m_Folder.Path("texture.resS");
        return m_Manager.UploadStreamingTexture(instruction);
    };
    const AsyncFence first = queueCopies(1, 0);
    const AsyncFence second = queueCopies(2, 6);
    // The copies finish on the workers in their own time: wait as a loading caller does.
    m_Manager.SyncAsyncResourceUpload(m_Device, second, kBufferMB);
    EXPECT_TRUE(m_Manager.HasCompleted(first));
    DestroyJobSystem();

    ASSERT_EQ(m_Device.textureUploads.size(), 3u);
    const uint32_t ids[] = {1, 101, 2};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_Device.textureUploads[i].texture.m_ID, ids[i]);
        EXPECT_EQ(m_Device.textureUploads[i].width, 16);
        EXPECT_EQ(m_Device.textureUploads[i].bytes.size(), 16u * 16u * 4u);
    }
    auto source = [&](int x, int y, int channel) { return m_Pixels[size_t(y * kW + x) * 4 + channel]; };
    for (const auto* padded : {&m_Device.textureUploads[1], &m_Device.textureUploads[2]})
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                for (int channel = 0; channel < 4; ++channel)
                    ASSERT_EQ(padded->bytes[size_t(y * 16 + x) * 4 + channel],
                              source(std::min(x, kW - 1), std::min(y, kH - 1), channel))
                        << "padded texture " << padded->texture.m_ID << " at " << x << "," << y;
    const auto& scaled = m_Device.textureUploads[0].bytes;
    EXPECT_EQ(scaled[0], source(0, 0, 0)) << "the corner stays where it is";
    EXPECT_NE(scaled, m_Device.textureUploads[1].bytes) << "the main ID gets the resampled copy";
}

// A copy that cannot be made (here: RGBA pixels into a block-compressed padded image) is never
// uploaded with whatever the ring held: the upload fails with its message and the fence still
// completes.
TEST_F(AsyncUploadThreadedTest, ACopyThatCannotBeMadeUploadsNothingAndStillCompletesItsFence)
{
    FileTextureUploadInstruction* instruction = m_Manager.CreateInstruction();
    instruction->texture.m_ID = 3;
    instruction->faceDataSize = instruction->imageSize = 15 * 9 * 4;
    instruction->width = 15;
    instruction->height = 9;
    instruction->uploadFlags = 0x3;
    instruction->format = kTexFormatRGBA32;
    TextureData padded;
    padded.width = padded.height = 16;
    padded.imageSize = 16 * 16 / 2; // DXT1 blocks
    padded.imageCount = 1;
    padded.format = kTexFormatDXT1;
    instruction->padded = padded;
    instruction->descriptor =
        AsyncUploadDescriptor::Pack(1, 1, kTexDim2D, 6, kTexFilterNearest, kTexWrapClamp, 0, true, false, false);
    instruction->fileOffset = kOffset;
    instruction->filePath = m_Folder.Path("texture.resS");
    const AsyncFence fence = m_Manager.UploadStreamingTexture(instruction);
    CapturedLog log;
    m_Manager.SyncAsyncResourceUpload(m_Device, fence, kBufferMB);
    EXPECT_TRUE(m_Manager.HasCompleted(fence));
    EXPECT_TRUE(m_Device.textureUploads.empty());
    EXPECT_TRUE(log.Contains("AsyncResourceUpload failed.")) << log.Text();
}

TEST_F(AsyncUploadThreadedTest, ASliceOfZeroUploadsNothingWhileReadsStillCompleteAndQueue)
{
    const AsyncFence fence = Queue(7);
    Frame(0);
    m_Manager.WaitForReadsInFlight();
    Frame(0);
    EXPECT_EQ(m_Manager.GetUploadQueueSize(), 1u);
    EXPECT_TRUE(m_Device.textureUploads.empty());
    EXPECT_FALSE(m_Manager.HasCompleted(fence));
    Frame();
    EXPECT_TRUE(m_Manager.HasCompleted(fence));
    EXPECT_EQ(m_Device.textureUploads.size(), 1u);
}

TEST_F(AsyncUploadThreadedTest, EachFrameUploadsOnlyWhatFitsItsSlice)
{
    // The fake clock moves 1 ms per reading: a 2 ms slice has room for exactly one upload.
    std::vector<AsyncFence> fences = {Queue(1), Queue(2), Queue(3)};
    Frame();
    m_Manager.WaitForReadsInFlight();
    for (size_t expected = 1; expected <= 3; ++expected)
    {
        Frame();
        EXPECT_EQ(m_Device.textureUploads.size(), expected);
    }
    ASSERT_EQ(m_Device.textureUploads.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) // in the order queued
        EXPECT_EQ(m_Device.textureUploads[i].texture.m_ID, i + 1);
    for (const AsyncFence& fence : fences)
        EXPECT_TRUE(m_Manager.HasCompleted(fence));
}

TEST_F(AsyncUploadThreadedTest, TheThirtyThirdReadWaitsForAFreeSlot)
{
    m_Gate->CloseGate();
    std::vector<AsyncFence> fences;
    for (uint32_t i = 0; i < 33; ++i)
        fences.push_back(Queue(i + 1, "", 64));
    Frame();
    EXPECT_EQ(m_Manager.GetReadsIssued(), 32);
    EXPECT_EQ(m_Manager.GetReadsInFlight(), 32);
    EXPECT_TRUE(m_Manager.HasPending());
    Frame(); // still held at the gate: nothing moves
    EXPECT_EQ(m_Manager.GetReadsIssued(), 32);
    EXPECT_TRUE(m_Manager.HasPending());

    m_Gate->OpenGate();
    ASSERT_TRUE(FramesUntil(fences.back()));
    for (const AsyncFence& fence : fences)
        EXPECT_TRUE(m_Manager.HasCompleted(fence));
    EXPECT_EQ(m_Device.textureUploads.size(), 33u);
    EXPECT_FALSE(m_Manager.HasPending());
}

TEST_F(AsyncUploadThreadedTest, ARequestLargerThanTheRingWaitsForTheReadsInFlightThenTheRingGrows)
{
    // 3 MiB of pixels (twelve 256 x 256 RGBA32 images) beside the small texture.
    const uint32_t big = 3u * 1048576u;
    m_Folder.Write("big.resS", std::string(big, 'b'));
    m_Gate->CloseGate();
    const AsyncFence small = Queue(1);
    FileTextureUploadInstruction* instruction = m_Manager.CreateInstruction();
    instruction->texture.m_ID = 2;
    instruction->faceDataSize = big / 12;
    instruction->faceCount = 12;
    instruction->width = 256;
    instruction->height = 256;
    instruction->descriptor = AsyncUploadDescriptor::Pack(1, 1, kTexDim2D, 0, 0, 0, 0, false, false, false);
    instruction->filePath = m_Folder.Path("big.resS");
    const AsyncFence large = m_Manager.UploadStreamingTexture(instruction);

    Frame();
    EXPECT_EQ(m_Manager.GetRingCapacity(), 2u * 1048576u);
    EXPECT_TRUE(m_Manager.HasPending());
    EXPECT_GE(m_Manager.GetRequiredSize(), big);
    Frame(); // the small read is still in flight: the ring may not be replaced
    EXPECT_EQ(m_Manager.GetRingCapacity(), 2u * 1048576u);

    m_Gate->OpenGate();
    ASSERT_TRUE(FramesUntil(small));
    ASSERT_TRUE(FramesUntil(large));
    EXPECT_EQ(m_Manager.GetPeakRingSize(), 4u * 1048576u); // the next power of two
    ASSERT_EQ(m_Device.textureUploads.size(), 2u);
    EXPECT_EQ(m_Device.textureUploads[1].bytes.size(), big);
}

TEST_F(AsyncUploadThreadedTest, AFailedReadCompletesItsFenceUploadsNothingAndNamesTheAssetAndPath)
{
    CapturedLog log;
    // The range reaches one byte past the file.
    const AsyncFence fence = Queue(5, "cobble", 16 * 16 * 4, kOffset + 1);
    ASSERT_TRUE(FramesUntil(fence));
    EXPECT_TRUE(m_Device.textureUploads.empty());
    const std::string path = m_Folder.Path("texture.resS");
    EXPECT_TRUE(log.Contains("async texture load: failed to load cobble from " + path)) << log.Text();
    EXPECT_TRUE(log.Contains("Streamed texture 'cobble' could not be read from '" + path + "'")) << log.Text();
    // The ring was released: a later request is served.
    const AsyncFence next = Queue(6);
    ASSERT_TRUE(FramesUntil(next));
    EXPECT_EQ(m_Device.textureUploads.size(), 1u);
}

TEST_F(AsyncUploadThreadedTest, ASizeNoRingMayHoldFailsTheInstructionNotTheProcess)
{
    CapturedLog log;
    const AsyncFence fence = Queue(5, "huge", 0xF0000000u);
    ASSERT_TRUE(FramesUntil(fence));
    EXPECT_TRUE(m_Device.textureUploads.empty());
    EXPECT_TRUE(log.Contains("Streamed texture 'huge'")) << log.Text();
    EXPECT_LE(m_Manager.GetPeakRingSize(), 2u * 1048576u);
}

TEST_F(AsyncUploadThreadedTest, FencesOfOtherObjectsAndReusedInstructionsStayComplete)
{
    EXPECT_TRUE(m_Manager.HasCompleted(AsyncFence()));
    const AsyncFence first = Queue(1);
    ASSERT_TRUE(FramesUntil(first));
    // The instruction returns to the free list; its next use must not reopen the old fence.
    const AsyncFence second = Queue(2);
    EXPECT_EQ(second.instruction, first.instruction);
    EXPECT_TRUE(m_Manager.HasCompleted(first));
    EXPECT_FALSE(m_Manager.HasCompleted(second));
    ASSERT_TRUE(FramesUntil(second));
}

TEST(AsyncUploadDescriptor, PacksEveryFieldIntoItsBits)
{
    const uint32_t d = AsyncUploadDescriptor::Pack(11, 16, kTexDimCUBE, 6, 2, 1, 1, true, false, true);
    EXPECT_EQ(AsyncUploadDescriptor::MipCount(d), 11);
    EXPECT_EQ(AsyncUploadDescriptor::AnisoLevel(d), 16);
    EXPECT_EQ(AsyncUploadDescriptor::Dimension(d), 4);
    EXPECT_EQ(AsyncUploadDescriptor::UsageMode(d), 6);
    EXPECT_EQ(AsyncUploadDescriptor::FilterMode(d), 2);
    EXPECT_EQ(AsyncUploadDescriptor::WrapMode(d), 1);
    EXPECT_EQ(AsyncUploadDescriptor::ColorSpace(d), 1);
    EXPECT_TRUE(AsyncUploadDescriptor::ScaledAndPadded(d));
    EXPECT_FALSE(AsyncUploadDescriptor::SecondTexture(d));
    EXPECT_TRUE(AsyncUploadDescriptor::HasMipMap(d));
    EXPECT_EQ(d, 11u | 16u << 8 | 4u << 14 | 6u << 18 | 2u << 22 | 1u << 25 | 1u << 27 | 1u << 29 | 1u << 31);
}
