#pragma once
// The device side of a mesh: one device buffer per used vertex stream, an index buffer, and
// the format of the layout they hold. The mesh keeps one reference and render nodes take
// more; the mesh changes only a copy no one else holds. Copies name the same device buffers,
// each counted on its own, so a buffer is deleted once, by the last copy that still names it.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class GfxDevice;
class MeshVertexFormat;
struct MeshBuffers;

// One device buffer with the device that made it. The last release deletes it through that
// device while it is still the current one; a device that went first took its buffers along.
class SharedGfxBuffer : public ThreadSharedObject
{
public:
    static SharedGfxBuffer* CreateVertexBuffer(GfxDevice& device);
    static SharedGfxBuffer* CreateIndexBuffer(GfxDevice& device);
    void Release() const { ThreadSharedObject::Release(kMemGfxDevice); }

    GfxBuffer* Get() const { return m_Buffer; }
    // Whether the device that made the buffer is still the current one.
    bool IsOnCurrentDevice() const;

private:
    SharedGfxBuffer(GfxDevice& device, GfxBuffer* buffer);
    ~SharedGfxBuffer() override;

    GfxDevice* m_Device;
    uint32_t m_DeviceGeneration;
    GfxBuffer* m_Buffer;
};

class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    enum
    {
        kStreamCount = 4
    };
    struct Stream
    {
        SharedGfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
    };

    static SharedMeshRenderingData* Create();
    // A new copy naming the same buffers (one more reference each) and format.
    SharedMeshRenderingData* CloneSharingBuffers() const;
    void Release() const { ThreadSharedObject::Release(kMemVertexData); }

    GfxBuffer* GetIndexBuffer() const;
    GfxBuffer* GetVertexBuffer(int stream) const;
    uint32_t GetStride(int stream) const { return m_VertexStreams[stream].stride; }
    MeshVertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    void SetVertexFormat(MeshVertexFormat* format) { m_VertexFormat = format; }
    // False when a buffer held was made by a device that is no longer the current one.
    bool IsOnCurrentDevice() const;

    // The buffer to write the new contents into: the one held, or a new one when there is none
    // or another copy still names it (that copy keeps drawing the old contents).
    GfxBuffer* CreateIndexBuffer(GfxDevice& device);
    GfxBuffer* CreateVertexStream(GfxDevice& device, int stream, uint32_t stride);
    void UnloadIndexBuffer();
    void UnloadVertexStream(int stream);
    // Drops every buffer and the format.
    void Unload();

    // Appends the stream slots in order, up to the first empty one, while the buffers hold
    // fewer than four streams; the number appended.
    int AppendVertexStreams(MeshBuffers& buffers) const;
    // The fewest vertices any of the streams AppendVertexStreams gives holds (UINT32_MAX when
    // there are none): a draw of more would fetch past the end of that buffer.
    uint32_t GetVerticesHeld() const;
    // True the first time only: a too short additional-streams copy warns once, not once per draw.
    bool FirstShortStreamsWarning() const { return !m_ShortStreamsWarned.exchange(true, std::memory_order_relaxed); }

private:
    SharedMeshRenderingData() = default;
    ~SharedMeshRenderingData() override { Unload(); }

    SharedGfxBuffer* m_IndexBuffer = nullptr;
    Stream m_VertexStreams[kStreamCount];
    MeshVertexFormat* m_VertexFormat = nullptr;
    mutable std::atomic<bool> m_ShortStreamsWarned{false};
};

// The draw buffers of uploaded rendering data, with the streams of an additional-streams
// mesh's data after its own (left out, with a warning, when they hold fewer than
// `vertexCount` vertices), an override buffer in place of stream 0, the default streams
// for required channels the mesh lacks, and the declaration. Unless `keep`, the index buffer
// and streams in `buffers` are replaced and the defaults and declaration are set. False when
// there is nothing to draw: no format, no vertices, or neither indices nor streams.
bool FillMeshBuffers(MeshBuffers& buffers, const SharedMeshRenderingData& data, uint32_t vertexCount, uint32_t channels,
                     const SharedMeshRenderingData* additional, uint32_t additionalChannels, uint32_t requiredChannels,
                     bool keep, GfxBuffer* overrideVertexBuffer = nullptr);
