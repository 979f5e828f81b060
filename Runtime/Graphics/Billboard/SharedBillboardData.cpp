/*
 * Creates, copies, frees and checks billboard records; Create and Release name the same memory
 * label, kMemRenderer.
 */
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"

#include "Runtime/Allocator/MemoryMacros.h"

SharedBillboardData* SharedBillboardData::Create()
{
    return ORVANE_NEW(SharedBillboardData, kMemRenderer)();
}

// Copies field by field, so a field added to the class must be added here too.
SharedBillboardData* SharedBillboardData::Clone() const
{
    SharedBillboardData* copy = Create();
    copy->width = width;
    copy->height = height;
    copy->bottom = bottom;
    copy->imageTexCoords = imageTexCoords;
    copy->vertices = vertices;
    copy->indices = indices;
    return copy;
}

void SharedBillboardData::Release() const
{
    ThreadSharedObject::Release(kMemRenderer);
}

bool SharedBillboardData::IsDrawable() const
{
    // With 4 vertices, index 4 already fails.
    const size_t count = vertices.size();
    for (uint16_t index : indices)
        if (index >= count)
            return false;
    return !vertices.empty() && !indices.empty();
}
