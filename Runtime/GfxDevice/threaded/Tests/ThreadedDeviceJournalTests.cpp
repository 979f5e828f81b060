/*
 * Runs the same graphics-device calls three ways, directly on a journalling device, through a
 * threaded client and through a non-threaded client, and expects the three journals to match line
 * for line. A journal is a list of text lines, one or more per call that reaches the device, with
 * data blocks reduced to size and CRC. The sequences sit in two tables: one set is compared in
 * full, the other only on its draw lines. Sequences also check what the device answers on the
 * spot. A journal may be read or cleared only while no worker is writing to it, hence the
 * FinishRendering calls.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ThreadedDeviceJournalTests
{
using Journal = std::vector<std::string>;
using Sequence = std::function<void(GfxDevice&)>;

// The states a client builds on its real device when it gets one; the direct run builds
// them too, so that both devices have seen the same descriptions.
void BuildCommonStates(GfxDevice& device)
{
    // Makes 3 raster, 2 x 9 = 18 depth and 16 blend states. The results are dropped, because the
    // calls matter only for what the device remembers: a later request for one of these
    // descriptions is then no longer new to it.
    for (int cull = 0; cull < 3; ++cull)
    {
        GfxRasterState raster;
        raster.cullMode = cull;
        device.CreateRasterState(raster);
    }
    for (int write = 0; write < 2; ++write)
        for (int func = 0; func < 9; ++func)
        {
            GfxDepthState depth;
            depth.depthWrite = static_cast<uint8_t>(write);
            depth.depthFunc = static_cast<int8_t>(func);
            device.CreateDepthState(depth);
        }
    for (uint32_t mask = 0; mask < 16; ++mask)
    {
        GfxBlendState blend;
        blend.renderTargetWriteMask = mask;
        device.CreateBlendState(blend);
    }
}

// Turns a data block into text that can be compared without keeping the bytes. Two runs give the
// same text only if the length and CRC agree. A null block prints its size with a CRC of 00000000
// instead of being read.
std::string Block(const void* data, size_t size)
{
    // The longest result is 38 characters, with a 20-digit size and 8 hex digits, so 48 bytes hold
    // it with the terminator.
    char text[48];
    std::snprintf(text, sizeof(text), "size %zu crc %08x", size, data != nullptr ? ComputeCRC32(data, size) : 0u);
    return text;
}

// Each value gets a space in front, so the result is appended straight after a word: List<int>({4,
// 2, 1}) gives " 4 2 1". An empty list gives an empty string.
template<typename T>
std::string List(std::initializer_list<T> values)
{
    std::string text;
    for (const T& value : values)
        text += " " + std::to_string(value);
    return text;
}

// The same format as List, for arrays whose length is known only at run time. The values are read
// here and now, so the text stays right if the caller reuses the array afterwards.
template<typename T>
std::string Ints(const T* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " " + std::to_string(values[i]);
    return text;
}

// Compute operations journalled with every argument: programs by creation order ("k1"),
// constant buffers by the handles this device gave (501, ...), data blocks by size and CRC.
class JournalComputeDevice : public GfxComputeDevice
{
public:
    // Keeps a reference to the journal, which must outlive this object. JournalDevice passes its
    // own journal, so compute calls and ordinary device calls fall into one ordered list.
    explicit JournalComputeDevice(Journal& journal) : m_Journal(journal) {}

    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        // The number is taken before the entry is added, so the first program is 1. Each number
        // has its own allocation because the handle keeps its address: the vector may move its
        // pointers when it grows, but the integers stay where they are.
        m_Programs.push_back(std::make_unique<int>(static_cast<int>(m_Programs.size()) + 1));
        Record("CreateComputeProgram k" + std::to_string(*m_Programs.back()) + " " + Block(code, size));
        return ComputeProgramHandle{m_Programs.back().get()};
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        // The name is read through the handle, so this line has to come before the handle is
        // emptied. The integer itself stays in m_Programs, so a destroyed program's number is not
        // given out again.
        Record("DestroyComputeProgram " + Name(program));
        program = ComputeProgramHandle();
    }
    // The device describes one loose value and one constant buffer of its own.
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                        std::vector<ComputeShaderCB>& constantBuffers,
                                        std::vector<ComputeShaderParam>& uniforms, bool resolved) override
    {
        // Only the size and CRC of the kernel code are journalled, which is enough to show that
        // the code reached the device whole. The kernel is not changed; the answers are appended
        // to the caller's two vectors, so whatever they held before stays in front.
        Record("ResolveComputeProgramResources " + Name(program) + " code " +
               Block(kernel.code.data(), kernel.code.size()) + " resolved " + std::to_string(resolved));
        ComputeShaderParam value;
        value.type = 3;
        value.colCount = 4;
        uniforms.push_back(value);
        ComputeShaderCB buffer;
        buffer.byteSize = 64;
        constantBuffers.push_back(buffer);
    }
    void SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param, size_t byteSize,
                           const void* data) override
    {
        // The data is summed up during the call. A client that passed on the caller's pointer
        // instead of the bytes would show a different CRC once the caller had changed them.
        Record("SetComputeUniform " + Name(program) + " type " + std::to_string(param.type) + " columns " +
               std::to_string(param.colCount) + " " + Block(data, byteSize));
    }
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles) override
    {
        // The handles are filled before the line is recorded, so that it can show them. On a new
        // device, sizes 16 and 32 give "CreateComputeConstantBuffers 16 32 as 501 502".
        for (int i = 0; i < count; ++i)
            handles[i] = ComputeBufferID(++m_LastConstantBuffer);
        Record("CreateComputeConstantBuffers" + Ints(sizes, count) + " as" + Ids(handles, count));
    }
    void DestroyComputeConstantBuffers(int count, ComputeBufferID* handles) override
    {
        Record("DestroyComputeConstantBuffers" + Ids(handles, count));
    }
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override
    {
        // Each buffer's data starts at its own offset in one shared block, and every buffer is
        // listed whatever the dirty mask says. With sizes {16, 32}, offsets {0, 16} and bind
        // points {0, -1}, the entries read "[0 size 16 crc ...]" and "[-1 size 32 crc ...]".
        std::string call = "UpdateComputeConstantBuffers dirty " + std::to_string(dirtyMask) + Ids(handles, count);
        for (int i = 0; i < count; ++i)
            call += " [" + std::to_string(bindPoints[i]) + " " + Block(data + offsets[i], sizes[i]) + "]";
        Record(call);
    }
    void UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureBindPoints,
                                const uint32_t* samplers, int bufferCount, const ComputeBufferID* buffers,
                                const int* bufferBindPoints, const ComputeBufferCounter* bufferCounters,
                                int targetCount, const ComputeBufferID* targetBuffers, const TextureID* targetTextures,
                                const uint32_t* targetBindPoints, const ComputeBufferCounter* targetCounters) override
    {
        // Arrays of the same kind run in parallel, one index per binding. The letters tell the
        // kinds apart: t for a texture, b for a buffer, w for a write target. Texture 7 at bind
        // point 2 with sampler 196610 becomes " t7@2/196610". With all three counts at zero only
        // the call's name is left.
        std::string call = "UpdateComputeResources";
        for (int i = 0; i < textureCount; ++i)
            call += " t" + std::to_string(textures[i].m_ID) + "@" + std::to_string(textureBindPoints[i]) + "/" +
                    std::to_string(samplers[i]);
        for (int i = 0; i < bufferCount; ++i)
            call += " b" + std::to_string(buffers[i].m_ID) + "@" + std::to_string(bufferBindPoints[i]) + "/" +
                    std::to_string(bufferCounters[i].bindpoint) + "," + std::to_string(bufferCounters[i].offset);
        // A write target prints both its buffer ID and its texture ID, since either array may hold
        // the real one. The bind point is printed unchanged, including any flag bits in it.
        for (int i = 0; i < targetCount; ++i)
            call += " w" + std::to_string(targetBuffers[i].m_ID) + "," + std::to_string(targetTextures[i].m_ID) + "@" +
                    std::to_string(targetBindPoints[i]) + "/" + std::to_string(targetCounters[i].bindpoint) + "," +
                    std::to_string(targetCounters[i].offset);
        Record(call);
    }
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override
    {
        Record("DispatchComputeProgram " + Name(program) + List<int>({x, y, z}));
    }
    void CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags) override
    {
        // Remembers the ID so that GetComputeBufferData can tell a buffer made here from an
        // unknown one. DestroyComputeBuffer takes it out again, after which reads of it are
        // refused.
        m_Buffers.insert(id.m_ID);
        Record("CreateComputeBuffer " + std::to_string(id.m_ID) + List<uint32_t>({count, stride, flags}));
    }
    void DestroyComputeBuffer(ComputeBufferID id) override
    {
        m_Buffers.erase(id.m_ID);
        Record("DestroyComputeBuffer " + std::to_string(id.m_ID));
    }
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override
    {
        Record("SetComputeBufferData " + std::to_string(id.m_ID) + " " + Block(data, size));
    }
    // Fills the bytes with the buffer's id plus their index; refuses a buffer it never made.
    bool GetComputeBufferData(ComputeBufferID id, void* out, size_t size) override
    {
        // Recorded before the check, so a refused read is in the journal too and must show up in
        // all three runs.
        Record("GetComputeBufferData " + std::to_string(id.m_ID) + " " + std::to_string(size));
        if (m_Buffers.count(id.m_ID) == 0)
            return false;
        // The value wraps at 256. For buffer 31 the byte at index 15 is 46, which a caller can
        // work out without having uploaded anything.
        for (size_t i = 0; i < size; ++i)
            static_cast<uint8_t*>(out)[i] = static_cast<uint8_t>(id.m_ID + i);
        return true;
    }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override
    {
        Record("CopyComputeBufferCount" + List<uint32_t>({source.m_ID, destination.m_ID, offset}));
    }

private:
    // Runs on whichever thread makes the call, and the vector has no lock. In a threaded run the
    // test thread must therefore wait for the worker before it touches the journal.
    void Record(const std::string& call) { m_Journal.push_back(call); }
    static std::string Name(ComputeProgramHandle program)
    {
        // Reads the number CreateComputeProgram stored behind the handle. An empty handle gives
        // "none". Journalling the number and not the address keeps the text equal from run to run.
        return program ? "k" + std::to_string(*static_cast<int*>(program.object)) : std::string("none");
    }
    static std::string Ids(const ComputeBufferID* handles, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " " + std::to_string(handles[i].m_ID);
        return text;
    }

    Journal& m_Journal;
    // Owns the numbers that program handles point at. Entries are never removed, so a handle can
    // be read for as long as this object lives.
    std::vector<std::unique_ptr<int>> m_Programs;
    std::set<uint32_t> m_Buffers;
    // Raised before use, so the first constant buffer is 501. Each run makes a new device and so
    // starts from the same number.
    uint32_t m_LastConstantBuffer = 500;
};

// The recording device with compute operations, and journalling the slots it leaves to the
// base.
class JournalDevice : public RecordingGfxDevice
{
public:
    // The base, this class and the compute part are all given the same journal, which keeps their
    // lines in the order the calls were made. The pointer is dereferenced here, so it must not be
    // null.
    explicit JournalDevice(Journal* journal) : RecordingGfxDevice(journal), m_Log(*journal), m_Compute(*journal) {}

    // Points into this object, so the compute device must not be used after the device is gone.
    GfxComputeDevice* GetComputeDevice() override { return &m_Compute; }
    void SetComputeBuffer(ComputeBufferID buffer, int binding, int counterBinding, int counterOffset) override
    {
        Record("SetComputeBuffer " + std::to_string(buffer.m_ID) + List<int>({binding, counterBinding, counterOffset}));
    }
    void SetRandomWriteTargetTexture(int index, TextureID texture) override
    {
        Record("SetRandomWriteTargetTexture " + std::to_string(index) + " " + std::to_string(texture.m_ID));
    }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override
    {
        Record("SetRandomWriteTargetBuffer " + std::to_string(index) + " " + std::to_string(buffer.m_ID));
    }
    void ClearRandomWriteTargets() override { Record("ClearRandomWriteTargets"); }
    void SetMaxBufferedFrames(int frames) override
    {
        // The base keeps the value for GetMaxBufferedFrames. Without this call the line would be
        // journalled but a later query would not see the new number.
        GfxDevice::SetMaxBufferedFrames(frames);
        Record("SetMaxBufferedFrames " + std::to_string(frames));
    }
    using RecordingGfxDevice::PresentFrame;
    // Declaring this overload hides the one without arguments by C++ name lookup, and the using
    // line above brings it back for callers and for the call below. The channels are read at once
    // and must not be null.
    void PresentFrame(const ChannelAssigns* channels) override
    {
        Record("PresentFrame with channels " + std::to_string(channels->targetMask) + " " +
               std::to_string(channels->sourceMask));
        // The present itself goes through the plain overload, so the line with the channel masks
        // comes just before whatever that call journals.
        PresentFrame();
    }
    void RenderTargetBarrier() override { Record("RenderTargetBarrier"); }
    void SetUserBackfaceMode(bool enable) override { Record("SetUserBackfaceMode " + std::to_string(enable)); }
    void SetForceCullMode(CullMode cullMode) override { Record("SetForceCullMode " + std::to_string(cullMode)); }
    void SetBackfaceMode(bool backface) override { Record("SetBackfaceMode " + std::to_string(backface)); }
    void SetGlobalDepthBias(float factor, float units) override
    {
        Record("SetGlobalDepthBias " + std::to_string(factor) + " " + std::to_string(units));
    }
    void BeginFrameVR(uint32_t frame) override { Record("BeginFrameVR " + std::to_string(frame)); }
    void EndFrameVR(uint32_t frame) override { Record("EndFrameVR " + std::to_string(frame)); }
    void EndEyeVR(uint32_t eye) override { Record("EndEyeVR " + std::to_string(eye)); }
    void SetGpuProgramName(GpuProgram* program, const char* name) override
    {
        // Only whether there is a program is written, since its address would differ between runs.
        // The name is added to a string, so it must not be null.
        Record(std::string("SetGpuProgramName ") + (program ? "program " : "none ") + name);
    }
    // Tiles of 32 x 16 for any texture wider than 64.
    SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                       TextureColorSpace colorSpace) override
    {
        Record("CreateSparseTexture " + std::to_string(texture.m_ID) +
               List<int>({width, height, static_cast<int>(format), mipCount, static_cast<int>(colorSpace)}));
        // A width of 64 or less returns the default tile size, which the tests treat as a refusal.
        // They cover both sides: width 64 leaves the default, width 256 gives 32 x 16.
        SparseTileSize info;
        if (width > 64)
        {
            info.width = 32;
            info.height = 16;
        }
        return info;
    }
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                 int dataSize, int rowBytes) override
    {
        // A null tile is journalled as "no data" and its size is left out, so it can be told apart
        // from a tile of zero bytes.
        Record("UploadSparseTextureTile " + std::to_string(texture.m_ID) +
               List<int>({tileX, tileY, mipLevel, rowBytes}) + " " +
               (data != nullptr ? Block(data, static_cast<size_t>(dataSize)) : std::string("no data")));
    }
    bool UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override
    {
        Record("UploadTexture3D " + std::to_string(texture.m_ID) +
               List<int>({width, height, depth, static_cast<int>(format), mipCount}) + " flags " +
               std::to_string(uploadFlags) + " " + Block(data, static_cast<size_t>(dataSize)));
        // The result depends only on whether data was given, not on whether its size fits the
        // dimensions.
        return data != nullptr;
    }

    // What a mapped write left, by size and CRC (dynamic-VBO chunks are written so).
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        // The start of the mapped block is kept because its contents are not there yet: the caller
        // writes them between this call and EndBufferWrite. A null block is not remembered, and a
        // second open write on the same buffer would replace the first entry.
        void* block = RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
        if (block != nullptr)
            m_OpenWrites[buffer] = static_cast<uint8_t*>(block);
        return block;
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        const auto open = m_OpenWrites.find(buffer);
        if (open != m_OpenWrites.end())
        {
            // The block is read before the base closes the write, while the mapping is still open.
            // Only the first bytesWritten bytes count, so a range that was mapped but not filled
            // does not affect the CRC.
            Record("written " + Block(open->second, bytesWritten));
            m_OpenWrites.erase(open);
        }
        RecordingGfxDevice::EndBufferWrite(buffer, bytesWritten);
    }

private:
    void Record(const std::string& call) { m_Log.push_back(call); }
    Journal& m_Log;
    JournalComputeDevice m_Compute;
    // The open writes, by buffer. An entry lives from BeginBufferWrite to the matching
    // EndBufferWrite.
    std::map<GfxBuffer*, uint8_t*> m_OpenWrites;
};

// Gives the reference journal the client runs are compared with. The journal is declared before
// the device because the device writes into it for as long as it lives.
Journal RunDirect(const Sequence& sequence)
{
    Journal journal;
    JournalDevice device(&journal);
    BuildCommonStates(device);
    // Drops the lines made while building the common states, so that the journal starts with the
    // sequence, as it does in RunThroughClient.
    journal.clear();
    sequence(device);
    // The client run ends with the same call, so whatever it journals appears in both.
    device.FinishRendering();
    return journal;
}

// While one of these exists, a client that asks for its real device gets a JournalDevice writing
// into this journal. It must be declared before the client, so that it is destroyed after it.
struct RecordingFactory
{
    Journal journal;
    RecordingGfxDevice* made = nullptr;
    RecordingFactory()
    {
        // The callback captures this object's address, so the object must stay where it is until
        // the destructor takes the callback away. The renderer and the flag passed in are ignored:
        // the same kind of device is made for each request.
        SetRealGfxDeviceFactoryForTests(
            [this](GfxDeviceRenderer, bool)
            {
                made = new JournalDevice(&journal);
                return made;
            });
    }
    ~RecordingFactory()
    {
        // Both settings are global to the process. Clearing the callback keeps later code from
        // calling into a destroyed object, and setting the mode back lets the next run start from
        // direct mode.
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
};

// Runs the sequence on a client device made with the given flags and returns what arrived at the
// real device behind it. If no client could be made the result is empty, so the comparison with
// the direct journal fails as well.
Journal RunThroughClient(const Sequence& sequence, uint32_t flags)
{
    RecordingFactory factory;
    std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
    EXPECT_NE(client, nullptr);
    if (!client)
        return {};
    // Set-up has finished with the worker idle: the journal is this thread's to clear.
    factory.journal.clear();
    sequence(*client);
    // Waits until the worker has carried out the recorded calls. Without it the next line could
    // copy the journal while another thread was still adding to it.
    client->FinishRendering();
    // Copied before the client goes, so lines caused by taking the devices down do not count as
    // part of the sequence.
    Journal journal = factory.journal;
    client.reset();
    return journal;
}

// Sets only the first three rows of column 3, so the rest is whatever a default matrix holds.
// Translation(0, 0, -5).Get(2, 3) is -5, which is how the matrix checks read it back.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.Get(0, 3) = x;
    matrix.Get(1, 3) = y;
    matrix.Get(2, 3) = z;
    return matrix;
}

// Fills the vertex range with a pattern of its own offsets, so the journalled contents show
// the job ran on the right range.
std::atomic<int> g_JobsRun{0};
void FillPattern(GeometryJobData* data)
{
    // The atomic add keeps the count right when jobs run at the same time. Relaxed order is enough
    // because the number carries no other data with it, and the tests read it after
    // FinishRendering.
    g_JobsRun.fetch_add(1, std::memory_order_relaxed);
    auto* bytes = static_cast<uint8_t*>(data->vertexData);
    for (size_t i = 0; bytes != nullptr && i < data->vertexDataSize; ++i)
        bytes[i] = static_cast<uint8_t>(i * 11 + 1);
    // Index bytes count down from 200 while vertex bytes start at 1 and go up by 11, so the two
    // ranges cannot pass for each other. A job without an index buffer has a null pointer here and
    // the loop does nothing.
    auto* indices = static_cast<uint8_t*>(data->indexData);
    for (size_t i = 0; indices != nullptr && i < data->indexDataSize; ++i)
        indices[i] = static_cast<uint8_t>(200 - i);
}

// A dynamic-VBO job of 12-byte vertices: its data gives counts, not bytes. Fills every vertex
// and index it was given, so the journalled chunk holds nothing left unwritten.
void FillChunkPattern(GeometryJobData* data)
{
    // Shares the counter with FillPattern, which is why a test looks at how far it moved and not
    // at its value.
    g_JobsRun.fetch_add(1, std::memory_order_relaxed);
    auto* bytes = static_cast<uint8_t*>(data->vertexData);
    // The 12 has to match the vertexStride the jobs are scheduled with. For 3 vertices this fills
    // 36 bytes; a smaller stride would make it write past the job's range.
    for (size_t i = 0; bytes != nullptr && i < data->vertexDataSize * 12; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    for (size_t i = 0; data->indexData != nullptr && i < data->indexDataSize; ++i)
        static_cast<uint16_t*>(data->indexData)[i] = static_cast<uint16_t>(i);
}

// Plug-in callbacks run on the thread that drives the real device.
std::atomic<int> g_CallbackEvents{0};
void CountCallback(int eventId)
{
    // Adds the event ID and not 1, so the total shows which event arrived: one call with 5 raises
    // the count by 5.
    g_CallbackEvents.fetch_add(eventId, std::memory_order_relaxed);
}

// One test case: a name shown when a check fails, and the calls to make. The sequence runs three
// times in one process, so it must not depend on what an earlier run left behind.
struct Row
{
    const char* name;
    Sequence sequence;
};

const std::vector<Row>& Rows()
{
    // Built on the first call and kept. A new row has to give the same journal on each run: use
    // fixed IDs, journal no addresses, and compare global counters by difference. Data on the
    // sequence's stack is gone before the caller's FinishRendering, so a row that hands over
    // pointers to be read later must wait for the device itself.
    static const std::vector<Row> rows = {
        {"states: fast entries make nothing, a blending state is made once",
         [](GfxDevice& device)
         {
             GfxBlendState off15;
             GfxBlendState off7;
             off7.renderTargetWriteMask = 7;
             // Asking twice for one description must give the same pointer, and a different write
             // mask must give another. Both answers are needed at once, before a worker has done
             // anything.
             const DeviceBlendState* first = device.CreateBlendState(off15);
             EXPECT_EQ(device.CreateBlendState(off15), first);
             EXPECT_NE(device.CreateBlendState(off7), first);
             // The common states leave the blend factors at their defaults, so this pair is not
             // among them and the first request is for a new state. The second must find it.
             GfxBlendState on;
             on.srcBlend = kBlendSrcAlpha;
             on.dstBlend = kBlendOneMinusSrcAlpha;
             const DeviceBlendState* blending = device.CreateBlendState(on);
             EXPECT_EQ(device.CreateBlendState(on), blending);
             device.SetBlendState(blending);
             device.SetBlendState(first);
             GfxDepthState depth;
             depth.depthWrite = 0;
             depth.depthFunc = kFuncAlways;
             device.SetDepthState(device.CreateDepthState(depth));
             // The common states include no stencil state either, so this one is also made here
             // and found again on the second request.
             GfxStencilState stencil;
             stencil.stencilEnable = 1;
             const DeviceStencilState* s = device.CreateStencilState(stencil);
             EXPECT_EQ(device.CreateStencilState(stencil), s);
             device.SetStencilState(s, 3);
             GfxRasterState biased;
             biased.depthBias = 2;
             device.SetRasterState(device.CreateRasterState(biased));
             device.SetRasterState(device.CreateRasterState(GfxRasterState()));
         }},
        {"matrices, viewport and scissor are answered from shadows",
         [](GfxDevice& device)
         {
             device.SetViewMatrix(Translation(0, 0, -5));
             device.SetWorldMatrix(Translation(1, 2, 3));
             device.SetProjectionMatrix(Translation(0, 1, 0));
             // Nothing waits for a worker between setting and reading, so the device has to answer
             // from values kept on the calling side. The same goes for the viewport, the scissor
             // and the switches below.
             EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 1.0f);
             EXPECT_EQ(device.GetViewMatrix().Get(2, 3), -5.0f);
             EXPECT_EQ(device.GetProjectionMatrix().Get(1, 3), 1.0f);
             device.SetViewport(RectInt(1, 2, 300, 400));
             EXPECT_EQ(device.GetViewport().width, 300);
             device.SetScissorRect(RectInt(5, 6, 7, 8));
             EXPECT_TRUE(device.IsScissorEnabled());
             RectInt scissor;
             device.GetScissorRect(scissor);
             EXPECT_EQ(scissor.height, 8);
             device.DisableScissor();
             EXPECT_FALSE(device.IsScissorEnabled());
             device.SetInvertProjectionMatrix(true);
             EXPECT_TRUE(device.GetInvertProjectionMatrix());
             device.SetSRGBWrite(false);
             EXPECT_FALSE(device.GetSRGBWrite());
             device.InvalidateState();
         }},
        {"textures: a 6 MiB upload is streamed, a small one copied",
         [](GfxDevice& device)
         {
             const int width = 2048;
             const int height = 3072;
             // One byte per pixel: 2048 x 3072 is 6,291,456 bytes, exactly 6 MiB.
             std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
             // The product alone repeats every 256 bytes. The shift adds one more every 4096
             // bytes, so byte 4096 is 1 where byte 0 is 0, and a 4096-byte piece that is lost or
             // put in the wrong place within a mebibyte changes the CRC.
             for (size_t i = 0; i < pixels.size(); ++i)
                 pixels[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
             device.UploadTextureSubData2D(TextureID(4), pixels.data(), static_cast<int>(pixels.size()), 0, 0, 0, width,
                                           height, kTexFormatAlpha8, 0);
             // Six bytes for a 3 x 2 area. The array ends with the sequence, before the run waits
             // for the worker, so the client has to have taken the bytes by the time the upload
             // returns.
             const uint8_t small[6] = {1, 2, 3, 4, 5, 6};
             device.UploadTextureSubData2D(TextureID(5), small, 6, 0, 1, 1, 3, 2, kTexFormatAlpha8, 0);
             GfxTextureParam texture;
             texture.textureIndex = 1;
             texture.texture = TextureID(5);
             device.SetTextures(kShaderFragment, 1, &texture);
         }},
        {"2D textures: an ID from the device, a whole chain, sampler state, a read-back, deletion",
         [](GfxDevice& device)
         {
             // IDs come from one process-wide counter, so the journalled one is fixed.
             EXPECT_NE(device.CreateTextureID().m_ID, 0u);
             const TextureID id(41);
             // Three RGBA32 levels one after another: 4 x 4 is 64 bytes, 2 x 2 is 16 and 1 x 1 is
             // 4, together 84. That fits the mip count of 3 in the upload.
             std::vector<uint8_t> chain(4 * 4 * 4 + 2 * 2 * 4 + 4);
             for (size_t i = 0; i < chain.size(); ++i)
                 chain[i] = static_cast<uint8_t>(i * 5);
             device.UploadTexture2D(id, kTexDim2D, chain.data(), static_cast<int>(chain.size()), 4, 4, kTexFormatRGBA32,
                                    3, 0x3, kTexColorSpaceLinear);
             // The bytes are the caller's again once the upload returns.
             std::fill(chain.begin(), chain.end(), 0);
             device.SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, 0.0f, true,
                                     kTexColorSpaceLinear, kShadowSamplingNone);
             // Starts as zeros, so the 0xFF expected in the first pixel's fourth byte can only
             // come from the read-back. The row size of 8 below is two pixels of four bytes.
             uint8_t pixels[2 * 2 * 4] = {};
             ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels);
             EXPECT_TRUE(device.ReadbackImage(image, 1, 1, 2, 2, 0, 0));
             EXPECT_EQ(pixels[3], 0xFF) << "written before the call returns";
             device.DeleteTexture(id);
             device.FreeTextureID(id);
         }},
        {"buffers: resize without data, copied and shared contents, a write range",
         [](GfxDevice& device)
         {
             GfxBuffer* buffer = device.CreateVertexBuffer();
             device.UpdateBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 64, nullptr, 0);
             // Asked straight after the update, so the size must be known on the calling side
             // although no data was given.
             EXPECT_EQ(buffer->GetBufferSize(), 64u);
             // A local array, unlike the static one below. Its bytes may not be read after the
             // sequence has returned, so this update depends on a copy being made.
             uint8_t bytes[64];
             for (int i = 0; i < 64; ++i)
                 bytes[i] = static_cast<uint8_t>(i * 3);
             device.UpdateBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 64, bytes, 0);
             // Static storage keeps these bytes in place for the whole program, so the device may
             // read them whenever it gets to the update. The contents are 9, 8, 7 and then 29
             // zeros.
             static const uint8_t kShared[32] = {9, 8, 7};
             device.UpdateBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 32, kShared, 1);
             // The buffer is now 32 bytes long and the range covers bytes 8 to 23, so it fits. If
             // no pointer comes back, the closing call is skipped too, which keeps begin and end
             // in pairs.
             if (uint8_t* range = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 8, 16)))
             {
                 for (int i = 0; i < 16; ++i)
                     range[i] = static_cast<uint8_t>(200 + i);
                 device.EndBufferWrite(buffer, 16);
             }
             device.SetBufferName(buffer, "quad");
             device.DeleteBuffer(buffer);
         }},
        {"draws",
         [](GfxDevice& device)
         {
             GfxBuffer* vertices = device.CreateVertexBuffer();
             GfxBuffer* indices = device.CreateIndexBuffer();
             // Four corners of three floats, 48 bytes in all, which is where the stride of 12 and
             // the vertexCount of 4 below come from.
             float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
             device.UpdateBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(positions),
                                 positions, 0);
             uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
             device.UpdateBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(quad), quad, 0);
             VertexChannelsInfo channels{};
             channels.channels[0].dimension = 3;
             // The declaration is looked up by its contents, so asking again with the same
             // channels must return the same pointer.
             VertexDeclaration* declaration = device.GetVertexDeclaration(channels);
             EXPECT_EQ(device.GetVertexDeclaration(channels), declaration);
             VertexStreamSource stream;
             stream.buffer = vertices;
             stream.stride = 12;
             DrawBuffersRange ranges[2];
             ranges[0].topology = kPrimitiveTriangles;
             ranges[0].indexCount = 3;
             ranges[0].vertexCount = 4;
             ranges[1] = ranges[0];
             // The offset is in bytes: three indices of two bytes each. The first range draws 0,
             // 1, 2 and the second 0, 2, 3.
             ranges[1].firstIndexByte = 6;
             ChannelAssigns assigns;
             assigns.Bind(0, 0);
             device.SetWorldMatrix(Translation(1, 0, 0));
             device.DrawBuffers(indices, &stream, 1, ranges, 2, declaration, assigns);
             // Deleted straight after the draw without waiting. The journal shows whether the
             // client keeps the deletions behind the draw that uses the buffers.
             device.DeleteBuffer(indices);
             device.DeleteBuffer(vertices);
         }},
        {"frames, presents, clears, markers and names",
         [](GfxDevice& device)
         {
             // Three frames but four presents, since frame 1 presents a second time with channels.
             // The markers carry the frame number, so a frame out of order would show in the
             // journal.
             for (int frame = 0; frame < 3; ++frame)
             {
                 device.BeginFrame();
                 EXPECT_TRUE(device.IsInsideFrame());
                 device.Clear(kGfxClearAll, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
                 device.InsertCustomMarker(frame);
                 device.EndFrame();
                 device.PresentFrame();
                 if (frame == 1)
                 {
                     // A presenting pass's channels arrive with its present.
                     ChannelAssigns channels;
                     channels.Bind(kShaderChannelVertex, 0);
                     channels.Bind(kShaderChannelTexCoord0, 3);
                     device.PresentFrame(&channels);
                 }
             }
             device.SetTextureName(TextureID(9), "abcde");
             device.SetDisplayTarget(1);
             device.SetStereoTarget(0);
             device.SwapDynamicVBOBuffers(3);
             device.EndGeometryJobFrame();
         }},
        {"dynamic VBO: a chunk without indices is sent as its vertices and drawn whole",
         [](GfxDevice& device)
         {
             DynamicVBO& vbo = device.GetDynamicVBO();
             DynamicVBOChunkHandle handle;
             // ASSERT_TRUE leaves only this sequence when it fails. The run itself goes on, so a
             // mismatch between the journals may be reported as well.
             ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, handle));
             // Nine floats are 36 bytes, the whole of a chunk of 3 vertices of 12 bytes. Nothing
             // in it is left unwritten, so its CRC is the same in each run.
             const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
             std::memcpy(handle.vbPtr, corners, sizeof(corners));
             vbo.ReleaseChunk(handle, 3, 0);
             ChannelAssigns channels;
             channels.Bind(kShaderChannelVertex, 0);
             // No part list and a count of 0 ask for the whole chunk, in contrast to the two-part
             // draw in DrawnRows.
             vbo.DrawChunk(handle, channels, 1u << kShaderChannelVertex, nullptr, nullptr, 0);
             device.SwapDynamicVBOBuffers(4);
         }},
        {"dynamic VBO: geometry jobs fill a chunk that is drawn by the handle they gave",
         [](GfxDevice& device)
         {
             GeometryJobData data[2];
             GeometryJobInstruction jobs[2];
             // Both jobs carry the same fence, so putting it back once covers the pair. The two
             // jobs of 3 vertices and 3 indices share a single chunk handle.
             const GeometryJobFence fence = device.CreateGeometryJobFence();
             for (int i = 0; i < 2; ++i)
             {
                 jobs[i].fence = fence;
                 jobs[i].data = &data[i];
                 jobs[i].vertexStride = 12;
                 jobs[i].vertexCount = 3;
                 jobs[i].indexCount = 3;
             }
             DynamicVBOChunkHandle handle;
             device.ScheduleDynamicVBOGeometryJobsInternal(&FillChunkPattern, jobs, 2, kPrimitiveTriangles, &handle);
             device.PutGeometryJobFence(fence);
             device.GetDynamicVBO().DrawChunk(handle, ChannelAssigns(), 1u << kShaderChannelVertex, nullptr, nullptr,
                                              0);
             device.SwapDynamicVBOBuffers(4);
             // The job data and instructions are on this stack. Waiting here keeps them alive
             // until the jobs that write to them are done.
             device.FinishRendering();
         }},
        {"statistics",
         [](GfxDevice& device)
         {
             // This row checks nothing itself. Its whole test is that the client passes on the
             // same statistics calls in the same order.
             device.BeginFrameStats();
             device.AddSetPassStat();
             device.AddBatchingStats(10, 20, 2);
             device.AddStaticBatchStats(4, 8, 1);
             device.SaveDrawStats();
             device.RestoreDrawStats();
             device.EndFrameStats();
             device.ResetFrameStats();
             device.SetConstantBufferInfo(17, 64);
         }},
        {"shared property sheets: held until the device has them, also when their owner lets go first",
         [](GfxDevice& device)
         {
             // Names are compared by index: the table must exist before any is made.
             if (!Prismel::CommonPropertyNames::IsInitialized())
                 Prismel::CommonPropertyNames::StaticInitialize();
             // This sheet lives on the stack while the device may still hold a reference to it, so
             // the sequence must not end before that reference is gone.
             ShaderPropertySheet kept;
             const float one = 1.0f;
             kept.SetFloat(Prismel::FastPropertyName("_Kept"), one);
             device.SetShaderPropertiesShared(kept);
             auto* dropped = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
             dropped->SetFloat(Prismel::FastPropertyName("_A"), one);
             dropped->SetFloat(Prismel::FastPropertyName("_B"), one);
             device.SetShaderPropertiesShared(*dropped);
             // The owner's reference goes at once; the device's reads come later, from what it holds.
             dropped->Release(kMemShader);
             // Has to come before the count is read and before the stack sheet is destroyed: until
             // the device has caught up, the count may still include its reference.
             device.FinishRendering();
             EXPECT_EQ(kept.GetRefCount(), 1) << "the device's reference was dropped";
         }},
        {"a synchronous screenshot and nested ownership",
         [](GfxDevice& device)
         {
             // Room for 3 x 2 pixels of four bytes. The area starts at (3, 4) and so ends at pixel
             // (5, 5).
             uint8_t pixels[4 * 6] = {};
             EXPECT_TRUE(device.CaptureScreenshot(3, 4, 3, 2, pixels));
             uint8_t expected[4];
             // The last pixel of the area is in its second row and third column, so its index is 1
             // * 3 + 2 = 5 and its bytes start at 20. Checking the last one shows that the whole
             // area arrived, with its offset respected.
             RecordingGfxDevice::PatternPixel(5, 5, expected);
             EXPECT_EQ(pixels[4 * 5 + 0], expected[0]);
             EXPECT_EQ(pixels[4 * 5 + 1], expected[1]);
             // Taken twice and given back twice. One viewport is set while ownership is nested and
             // the other after the last release, so the journal shows that neither is lost and
             // that they stay in order.
             device.AcquireThreadOwnership();
             device.AcquireThreadOwnership();
             device.SetViewport(RectInt(0, 0, 8, 8));
             device.ReleaseThreadOwnership();
             device.ReleaseThreadOwnership();
             device.SetViewport(RectInt(0, 0, 9, 9));
         }},
        {"render targets: surfaces made, bound, resolved, discarded, grabbed, named and destroyed",
         [](GfxDevice& device)
         {
             RenderSurfaceBase* color =
                 device.CreateRenderColorSurface(TextureID(61), 64, 32, 1, 1, kTexDim2D, kRTFormatARGB32, kSurfaceSRGB);
             // Made without a texture of its own, so only the surface pointer identifies it.
             // Further down it is the source of the resolve into the colour surface.
             RenderSurfaceBase* multisampled =
                 device.CreateRenderColorSurface(TextureID(), 64, 32, 4, 1, kTexDim2D, kRTFormatARGBHalf, 0);
             RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID(62), 64, 32, 1, kTexDim2D,
                                                                        kDepthFormat24, kSurfaceShadowMap);
             RenderSurfaceBase* depthCopy =
                 device.CreateRenderDepthSurface(TextureID(63), 64, 32, 1, kTexDim2D, kDepthFormat16, 0);
             EXPECT_EQ(color->width, 64) << "answered from the description";
             GfxRenderTargetSetup setup;
             setup.colorCount = 2;
             setup.color[0] = multisampled;
             setup.color[1] = color;
             setup.depth = depth;
             setup.colorLoadAction[0] = kLoadActionDontCare;
             setup.depthStoreAction = 1;
             device.SetRenderTargets(setup);
             // These answers come from the setup just given, with no wait for the worker: the
             // surface pointers returned must be the very ones the sequence was handed.
             EXPECT_EQ(device.GetActiveRenderTargetCount(), 2);
             EXPECT_EQ(device.GetActiveRenderColorSurface(1), color);
             EXPECT_EQ(device.GetActiveRenderDepthSurface(), depth);
             device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
             device.ResolveColorSurface(multisampled, color);
             device.ResolveDepthIntoTexture(depth, depthCopy);
             device.DiscardContents(depth);
             device.SetSurfaceFlags(color, 4, 1);
             device.SetRenderSurfaceName(color, "hud");
             // Back to the window, then a grab of it.
             GfxRenderTargetSetup window;
             window.colorCount = 1;
             window.color[0] = device.GetBackBufferColorSurface();
             window.depth = device.GetBackBufferDepthSurface();
             device.SetRenderTargets(window);
             device.GrabIntoRenderTexture(color, depth, 1, 2, 30, 20);
             // The window's surfaces are bound by now, so none of these four is a current target
             // when it is destroyed.
             for (RenderSurfaceBase* surface : {multisampled, color, depth, depthCopy})
                 device.DestroyRenderSurface(surface);
         }},
        {"a surface the real device cannot make is flagged on both sides",
         [](GfxDevice& device)
         {
             RenderSurfaceBase* color =
                 device.CreateRenderColorSurface(TextureID(71), 16, 16, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
             // An unknown format: the recording device refuses surfaces with it.
             RenderSurfaceBase* refused = device.CreateRenderColorSurface(TextureID(72), 16, 16, 1, 1, kTexDim2D,
                                                                          static_cast<RenderTextureFormat>(999), 0);
             device.FinishRendering(); // the worker has run the creations
             // A refusal becomes known only when the real device has tried, so the flags mean
             // something only after the wait above. The good surface is checked too, to show that
             // the mark goes to the right one.
             EXPECT_EQ(color->flags & kSurfaceDummy, 0u);
             EXPECT_NE(refused->flags & kSurfaceDummy, 0u);
             EXPECT_TRUE(refused->dummy);
             // A refused surface still belongs to the caller and is destroyed like any other.
             device.DestroyRenderSurface(refused);
             device.DestroyRenderSurface(color);
         }},
        {"GPU skinning: a pose buffer made, updated with copied matrices, skinned into a buffer, deleted",
         [](GfxDevice& device)
         {
             GfxBuffer* source = device.CreateVertexBuffer();
             GfxBuffer* skin = device.CreateVertexBuffer();
             GfxBuffer* destination = device.CreateVertexBuffer();
             GPUSkinPoseBuffer* pose = device.CreateGPUSkinPoseBuffer();
             Matrix4x4f bones[3] = {Translation(1, 0, 0), Translation(0, 2, 0), Translation(0, 0, 3)};
             // The matrices are read during this call. If a client kept the pointer, the first
             // bone would arrive as 9, 9, 9 from the change on the next line and not as 1, 0, 0.
             device.UpdateSkinPoseBuffer(pose, bones, 3);
             bones[0] = Translation(9, 9, 9); // the caller's again
             EXPECT_EQ(pose->GetBoneCount(), 3);
             VertexStreamSource stream;
             stream.buffer = source;
             stream.stride = 24;
             device.SkinOnGPU(stream, skin, pose, destination, 100, 2, 0x3, true);
             // The pose buffer and the vertex buffers are deleted right behind the skinning call
             // that uses them, so the client has to keep these calls in order.
             device.DeleteGPUSkinPoseBuffer(pose);
             for (GfxBuffer* buffer : {destination, skin, source})
                 device.DeleteBuffer(buffer);
         }},
        {"geometry jobs: jobs fill buffer ranges, putting a fence back closes its writes once",
         [](GfxDevice& device)
         {
             // The counter is shared by all runs and never set back, so only the increase is
             // checked.
             const int before = g_JobsRun.load();
             GfxBuffer* vertices = device.CreateVertexBuffer();
             GfxBuffer* indices = device.CreateIndexBuffer();
             device.UpdateBuffer(vertices, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 64, nullptr, 0);
             device.UpdateBuffer(indices, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 16, nullptr, 0);
             GeometryJobData data[2];
             GeometryJobInstruction jobs[2];
             for (int i = 0; i < 2; ++i)
             {
                 // Each job has its own fence here. The ranges are bytes 8 to 27 and 32 to 51 of
                 // the 64, so they do not touch each other.
                 jobs[i].fence = device.CreateGeometryJobFence();
                 jobs[i].data = &data[i];
                 jobs[i].vertexBuffer = vertices;
                 jobs[i].vertexOffset = 8 + 24 * i;
                 jobs[i].vertexSize = 20;
             }
             // Only the second job has indices, at bytes 4 to 11 of the 16. The first goes through
             // the null index pointer in FillPattern.
             jobs[1].indexBuffer = indices;
             jobs[1].indexOffset = 4;
             jobs[1].indexSize = 8;
             device.ScheduleGeometryJobsInternal(&FillPattern, jobs, 2);
             // Put back in the opposite order to scheduling. The writes must be closed in the
             // order the fences come back, the same way in each run.
             device.PutGeometryJobFence(jobs[1].fence);
             device.PutGeometryJobFence(jobs[0].fence);
             // A fence left open is closed by the end of the frame.
             GeometryJobData late;
             GeometryJobInstruction open;
             open.fence = device.CreateGeometryJobFence();
             open.data = &late;
             open.vertexBuffer = vertices;
             open.vertexSize = 4;
             device.ScheduleGeometryJobsInternal(&FillPattern, &open, 1);
             device.EndGeometryJobFrame();
             // The job data is the caller's until the jobs have run.
             device.FinishRendering();
             EXPECT_EQ(g_JobsRun.load() - before, 3) << "every job ran, the open one by the frame's end";
             // The jobs' pointers and sizes are filled in while the calls are carried out, not
             // while they are recorded, so these checks hold only after the wait.
             EXPECT_EQ(data[0].vertexDataSize, 20u) << "the job data was filled where the buffers are";
             EXPECT_EQ(data[1].indexDataSize, 8u);
             EXPECT_NE(data[1].indexData, nullptr);
             device.DeleteBuffer(indices);
             device.DeleteBuffer(vertices);
         }},
        {"immediate mode, wireframe, draws without vertices, plug-in callbacks",
         [](GfxDevice& device)
         {
             device.SetWireframe(true);
             EXPECT_TRUE(device.GetWireframe()) << "answered from the shadow";
             ChannelAssigns channels;
             channels.Bind(kShaderChannelVertex, 0);
             device.ImmediateBegin(kPrimitiveTriangles, &channels);
             device.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
             device.ImmediateNormal(0.0f, 0.0f, 1.0f);
             device.ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
             device.ImmediateTexCoord(1, 0.5f, 0.5f, 0.0f);
             device.ImmediateVertex(0.0f, 0.0f, 0.0f);
             device.ImmediateVertex(1.0f, 0.0f, 0.0f);
             device.ImmediateVertex(0.0f, 1.0f, 0.0f);
             device.ImmediateEnd();
             device.ImmediateShape(0.0f, 0.0f, 2.0f, 0.5f, GfxDevice::kShapeCube);
             // Drawing without channels is allowed as well, so a client must cope with the null
             // pointer here and not only with the channels given above.
             device.ImmediateBegin(kPrimitiveLines, nullptr);
             device.ImmediateVertex(0.0f, 0.0f, 0.0f);
             device.ImmediateVertex(2.0f, 2.0f, 0.0f);
             device.ImmediateEnd();
             device.SetWireframe(false);
             device.DrawNullGeometry(kPrimitiveTriangles, 3, 2);
             device.DrawNullGeometryIndirect(kPrimitivePoints, ComputeBufferID(12), 16);
             // The second callback is null with event 6. The expected difference of exactly 5
             // shows that the first ran once and that nothing was counted for the second.
             const int before = g_CallbackEvents.load();
             device.InsertCustomMarkerCallback(&CountCallback, 5);
             device.InsertCustomMarkerCallback(nullptr, 6);
             // The callback runs when the real device gets to it, so the count is final only after
             // this wait.
             device.FinishRendering();
             EXPECT_EQ(g_CallbackEvents.load() - before, 5);
         }},
        {"dynamic batching: two meshes transformed into one batch",
         [](GfxDevice& device)
         {
             float positions[4 * 3] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
             VertexBufferData vertices;
             vertices.channels[kShaderChannelVertex].dimension = 3;
             vertices.channels[kShaderChannelVertex].format = kChannelFormatFloat;
             vertices.streams[0].channelMask = 1u << kShaderChannelVertex;
             vertices.streams[0].stride = 12;
             // Points at the local array and copies nothing. The array has to stay valid and
             // unchanged until the batch is built, which the wait at the end of the row takes care
             // of.
             vertices.buffer = reinterpret_cast<uint8_t*>(positions);
             vertices.bufferSize = sizeof(positions);
             vertices.vertexCount = 4;
             const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
             VertexChannelsInfo layout{};
             layout.channels[0].dimension = 3;
             VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
             ChannelAssigns channels;
             channels.Bind(kShaderChannelVertex, 0);
             // The 8 and 12 are the totals for the two meshes below, each with 4 vertices and 6
             // indices.
             device.BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 12, declaration, 8, 12,
                                         kPrimitiveTriangles);
             device.DynamicBatchMesh(Translation(1, 0, 0), vertices, 0, 4, quad, 6, 0);
             device.DynamicBatchMesh(Translation(0, 5, 0), vertices, 0, 4, quad, 6, 0);
             device.EndDynamicBatching(0);
             // The vertices and indices are read where the batch is built.
             device.FinishRendering();
         }},
        {"cube textures, contexts and statistics handed over",
         [](GfxDevice& device)
         {
             // Six faces of 4 x 4 pixels at four bytes, 384 bytes in all. The upload is also given
             // the size of one face, 64.
             std::vector<uint8_t> faces(6 * 4 * 4 * 4);
             for (size_t i = 0; i < faces.size(); ++i)
                 faces[i] = static_cast<uint8_t>(i * 13);
             device.UploadTextureCube(TextureID(81), faces.data(), static_cast<int>(faces.size()), 4 * 4 * 4, 4,
                                      kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear);
             int context = 0;
             device.SetActiveContext(&context);
             device.SetActiveContext(nullptr);
             device.AddSetPassStat();
             device.AddSetPassStat();
             device.SynchronizeStats();
             device.FinishRendering();
             // The first request may be answered before the worker has handed its numbers over.
             // After the wait, this second one has to bring both set-pass calls.
             device.SynchronizeStats();
             EXPECT_EQ(device.GetStats().setPassCalls, 2) << "one synchronization late at most";
         }},
        {"compute: buffers, programs resolved at once, constant buffers, resources, dispatches, read-backs",
         [](GfxDevice& device)
         {
             GfxComputeDevice* compute = device.GetComputeDevice();
             ASSERT_NE(compute, nullptr);
             compute->CreateComputeBuffer(ComputeBufferID(31), 16, 4, 2);
             // Larger than a streamed piece: the contents travel in several.
             std::vector<uint8_t> contents(10000);
             // The shift adds one for each 256 bytes, where the product alone would repeat. Byte
             // 256 is 1 while byte 0 is 0, so pieces that arrive in the wrong order change the
             // CRC.
             for (size_t i = 0; i < contents.size(); ++i)
                 contents[i] = static_cast<uint8_t>(i * 3 + (i >> 8));
             compute->SetComputeBufferData(ComputeBufferID(31), contents.data(), contents.size());
             std::fill(contents.begin(), contents.end(), 0); // the caller's again
             const char code[] = "kernel main";
             // The size leaves out the terminating zero, so 11 bytes are sent. The handle must be
             // usable as soon as the call returns.
             ComputeProgramHandle program =
                 compute->CreateComputeProgram(reinterpret_cast<const uint8_t*>(code), sizeof(code) - 1);
             EXPECT_TRUE(program);
             ComputeShaderKernel kernel;
             // Only the first six characters, "kernel", so the block journalled when resolving
             // differs from the one journalled at creation.
             kernel.code.assign(code, code + 6);
             std::vector<ComputeShaderCB> constantBuffers;
             std::vector<ComputeShaderParam> uniforms;
             compute->ResolveComputeProgramResources(program, kernel, constantBuffers, uniforms, true);
             // An assertion and not an expectation, because uniforms[0] is used further down and
             // must exist.
             ASSERT_EQ(uniforms.size(), 1u) << "filled before the call returns";
             EXPECT_EQ(constantBuffers.size(), 1u);
             uint32_t sizes[2] = {16, 32};
             ComputeBufferID handles[2];
             compute->CreateComputeConstantBuffers(2, sizes, handles);
             EXPECT_NE(handles[0].m_ID, 0u);
             EXPECT_NE(handles[0].m_ID, handles[1].m_ID);
             // 48 bytes hold both buffers' data one after the other: 16 for the first and 32 for
             // the second, which is why the offsets are 0 and 16.
             uint8_t values[48];
             for (int i = 0; i < 48; ++i)
                 values[i] = static_cast<uint8_t>(100 + i);
             const uint32_t offsets[2] = {0, 16};
             const int bindPoints[2] = {0, -1};
             compute->UpdateComputeConstantBuffers(2, handles, 0x3, values, sizes, offsets, bindPoints);
             float value[4] = {1, 2, 3, 4};
             // The first float is overwritten on the next line, so the four values must have been
             // taken by the time this returns.
             compute->SetComputeUniform(program, uniforms[0], sizeof(value), value);
             value[0] = 9;
             const TextureID textures[1] = {TextureID(7)};
             const int textureBindPoints[1] = {2};
             const uint32_t samplers[1] = {(3u << 16) | 2u};
             const ComputeBufferID buffers[1] = {ComputeBufferID(31)};
             const int bufferBindPoints[1] = {1};
             ComputeBufferCounter bufferCounters[1];
             // The two target arrays are filled crosswise: the first target is buffer 32 with an
             // empty texture, the second is texture 8 with an empty buffer and the texture flag
             // set in its bind point.
             const ComputeBufferID targetBuffers[2] = {ComputeBufferID(32), ComputeBufferID()};
             const TextureID targetTextures[2] = {TextureID(), TextureID(8)};
             const uint32_t targetBindPoints[2] = {3, kComputeWriteTargetIsTexture | 1u};
             ComputeBufferCounter targetCounters[2];
             targetCounters[0].bindpoint = 4;
             targetCounters[0].offset = 0;
             compute->UpdateComputeResources(1, textures, textureBindPoints, samplers, 1, buffers, bufferBindPoints,
                                             bufferCounters, 2, targetBuffers, targetTextures, targetBindPoints,
                                             targetCounters);
             compute->DispatchComputeProgram(program, 4, 2, 1);
             uint8_t read[16] = {};
             EXPECT_TRUE(compute->GetComputeBufferData(ComputeBufferID(31), read, sizeof(read)));
             EXPECT_EQ(read[15], 31 + 15) << "written before the call returns";
             // Buffer 99 was never made, so the device says no. The client has to bring this
             // answer back and not report success merely because the request was sent.
             EXPECT_FALSE(compute->GetComputeBufferData(ComputeBufferID(99), read, sizeof(read)))
                 << "a refused read is reported";
             compute->CopyComputeBufferCount(ComputeBufferID(32), ComputeBufferID(31), 8);
             device.SetComputeBuffer(ComputeBufferID(31), 5, 6, 4);
             compute->DestroyComputeConstantBuffers(2, handles);
             // The caller's handle must be empty on return, even if the worker has not destroyed
             // the program yet.
             compute->DestroyComputeProgram(program);
             EXPECT_FALSE(program);
             compute->DestroyComputeBuffer(ComputeBufferID(31));
         }},
        {"buffered frames, barriers, culling modes, depth bias, VR brackets, random-write targets, 3D and sparse "
         "textures",
         [](GfxDevice& device)
         {
             device.SetMaxBufferedFrames(2);
             EXPECT_EQ(device.GetMaxBufferedFrames(), 2);
             device.RenderTargetBarrier();
             device.SetUserBackfaceMode(true);
             device.SetForceCullMode(kCullFront);
             // Turned on and off again, so the client has to pass on both calls in order and not
             // just the final state.
             device.SetBackfaceMode(true);
             device.SetBackfaceMode(false);
             device.SetGlobalDepthBias(1.5f, 2.0f);
             device.BeginFrameVR(3);
             device.EndEyeVR(1);
             device.EndFrameVR(3);
             device.SetGpuProgramName(nullptr, "blur");
             device.SetRandomWriteTargetTexture(1, TextureID(12));
             device.SetRandomWriteTargetBuffer(2, ComputeBufferID(13));
             device.ClearRandomWriteTargets();
             // A 4 x 4 x 4 volume of four-byte pixels, 256 bytes. It is cleared right after the
             // upload, so a late read of the caller's memory would show up in the CRC.
             std::vector<uint8_t> volume(4 * 4 * 4 * 4);
             for (size_t i = 0; i < volume.size(); ++i)
                 volume[i] = static_cast<uint8_t>(i * 29);
             device.UploadTexture3D(TextureID(90), volume.data(), static_cast<int>(volume.size()), 4, 4, 4,
                                    kTexFormatRGBA32, 1, 0);
             std::fill(volume.begin(), volume.end(), 0);
             // Width 64 is not above the recording device's limit, so the default tile size of 1
             // comes back. The sequence needs both answers at once, which makes the client wait
             // for the device.
             const GfxDevice::SparseTileSize refused =
                 device.CreateSparseTexture(TextureID(91), 64, 64, kTexFormatRGBA32, 1, kTexColorSpaceLinear);
             EXPECT_EQ(refused.width, 1);
             const GfxDevice::SparseTileSize sparse =
                 device.CreateSparseTexture(TextureID(92), 256, 128, kTexFormatRGBA32, 3, kTexColorSpaceSRGB);
             EXPECT_EQ(sparse.width, 32) << "answered before the call returns";
             EXPECT_EQ(sparse.height, 16);
             // One tile of 32 x 16 pixels at four bytes, 2048 in all. The row size of 128 is 32
             // pixels.
             std::vector<uint8_t> tile(32 * 16 * 4, 7);
             device.UploadSparseTextureTile(TextureID(92), 1, 2, 0, tile.data(), static_cast<int>(tile.size()), 128);
             std::fill(tile.begin(), tile.end(), 0);
             // The same tile without data. This must arrive as a null pointer and not as an empty
             // block, since the journal tells the two apart.
             device.UploadSparseTextureTile(TextureID(92), 1, 2, 0, nullptr, 0, 0);
         }},
        {"records that wrap the ring's end",
         [](GfxDevice& device)
         {
             // 68-byte matrix records well past the 8 MiB ring, none of which submits: the
             // writer has to publish them itself when the ring is full.
             for (int i = 0; i < 140000; ++i)
                 device.SetWorldMatrix(Translation(static_cast<float>(i), 0, 0));
         }},
    };
    return rows;
}

// Chunks whose staged bytes the client sends only as far as they were written: the real
// buffers it fills are sized to what was written, and a chunk it drops never reaches them, so
// these runs agree on what is drawn, in order, rather than on every buffer step.
const std::vector<Row>& DrawnRows()
{
    // Kept apart from Rows because the two tests compare differently. Each row here must leave at
    // least one line that Drawn keeps, or the check for an empty journal fails.
    static const std::vector<Row> rows = {
        {"dynamic VBO: an indexed chunk drawn in two parts; fewer vertices written than asked",
         [](GfxDevice& device)
         {
             DynamicVBO& vbo = device.GetDynamicVBO();
             DynamicVBOChunkHandle handle;
             // Asks for 8 vertices and 12 indices but fills and releases only 6 of each, so the
             // last 32 bytes of vertices are never written. Comparing whole journals would bring
             // in those sizes.
             ASSERT_TRUE(vbo.GetChunk(16, 8, 12, kPrimitiveTriangles, handle));
             // Six vertices of 16 bytes, 96 bytes in all: exactly what ReleaseChunk is told about.
             for (int i = 0; i < 16 * 6; ++i)
                 static_cast<uint8_t*>(handle.vbPtr)[i] = static_cast<uint8_t>(i * 3);
             const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
             std::memcpy(handle.ibPtr, indices, sizeof(indices));
             vbo.ReleaseChunk(handle, 6, 6);
             DynamicVBO::DrawParams parts[2];
             parts[0] = {16, 0, 3, 0, 3};
             parts[1] = {16, 0, 6, 6, 3};
             vbo.DrawChunk(handle, ChannelAssigns(), 1u << kShaderChannelVertex, nullptr, parts, 2);
             device.SwapDynamicVBOBuffers(4);
         }},
        {"dynamic VBO: a chunk released empty, or without the indices it staged, draws nothing",
         [](GfxDevice& device)
         {
             DynamicVBO& vbo = device.GetDynamicVBO();
             DynamicVBOChunkHandle empty;
             ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, empty));
             // Released with nothing written and still handed to DrawChunk below. That draw must
             // be passed over and must not reach the device as a draw of zero vertices.
             vbo.ReleaseChunk(empty, 0, 0);
             vbo.DrawChunk(empty, ChannelAssigns(), 1u << kShaderChannelVertex, nullptr, nullptr, 0);
             DynamicVBOChunkHandle unindexed;
             ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, unindexed));
             std::memset(unindexed.vbPtr, 1, 36);
             // The chunk was asked for with 3 indices but none are released. Its 36 bytes of
             // vertices are filled, so only the missing indices set it apart from a usable chunk.
             vbo.ReleaseChunk(unindexed, 3, 0);
             // No draw is expected in this row, so this is the line that keeps the filtered
             // journal from being empty. It also shows that the run got past the two chunks.
             device.SetStereoTarget(2);
             device.SwapDynamicVBOBuffers(4);
         }},
    };
    return rows;
}

// Keeps the lines that begin with either prefix, in their old order. Calling rfind with position 0
// looks only at the start of the line, so a name further along in the text does not count.
Journal Drawn(const Journal& journal)
{
    Journal drawn;
    for (const std::string& line : journal)
        if (line.rfind("DrawBuffers", 0) == 0 || line.rfind("SetStereoTarget", 0) == 0)
            drawn.push_back(line);
    return drawn;
}

TEST(ThreadedDeviceJournal, DynamicVBOChunksDrawTheSameThroughEveryClient)
{
    for (const Row& row : DrawnRows())
    {
        // Adds the row's name to each failure reported in this pass of the loop, including those
        // raised inside the sequence.
        SCOPED_TRACE(row.name);
        const Journal direct = Drawn(RunDirect(row.sequence));
        // Three empty journals would agree without having tested anything. A failure here ends the
        // whole test, while a mismatch below lets the remaining rows run.
        ASSERT_FALSE(direct.empty());
        EXPECT_EQ(Drawn(RunThroughClient(row.sequence, kGfxCreateThreaded)), direct);
        // Flags of 0 give a client without the threaded option. It still has to pass on the same
        // draws in the same order.
        EXPECT_EQ(Drawn(RunThroughClient(row.sequence, 0)), direct);
    }
}

// The strict comparison: each line must match, with its arguments, its data CRCs and its place in
// the order.
TEST(ThreadedDeviceJournal, DirectThreadedAndNonThreadedRunsGiveTheSameJournal)
{
    for (const Row& row : Rows())
    {
        SCOPED_TRACE(row.name);
        // The runs go one after the other because they share global state: the device factory, the
        // threading mode and the job and callback counters.
        const Journal direct = RunDirect(row.sequence);
        const Journal threaded = RunThroughClient(row.sequence, kGfxCreateThreaded);
        const Journal nonThreaded = RunThroughClient(row.sequence, 0);
        ASSERT_FALSE(direct.empty());
        EXPECT_EQ(threaded, direct);
        EXPECT_EQ(nonThreaded, direct);
    }
}
} // namespace ThreadedDeviceJournalTests
