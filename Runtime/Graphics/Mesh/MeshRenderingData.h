#pragma once
// What a render node keeps of a mesh: counted references on the mesh's shared data and
// rendering data (and on those of an additional-streams mesh), so the node draws what the mesh
// held when the node was made, whatever the mesh does afterwards. It lives in a node queue's
// byte block: plain fields, set up by Init and given back by Release.
#include <cstdint>

class GfxBuffer;
class Mesh;
class SharedMeshData;
class SharedMeshRenderingData;
struct MeshBuffers;

struct MeshRenderingData
{
    SharedMeshData* sharedMeshData;
    SharedMeshData* additionalSharedMeshData;
    SharedMeshRenderingData* renderingData;
    SharedMeshRenderingData* additionalRenderingData;
    int userValue; // the renderer's instance ID
    GfxBuffer* overrideVertexBuffer;

    void Init(Mesh& mesh, Mesh* additionalStreams, int userValue, GfxBuffer* overrideVertexBuffer);
    // The draw buffers from the references held, without uploading anything.
    bool ExtractMeshBuffers(uint32_t requiredChannels, MeshBuffers& buffers, bool keep = false) const;
    // Drops every reference held; the fields become null.
    void Release();
};
