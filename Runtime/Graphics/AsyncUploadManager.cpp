/*
 * Streams texture data from files to the device through a ring buffer, a little in each step. A
 * queued request gets a ring block and a read slot, is read, may have scaled and padded copies
 * made by a job, and is then uploaded in the order the reads were started. AsyncResourceUpload
 * drives all of this: it collects finished reads, uploads within the time slice, adjusts the ring
 * when it is idle and starts new reads. Finish ends every path, failed or not: it returns the ring
 * bytes, moves the version on so that fences complete, and makes the instruction reusable.
 */
#include "Runtime/Graphics/AsyncUploadManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/UploadRingBuffer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <chrono>
#include <cstdlib>

namespace
{
// The largest block one instruction may hold in the ring: the largest configurable buffer.
constexpr uint64_t kMaxRingBytes = 512ull * 1048576ull;

// The steady clock does not jump when the system time is changed, so elapsed times stay valid.
uint64_t SteadyNanoseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Values 0 and 1 give 1, and 5242880 gives 8388608. The loop stops at 0x80000000 because one more
// shift would give 0 and it would never end.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

// Bytes of a block of images and one spare pixel, kept a multiple of 4 so the next block in
// the ring stays aligned for its pixels.
uint64_t BlockBytes(uint64_t imageBytes, uint64_t imageCount, TextureFormat format)
{
    // With 10 image bytes and a 3-byte pixel this is 13, rounded up to 16. A format that reports
    // no pixel size still gets one spare byte, and 64-bit arithmetic keeps large sizes from
    // wrapping.
    const uint64_t bytes = imageBytes * imageCount + uint64_t(std::max(GetBytesFromTextureFormat(format), 1));
    return (bytes + 3) & ~uint64_t(3);
}

uint64_t SourceBytes(const FileTextureUploadInstruction& instruction)
{
    return BlockBytes(instruction.faceDataSize, uint64_t(std::max(instruction.faceCount, 0)), instruction.format);
}

uint64_t CopyBytes(const TextureData& copy)
{
    return BlockBytes(uint64_t(std::max(copy.imageSize, 0)), uint64_t(std::max(copy.imageCount, 0)), copy.format);
}

uint64_t BytesNeeded(const FileTextureUploadInstruction& instruction)
{
    // These are the parts that ScheduleAsyncRead lays out in the block: source, scaled, padded.
    // Room for the scaled copy is counted even when just the padded one will be made.
    uint64_t bytes = SourceBytes(instruction);
    if (AsyncUploadDescriptor::ScaledAndPadded(instruction.descriptor))
        bytes += CopyBytes(instruction.scaled) + CopyBytes(instruction.padded);
    return bytes;
}
} // namespace

