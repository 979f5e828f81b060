#pragma once
// A billboard's geometry, shared by reference count with the jobs that draw it: its size, the
// atlas rectangles of its images and its outline as a small 2D triangle mesh. Writers copy it
// first when anyone else holds it.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class SharedBillboardData : public ThreadSharedObject
{
public:
    // The shader has room for this many image rectangles.
    static constexpr int kMaxImages = 16;

    static SharedBillboardData* Create();
    SharedBillboardData* Clone() const;
    void Release() const;

    // Every index names an outline vertex.
    bool IsDrawable() const;
    uint32_t GetVertexCount() const { return static_cast<uint32_t>(vertices.size()); }
    uint32_t GetIndexCount() const { return static_cast<uint32_t>(indices.size()); }

    float width = 0.0f;
    float height = 0.0f;
    float bottom = 0.0f;
    // x, y, z, w handed to the shader as they are; an image stored rotated has negative z and w.
    dynamic_array<Vector4f> imageTexCoords;
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;

private:
    ~SharedBillboardData() override = default;
};
