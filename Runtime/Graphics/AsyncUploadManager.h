#pragma once
// Asynchronous texture uploads: a texture whose pixels lie in a resource file queues an
// instruction (from any thread); the manager reads the bytes on the asynchronous file-read
// thread into one shared ring buffer and uploads the finished ones to the device on the main
// thread, within a per-frame time slice. A fence names one queued instruction: it completes
// when the instruction was uploaded or failed.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/AsyncFence.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/TextureData.h"
#include "Runtime/Jobs/JobFence.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GfxDevice;
class Object;
class UploadRingBuffer;

// Bits of FileTextureUploadInstruction::descriptor.
namespace AsyncUploadDescriptor
{
inline uint32_t Pack(int mipCount, int anisoLevel, int dimension, int usageMode, int filterMode, int wrapMode,
                     int colorSpace, bool scaledAndPadded, bool secondTexture, bool hasMipMap)
{
    return (uint32_t(mipCount) & 0xFF) | (uint32_t(anisoLevel) & 0x3F) << 8 | (uint32_t(dimension) & 0xF) << 14 |
           (uint32_t(usageMode) & 0xF) << 18 | (uint32_t(filterMode) & 0x7) << 22 | (uint32_t(wrapMode) & 0x3) << 25 |
           (uint32_t(colorSpace) & 0x3) << 27 | uint32_t(scaledAndPadded) << 29 | uint32_t(secondTexture) << 30 |
           uint32_t(hasMipMap) << 31;
}
inline int MipCount(uint32_t d)
{
    return d & 0xFF;
}
inline int AnisoLevel(uint32_t d)
{
    return (d >> 8) & 0x3F;
}
inline int Dimension(uint32_t d)
{
    return (d >> 14) & 0xF;
}
inline int UsageMode(uint32_t d)
{
    return (d >> 18) & 0xF;
}
inline int FilterMode(uint32_t d)
{
    return (d >> 22) & 0x7;
}
inline int WrapMode(uint32_t d)
{
    return (d >> 25) & 0x3;
}
inline int ColorSpace(uint32_t d)
{
    return (d >> 27) & 0x3;
}
inline bool ScaledAndPadded(uint32_t d)
{
    return (d >> 29) & 1;
}
inline bool SecondTexture(uint32_t d)
{
    return (d >> 30) & 1;
}
inline bool HasMipMap(uint32_t d)
{
    return (d >> 31) & 1;
}
} // namespace AsyncUploadDescriptor

struct FileTextureUploadInstruction
{
    TextureID texture;
    TextureID secondTexture;
    uint32_t faceDataSize = 0; // bytes of one face (a cubemap: all six)
    uint32_t imageSize = 0;
    int faceCount = 1;
    int width = 0;
    int height = 0;
    uint32_t uploadFlags = 0;
    float mipBias = 0.0f;
    TextureFormat format = kTexFormatRGBA32;
    uint32_t descriptor = 0;
    uint8_t* data = nullptr;         // into the ring, while held
    uint8_t* separateData = nullptr; // uploaded instead when set, then freed
    // With descriptor bit 29, the copies a device that cannot sample the stored size gets: the
    // texture fills their sizes, the manager places their bytes after the source in the ring
    // and fills them on a job once the read is done. The padded image keeps the pixels at the
    // top left and repeats the border; the scaled one is resampled to its whole size.
    TextureData padded;
    TextureData scaled;
    uint32_t fileOffset = 0;
    // Raised when the instruction finishes: every fence taken before then completes.
    std::atomic<uint32_t> version{1};
    uint32_t ringBytes = 0;
    JobFence jobFence;
    bool jobScheduled = false;
    std::string filePath;
    std::string assetName;
};

using AsyncUploadFence = AsyncFence;

class AsyncUploadManager
{
public:
    enum
    {
        kReadSlots = 32,
        kPreallocated = 32,
    };
    // Monotonic nanoseconds; tests install their own clock.
    using Clock = uint64_t (*)();

