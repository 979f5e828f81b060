#pragma once
// The vertex-format cache: one MeshVertexFormat per distinct channel layout (never removed
// while the process runs), each with its device declarations per (required channels, second
// format) pair. Channels a shader reads and a mesh lacks are bound to the device's shared
// default streams when the capabilities list them as must-bind.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class GfxDevice;
class VertexDeclaration;

// What a draw needs: room for four vertex streams in total.
struct MeshBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    int vertexStreamCount = 0;
    VertexStreamSource vertexStreams[kMaxVertexStreams];
    VertexDeclaration* vertexDecl = nullptr;
};

class MeshVertexFormat
{
public:
    MeshVertexFormat(uint32_t id, const VertexChannelsInfo& channels, bool useRealDevice = false);

    uint32_t GetID() const { return m_ID; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    // Highest stream index among present channels plus one (1 when none is present).
    int GetUsedStreamCount() const;
    // The declaration for drawing this format (plus the second's streams) with a shader that
    // reads the required channels; null when the streams would pass four.
    VertexDeclaration* GetVertexDeclaration(uint32_t requiredChannels, const MeshVertexFormat* second = nullptr);
    // The channel records the declaration is built from (step 11), and the stream count.
    VertexChannelsInfo BuildDeclarationChannels(uint32_t requiredChannels, const MeshVertexFormat* second,
                                                int& streamCount) const;

private:
    uint32_t m_ID;
    uint32_t m_ChannelMask;
    VertexChannelsInfo m_Channels;
    std::vector<std::pair<uint64_t, VertexDeclaration*>> m_Declarations;
    // The device the declarations belong to; another device starts the list again.
    GfxDevice* m_DeclarationsDevice = nullptr;
    uint32_t m_DeclarationsGeneration = 0;
    bool m_UseRealDevice;
};

class MeshVertexFormatManager
{
public:
    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelsInfo& channels);
    // The single-stream default layout of the mask.
    MeshVertexFormat* GetDefault(uint32_t channelMask);
    // The device declaration of a plain channel layout (the canvas output's).
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);

private:
    std::map<VertexChannelsInfo, std::unique_ptr<MeshVertexFormat>> m_Formats;
    uint32_t m_Counter = 0;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();

// Appends the shared default streams for channels the shader reads and the mesh lacks; false
// (nothing appended) when they would not fit in the four stream slots.
bool AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                    uint32_t requiredChannels, uint32_t availableChannels);
bool AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range,
                                    uint32_t requiredChannels, uint32_t availableChannels);
