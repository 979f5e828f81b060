#pragma once
// One vertex declaration per distinct channel layout, created on first use and kept for the
// process (declarations are compared by pointer).
#include "Runtime/Graphics/Mesh/VertexData.h"

class VertexDeclaration;

class MeshVertexFormatManager
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
};

MeshVertexFormatManager& GetMeshVertexFormatManager();
