#pragma once
// The blend shapes of a mesh as the mesh itself needs them: the displaced vertices (bounds
// include them), the shapes and channels that select them, and their full weights. What
// plays them lives with skinning.
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

struct BlendShapeVertex
{
    Vector3f vertex;  // position delta
    Vector3f normal;  // normal delta
    Vector3f tangent; // tangent delta
    uint32_t index = 0;
};

struct BlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

struct BlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int frameIndex = 0;
    int frameCount = 0;
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<BlendShape> shapes;
    std::vector<BlendShapeChannel> channels;
    std::vector<float> fullWeights;

    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }
};
