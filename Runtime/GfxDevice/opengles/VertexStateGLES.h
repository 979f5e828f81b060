#pragma once
// Connects the current vertex declaration and vertex streams to the fixed attribute locations
// of the program's vertex components; attributes the draw does not feed are disabled.
#include <cstdint>

struct ChannelAssigns;
struct VertexStreamSource;
class VertexDeclarationGLES;

// A channel whose stream index equals streamCount is one the mesh lacks: it reads the
// device's default vertex data for defaultCount vertices, or is skipped when that is 0.
void SetVertexStateGLES(const ChannelAssigns& channels, const VertexDeclarationGLES* declaration,
                        const VertexStreamSource* streams, uint32_t firstVertex, int streamCount,
                        uint32_t defaultCount);