    AsyncUploadManager();
    ~AsyncUploadManager();

    // An instruction to fill and queue (from the free list, or new when it is empty).
    FileTextureUploadInstruction* CreateInstruction();
    // Queues the instruction; may be called from any thread.
    AsyncFence UploadStreamingTexture(FileTextureUploadInstruction* instruction);
    bool HasCompleted(const AsyncFence& fence) const
    {
        return fence.instruction == nullptr || fence.instruction->version.load() != fence.version;
    }
    // A 2D texture's pending upload; the empty fence for every other object.
    AsyncFence GetAsyncFence(Object& object) const;

    // The per-frame step with the current quality level's slice and buffer size.
    void TimeSlicedUpdate();
    void AsyncResourceUpload(GfxDevice& device, int timeSliceMs, int bufferSizeMB);
    // Runs the step until the fence completes, waiting between steps for the next read in order
    // (and for copy jobs) so uploads overlap the reads behind them.
    void SyncAsyncResourceUpload(GfxDevice& device, const AsyncFence& fence, int bufferSizeMB);

    void SetClock(Clock clock) { m_Clock = clock; }
    // Blocks until no read handed to the file-read thread is still in progress.
    void WaitForReadsInFlight();

    // ---- State, for tests and the loading statistics ----
    int GetReadsIssued() const { return m_ReadsIssued; }
    int GetCompleted() const { return m_Completed; }
    int GetQueued() const { return m_Queued.load(); }
    int GetReadsInFlight() const;
    bool HasPending() const { return m_Pending != nullptr; }
    size_t GetUploadQueueSize() const { return m_UploadQueue.size(); }
    uint32_t GetRingCapacity() const;
    uint32_t GetPeakRingSize() const { return m_PeakRingSize; }
    uint32_t GetRequiredSize() const { return m_RequiredSize; }

    // Waits for every read in flight, then drops all queued work (fences complete) and the ring.
    void Reset();

private:
    struct ReadSlot
    {
        AsyncReadCommand command;
        FileTextureUploadInstruction* instruction = nullptr;
    };

    void HandleAsyncReadCommands();
    void ScheduleAsyncReads();
    bool ScheduleAsyncRead(FileTextureUploadInstruction* request, ReadSlot& slot);
    void ManageTextureUploadRingBufferMemory(int bufferSizeMB);
    // Builds the scaled and padded copies from the bytes read (on a job worker).
    static void DoScaledPaddedJob(void* instruction);
    bool Upload(GfxDevice& device, FileTextureUploadInstruction& instruction);
    // Releases the ring bytes, completes the fences and returns the instruction to the free list.
    void Finish(FileTextureUploadInstruction* instruction);
    FileTextureUploadInstruction* TakeRequest();

    int m_ReadsIssued = 0;
    int m_Completed = 0;
    std::atomic<int> m_Queued{0};
    uint32_t m_RingSize = 0;
    uint32_t m_RequiredSize = 0;
    int m_NextDoneSlot = 0;
    int m_NextReadSlot = 0;
    uint32_t m_PeakRingSize = 0;
    bool m_WaitForCopies = false;

    // Requests arrive from any thread; everything else is the main thread's.
    std::mutex m_RequestMutex;
    std::deque<FileTextureUploadInstruction*> m_RequestQueue;
    std::deque<FileTextureUploadInstruction*> m_UploadQueue;
    FileTextureUploadInstruction* m_Pending = nullptr;
    ReadSlot m_Reads[kReadSlots];
    std::unique_ptr<UploadRingBuffer> m_Ring;
    std::mutex m_FreeMutex;
    std::vector<FileTextureUploadInstruction*> m_FreeInstructions;
    std::vector<std::unique_ptr<FileTextureUploadInstruction>> m_AllInstructions;
    Clock m_Clock;
};

AsyncUploadManager& GetAsyncUploadManager();
