#pragma once
// One vertex declaration per distinct channel layout, made by the graphics device on first use
// and kept while it lives (declarations are compared by pointer).
#include "Runtime/Graphics/Mesh/VertexData.h"

class VertexDeclaration;

class MeshVertexFormatManager
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
};

MeshVertexFormatManager& GetMeshVertexFormatManager();