AsyncUploadManager::AsyncUploadManager() : m_Clock(&SteadyNanoseconds)
{
    // Each instruction is allocated on its own, so growing these vectors later does not move it
    // and the pointers held by fences stay valid.
    m_AllInstructions.reserve(kPreallocated);
    m_FreeInstructions.reserve(kPreallocated);
    for (int i = 0; i < kPreallocated; ++i)
    {
        m_AllInstructions.push_back(std::make_unique<FileTextureUploadInstruction>());
        m_FreeInstructions.push_back(m_AllInstructions.back().get());
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    Reset();
}

FileTextureUploadInstruction* AsyncUploadManager::CreateInstruction()
{
    // Instructions are handed back by Finish, which may run on a device's worker thread while
    // another thread creates one.
    std::lock_guard<std::mutex> lock(m_FreeMutex);
    if (m_FreeInstructions.empty())
    {
        m_AllInstructions.push_back(std::make_unique<FileTextureUploadInstruction>());
        m_FreeInstructions.push_back(m_AllInstructions.back().get());
    }
    FileTextureUploadInstruction* instruction = m_FreeInstructions.back();
    m_FreeInstructions.pop_back();
    // The version survives reuse so old fences stay complete; 0 would match an empty fence.
    const uint32_t version = instruction->version.load();
    instruction->texture = TextureID();
    instruction->secondTexture = TextureID();
    instruction->faceDataSize = instruction->imageSize = 0;
    instruction->faceCount = 1;
    instruction->width = instruction->height = 0;
    instruction->uploadFlags = 0;
    instruction->mipBias = 0.0f;
    instruction->format = kTexFormatRGBA32;
    instruction->descriptor = 0;
    instruction->data = nullptr;
    instruction->separateData = nullptr;
    instruction->padded = TextureData();
    instruction->scaled = TextureData();
    instruction->jobScheduled = false;
    instruction->fileOffset = 0;
    instruction->ringBytes = 0;
    instruction->filePath.clear();
    instruction->assetName.clear();
    if (version == 0)
        instruction->version.store(1);
    return instruction;
}

AsyncFence AsyncUploadManager::UploadStreamingTexture(FileTextureUploadInstruction* instruction)
{
    // The version must be read before the request is queued: once queued, it may finish at any
    // time, and a fence with the later version would wait for an upload that is already over.
    const AsyncFence fence{instruction, instruction->version.load()};
    {
        std::lock_guard<std::mutex> lock(m_RequestMutex);
        m_RequestQueue.push_back(instruction);
    }
    // ManageTextureUploadRingBufferMemory compares this count with the reads issued to see whether
    // requests are still waiting.
    m_Queued.fetch_add(1);
    return fence;
}

AsyncFence AsyncUploadManager::GetAsyncFence(Object& object) const
{
    // An object that is not a Texture2D gets the empty fence, so waiting on it ends at once.
    if (auto* texture = dynamic_object_cast<Texture2D>(&object))
        return texture->GetAsyncFence();
    return AsyncFence();
}

void AsyncUploadManager::TimeSlicedUpdate()
{
    if (!IsGfxDevice())
        return;
    // Used when there are no quality settings: 2 ms and 4 MB.
    int timeSlice = 2, bufferSize = 4;
    if (QualitySettings* quality = GetQualitySettingsPtr())
    {
        timeSlice = quality->GetCurrent().asyncUploadTimeSlice;
        bufferSize = quality->GetCurrent().asyncUploadBufferSize;
    }
    // Through the device: a threaded device runs the step on its worker, beside its draws.
    GetGfxDevice().AsyncResourceUpload(timeSlice, bufferSize);
}

void AsyncUploadManager::AsyncResourceUpload(GfxDevice& device, int timeSliceMs, int bufferSizeMB)
{
    // The clock starts before finished reads are collected, so the time spent there, including
    // copies made on this thread, counts against the slice.
    const uint64_t start = m_Clock();
    HandleAsyncReadCommands();
    // Compared in whole nanoseconds, exactly: a slice of 0 uploads nothing, however fast the clock.
    const uint64_t slice = uint64_t(std::max(timeSliceMs, 0)) * 1000000u;
    // The time is tested before an upload and not during it, so one long upload can overrun. With
    // a slice of 2 ms a new one may start at 1999999 ns but not at 2000000.
    while (!m_UploadQueue.empty() && slice > m_Clock() - start)
    {
        FileTextureUploadInstruction* instruction = m_UploadQueue.front();
        m_UploadQueue.pop_front();
        if (!Upload(device, *instruction))
            ErrorString("AsyncResourceUpload failed.");
        // This block belongs to the instruction and must come from malloc. It is freed whether or
        // not the upload succeeded.
        if (instruction->separateData != nullptr)
        {
            std::free(instruction->separateData);
            instruction->separateData = nullptr;
        }
        // This has to come before Finish, after which another thread may take the instruction and
        // clear its name.
        if (!instruction->assetName.empty())
            device.SetTextureName(instruction->texture, instruction->assetName.c_str());
        Finish(instruction);
    }
    // Uploads come first so that their completions are counted when the ring is judged idle. The
    // reads come last because they need the ring that may be made here, so a first request starts
    // reading in the same step.
    ManageTextureUploadRingBufferMemory(bufferSizeMB);
    ScheduleAsyncReads();
}

bool AsyncUploadManager::Upload(GfxDevice& device, FileTextureUploadInstruction& instruction)
{
    namespace D = AsyncUploadDescriptor;
    const uint32_t d = instruction.descriptor;
    const int dimension = D::Dimension(d);
    // Separately supplied data takes precedence over the ring block.
    const uint8_t* data = instruction.separateData != nullptr ? instruction.separateData : instruction.data;
    const size_t size = size_t(instruction.faceDataSize) * size_t(std::max(instruction.faceCount, 0));
    const auto colorSpace = static_cast<TextureColorSpace>(D::ColorSpace(d));
    const auto filter = static_cast<TextureFilterMode>(D::FilterMode(d));
    const auto wrap = static_cast<TextureWrapMode>(D::WrapMode(d));
    if (dimension == kTexDimCUBE)
    {
        // The six faces come as one block: the face data size covers all six, the image size
        // is one face.
        if (!UploadCubemapData(instruction.texture, data, int(instruction.faceDataSize), int(instruction.imageSize),
                               instruction.width, D::MipCount(d), instruction.format, instruction.uploadFlags,
                               colorSpace, device))
            return false;
        device.SetTextureParams(instruction.texture, kTexDimCUBE, filter, wrap, D::AnisoLevel(d), instruction.mipBias,
                                D::HasMipMap(d), colorSpace, kShadowSamplingNone);
        return true;
    }
    if (dimension != kTexDim2D)
        return false;
    // Shared by the main texture, the second texture and the copies, so all of them get the same
    // filter, wrap and bias settings.
    auto upload = [&](TextureID texture, const uint8_t* bytes, size_t byteCount, int width, int height, int mipCount,
                      TextureFormat format, bool hasMipMap)
    {
        UploadTexture2DData(texture, bytes, byteCount, width, height, mipCount, format, instruction.uploadFlags,
                            D::UsageMode(d), colorSpace, Texture::GetMasterTextureLimit(), device);
        device.SetTextureParams(texture, kTexDim2D, filter, wrap, D::AnisoLevel(d), instruction.mipBias, hasMipMap,
                                colorSpace, kShadowSamplingNone);
    };
    auto uploadCopy = [&](TextureID texture, const TextureData& copy)
    {
        // A copy has its own size, format and mip count, so whether it has mips is judged from the
        // copy and not from the descriptor.
        upload(texture, copy.data, copy.GetDataSize(), copy.width, copy.height, copy.mipCount, copy.format,
               copy.mipCount > 1);
    };
    if (D::ScaledAndPadded(d))
    {
        // DoScaledPaddedJob clears these pointers when a copy could not be made. A missing scaled
        // copy counts as a failure just when it would be used.
        if (instruction.padded.data == nullptr ||
            (D::UsageMode(d) != kUsageModeAlwaysPadded && instruction.scaled.data == nullptr))
            return false;
        // In always-padded mode the padded copy is the main texture. Otherwise the scaled copy is,
        // and the padded one goes to the second texture if there is one.
        if (D::UsageMode(d) == kUsageModeAlwaysPadded)
            uploadCopy(instruction.texture, instruction.padded);
        else
        {
            uploadCopy(instruction.texture, instruction.scaled);
            if (D::SecondTexture(d))
                uploadCopy(instruction.secondTexture, instruction.padded);
        }
        return true;
    }
    upload(instruction.texture, data, size, instruction.width, instruction.height, D::MipCount(d), instruction.format,
           D::HasMipMap(d));
    // No copies were needed for this size, so both textures take the same data.
    if (D::SecondTexture(d))
        upload(instruction.secondTexture, data, size, instruction.width, instruction.height, D::MipCount(d),
               instruction.format, D::HasMipMap(d));
    return true;
}

void AsyncUploadManager::Finish(FileTextureUploadInstruction* instruction)
{
    // The copy job writes into the ring bytes released here.
    if (instruction->jobScheduled)
        CompleteFenceInternal(instruction->jobFence);
    instruction->jobScheduled = false;
    instruction->padded.data = instruction->scaled.data = nullptr;
    // A count of 0 means that no block was ever acquired, as for an oversized request or one
    // dropped while still waiting.
    if (m_Ring != nullptr && instruction->ringBytes != 0)
        m_Ring->Release(instruction->ringBytes);
    instruction->ringBytes = 0;
    instruction->data = nullptr;
    ++m_Completed;
    // Moving the version on is what completes the fences, so the ring bytes are given back first.
    // Going from 0xFFFFFFFF the next version is 1, as 0 is kept for the empty fence.
    uint32_t next = instruction->version.load() + 1;
    instruction->version.store(next == 0 ? 1 : next);
    // Returning the instruction comes last: from here on CreateInstruction may hand it out again.
    std::lock_guard<std::mutex> lock(m_FreeMutex);
    m_FreeInstructions.push_back(instruction);
}

void AsyncUploadManager::HandleAsyncReadCommands()
{
    // Slots are visited in the order their reads were started, and the first unfinished one ends
    // the visit. If slot 1 is still reading, a finished slot 2 waits, which keeps uploads in
    // order. One call makes at most one lap.
    for (int visited = 0; visited < kReadSlots; ++visited)
    {
        ReadSlot& slot = m_Reads[m_NextDoneSlot];
        const int status = slot.command.status.load();
        if (status == AsyncReadCommand::kReadDone)
        {
            FileTextureUploadInstruction* instruction = slot.instruction;
            if (AsyncUploadDescriptor::ScaledAndPadded(instruction->descriptor))
            {
                // The same slot is seen again in each step until its copy is ready, and this flag
                // keeps the job from being started twice.
                if (!instruction->jobScheduled)
                {
                    instruction->jobScheduled = true;
                    // With no job threads the copy is made here, before the call goes on.
                    if (GetJobQueueThreadCount() == 0)
                        DoScaledPaddedJob(instruction);
                    else
                        ScheduleJobInternal(instruction->jobFence, &DoScaledPaddedJob, instruction);
                }
                // Uploads keep their order: later reads wait behind this copy. A caller that
                // must have a texture now waits for the copy instead of spinning frames.
                if (!m_WaitForCopies && !IsFenceDone(instruction->jobFence))
                    return;
                CompleteFenceInternal(instruction->jobFence);
            }
            m_UploadQueue.push_back(instruction);
        }
        else if (status == AsyncReadCommand::kReadFailed)
        {
            FileTextureUploadInstruction* instruction = slot.instruction;
            printf_console("async texture load: failed to load %s from %s\n", instruction->assetName.c_str(),
                           instruction->filePath.c_str());
            ErrorString(Format("Streamed texture '%s' could not be read from '%s' (offset %u, %u bytes)",
                               instruction->assetName.c_str(), instruction->filePath.c_str(), instruction->fileOffset,
                               slot.command.size)
                            .c_str());
            // A failed read skips the upload but still finishes, so waiters are let go and its
            // ring bytes come back.
            Finish(instruction);
        }
        else
            return;
        // A null instruction marks the slot as free for ScheduleAsyncReads. The status is reset so
        // the old result is not collected again.
        slot.instruction = nullptr;
        slot.command.status.store(AsyncReadCommand::kReadNotRequested);
        m_NextDoneSlot = (m_NextDoneSlot + 1) % kReadSlots;
    }
}

FileTextureUploadInstruction* AsyncUploadManager::TakeRequest()
{
    // The request put back earlier goes first, ahead of those queued after it.
    if (m_Pending != nullptr)
    {
        FileTextureUploadInstruction* pending = m_Pending;
        m_Pending = nullptr;
        return pending;
    }
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    if (m_RequestQueue.empty())
        return nullptr;
    FileTextureUploadInstruction* request = m_RequestQueue.front();
    m_RequestQueue.pop_front();
    return request;
}

void AsyncUploadManager::ScheduleAsyncReads()
{
    // Without a ring the requests stay queued until ManageTextureUploadRingBufferMemory makes one.
    if (m_Ring == nullptr)
        return;
    while (FileTextureUploadInstruction* request = TakeRequest())
    {
        // Slots are filled round robin, in the same order in which HandleAsyncReadCommands empties
        // them.
        ReadSlot& slot = m_Reads[m_NextReadSlot];
        if (slot.instruction != nullptr)
        {
            m_Pending = request; // every slot is busy: the request waits for the next frame
            return;
        }
        if (!ScheduleAsyncRead(request, slot))
            return; // no ring space: it is pending
        // An oversized request is finished without using the slot. Moving on would leave an empty
        // slot in the sequence, and HandleAsyncReadCommands stops at an empty slot, so later reads
        // would never be collected.
        if (slot.instruction != nullptr)
            m_NextReadSlot = (m_NextReadSlot + 1) % kReadSlots;
    }
}

bool AsyncUploadManager::ScheduleAsyncRead(FileTextureUploadInstruction* request, ReadSlot& slot)
{
    const uint64_t bytes = BytesNeeded(*request);
    if (bytes > kMaxRingBytes)
    {
        // Sizes come from resource files: one that no ring may hold fails the instruction.
        ++m_ReadsIssued;
        ErrorString(Format("Streamed texture '%s' from '%s' needs %llu bytes, more than the upload buffer may hold",
                           request->assetName.c_str(), request->filePath.c_str(),
                           static_cast<unsigned long long>(bytes))
                        .c_str());
        // Finish counts this as completed, so it was counted as issued above; the two counts must
        // agree for the ring to be seen as idle.
        Finish(request);
        return true; // handled: the next request may use the slot
    }
    // A block larger than the ring raises the required size, and the ring is replaced once all
    // issued reads are completed. A 5 MB block with a 4 MB ring waits as pending and then gets an
    // 8 MB ring.
    if (bytes >= m_Ring->GetCapacity())
        m_RequiredSize = std::max<uint32_t>(m_RequiredSize, static_cast<uint32_t>(bytes));
    uint8_t* block = m_Ring->AcquireWritePtr(static_cast<uint32_t>(bytes));
    if (block == nullptr)
    {
        // A pending request is not counted as issued, so it does not keep the ring from becoming
        // idle and growing for it.
        m_Pending = request;
        return false;
    }
    request->ringBytes = static_cast<uint32_t>(bytes);
    request->data = block;
    // The copies lie behind the source in the same block. With 16 source bytes and 8 scaled bytes,
    // scaled starts at 16 and padded at 24.
    if (AsyncUploadDescriptor::ScaledAndPadded(request->descriptor))
    {
        request->scaled.data = block + SourceBytes(*request);
        request->padded.data = request->scaled.data + CopyBytes(request->scaled);
    }
    // The slot is filled in completely before the request is made, since the read may run and
    // finish on another thread.
    slot.instruction = request;
    slot.command.fileName = request->filePath;
    slot.command.buffer = block;
    // The read covers the image bytes alone; the spare pixel and the room for copies are not part
    // of the file data.
    slot.command.size = request->faceDataSize * static_cast<uint32_t>(request->faceCount);
    slot.command.offset = request->fileOffset;
    ++m_ReadsIssued;
    AsyncReadRequest(&slot.command);
    return true;
}

void AsyncUploadManager::ManageTextureUploadRingBufferMemory(int bufferSizeMB)
{
    // While an issued read is not completed, its block is still in use, so the ring may be neither
    // freed nor replaced.
    if (m_ReadsIssued != m_Completed)
        return;
    int expected = m_ReadsIssued;
    // If as many requests were queued as were issued, nothing is waiting and the ring is given up
    // until the next request. The exchange fails if another thread queues one meanwhile, so that
    // request's count is not lost by setting it to 0.
    if (m_Queued.compare_exchange_strong(expected, 0))
    {
        m_Ring.reset();
        m_ReadsIssued = 0;
        m_Completed = 0;
        return;
    }
    // The required size does not go down between calls: lowering the setting has no effect until
    // Reset. A negative setting counts as 0.
    m_RequiredSize = std::max<uint32_t>(m_RequiredSize, uint32_t(std::max(bufferSizeMB, 0)) * 1048576u);
    if (m_Ring != nullptr && m_RequiredSize <= m_Ring->GetCapacity())
        return;
    // The old ring goes before the new one is made, so the two do not take up memory together.
    m_Ring.reset();
    m_RingSize = NextPowerOfTwo(m_RequiredSize);
    m_Ring = std::make_unique<UploadRingBuffer>(m_RingSize);
    m_PeakRingSize = std::max(m_PeakRingSize, m_RingSize);
}

void AsyncUploadManager::DoScaledPaddedJob(void* userData)
{
    // May run on a job thread. It reads the source part of the ring block and writes the parts
    // behind it, which is why Finish waits for it before releasing the block.
    auto& instruction = *static_cast<FileTextureUploadInstruction*>(userData);
    TextureData source;
    source.data = instruction.data;
    source.imageSize = static_cast<int>(instruction.faceDataSize);
    source.width = instruction.width;
    source.height = instruction.height;
    source.imageCount = std::max(instruction.faceCount, 0);
    source.format = instruction.format;
    source.mipCount = AsyncUploadDescriptor::MipCount(instruction.descriptor);
    // In always-padded mode no scaled copy is asked for, and Upload does not use one.
    const bool alwaysPadded = AsyncUploadDescriptor::UsageMode(instruction.descriptor) == kUsageModeAlwaysPadded;
    // A copy that could not be made is not uploaded with whatever the ring held before.
    if (!TextureOp::ExtractScaledAndPadded(source, alwaysPadded ? nullptr : &instruction.scaled, instruction.padded))
        instruction.padded.data = instruction.scaled.data = nullptr;
}

void AsyncUploadManager::SyncAsyncResourceUpload(GfxDevice& device, const AsyncFence& fence, int bufferSizeMB)
{
    // With this set, HandleAsyncReadCommands blocks on an unfinished copy instead of returning, so
    // each pass makes progress.
    m_WaitForCopies = true;
    while (!HasCompleted(fence))
    {
        // Only the read that is next in order: its upload then overlaps the reads after it.
        ReadSlot& next = m_Reads[m_NextDoneSlot];
        // The slot is empty on a pass that has yet to start the read; the step below starts it and
        // the next pass waits for it.
        if (next.instruction != nullptr)
            AsyncReadWaitDone(&next.command);
        // A slice of 1000000 ms is over 16 minutes, so in practice everything that is ready gets
        // uploaded, including textures queued ahead of the wanted one.
        AsyncResourceUpload(device, 1000000, bufferSizeMB);
    }
    m_WaitForCopies = false;
}

// This waits for the reads but does not collect them: the slots stay taken until the next
// HandleAsyncReadCommands.
void AsyncUploadManager::WaitForReadsInFlight()
{
    for (ReadSlot& slot : m_Reads)
        if (slot.instruction != nullptr)
            AsyncReadWaitDone(&slot.command);
}

int AsyncUploadManager::GetReadsInFlight() const
{
    // A read that is done but not yet collected still counts.
    int count = 0;
    for (const ReadSlot& slot : m_Reads)
        count += slot.instruction != nullptr ? 1 : 0;
    return count;
}

uint32_t AsyncUploadManager::GetRingCapacity() const
{
    return m_Ring != nullptr ? m_Ring->GetCapacity() : 0;
}

void AsyncUploadManager::Reset()
{
    for (ReadSlot& slot : m_Reads)
    {
        if (slot.instruction == nullptr)
            continue;
        // The read writes into the ring, so it has to end before its block is released and the
        // ring freed.
        AsyncReadWaitDone(&slot.command);
        Finish(slot.instruction);
        slot.instruction = nullptr;
        slot.command.status.store(AsyncReadCommand::kReadNotRequested);
    }
    for (FileTextureUploadInstruction* instruction : m_UploadQueue)
        Finish(instruction);
    m_UploadQueue.clear();
    if (m_Pending != nullptr)
        Finish(m_Pending);
    m_Pending = nullptr;
    {
        // Finish takes m_FreeMutex while m_RequestMutex is held here, so code that needs both must
        // take them in this order.
        std::lock_guard<std::mutex> lock(m_RequestMutex);
        for (FileTextureUploadInstruction* instruction : m_RequestQueue)
            Finish(instruction);
        m_RequestQueue.clear();
    }
    // The ring goes after every Finish, since Finish releases blocks into it.
    m_Ring.reset();
    // The counts are cleared last: Finish has also counted requests that were never issued, which
    // would leave the two unequal.
    m_ReadsIssued = m_Completed = 0;
    m_Queued.store(0);
    m_RequiredSize = m_RingSize = 0;
    m_NextDoneSlot = m_NextReadSlot = 0;
}

AsyncUploadManager& GetAsyncUploadManager()
{
    // Created at the first call; the language makes that initialization happen once even when
    // threads race to it.
    static AsyncUploadManager s_Manager;
    return s_Manager;
}
