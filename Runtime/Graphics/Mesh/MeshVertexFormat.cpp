#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include "Runtime/GfxDevice/GfxDevice.h"

// The device makes the declaration: a draw hands it back to that device, which reads its own
// kind of declaration.
VertexDeclaration* MeshVertexFormatManager::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return GetGfxDevice().GetVertexDeclaration(channels);
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager s_Manager;
    return s_Manager;
}
