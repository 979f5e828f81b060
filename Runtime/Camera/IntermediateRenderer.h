#pragma once
// One-frame renderers: draws handed to a camera for the current frame only. A canvas batch
// renderer draws sub-ranges of a canvas's buffers; it names the canvas, which tells it when
// the buffers go away (IntermediateUsers).
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

class Object;
class ShaderPropertySheet;
namespace Orvane
{
class Material;
}

class CanvasBatchIntermediateRenderer
{
public:
    ~CanvasBatchIntermediateRenderer();

    struct SubBatch
    {
        DrawBuffersRange range;
        ShaderPropertySheet* properties = nullptr; // one reference held
    };
    // Holds a reference on the sheet for as long as the renderer lives.
    void AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* properties);
    // The buffers' owner went away: nothing is drawn from them any more.
    void OnAssetDeleted();

    // The list of the asset whose buffers are drawn; the renderer leaves it when it dies.
    class IntermediateUsers* users = nullptr;
    Object* canvas = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    VertexDeclaration* vertexDeclaration = nullptr;
    uint32_t vertexStride = 0;
    GfxBuffer* indexBuffer = nullptr;
    Matrix4x4f matrix;
    uint16_t sortIndex = 0;
    AABB bounds;
    Orvane::Material* material = nullptr;
    int layer = 0;
    int shadowCastingMode = 0;
    bool receiveShadows = false;
    uint32_t sortingKey = 0;
    std::vector<SubBatch> subBatches;
};

// The one-frame renderers that use an asset's data.
class IntermediateUsers
{
public:
    IntermediateUsers() = default;
    IntermediateUsers(const IntermediateUsers&) = delete;
    IntermediateUsers& operator=(const IntermediateUsers&) = delete;
    ~IntermediateUsers() { Clear(); }
    void Add(CanvasBatchIntermediateRenderer* renderer)
    {
        renderer->users = this;
        m_Users.push_back(renderer);
    }
    void Remove(CanvasBatchIntermediateRenderer* renderer);
    // kind 0: the asset was deleted.
    void Notify(int kind);
    // Forgets the users; they no longer name this list.
    void Clear();
    size_t GetCount() const { return m_Users.size(); }

private:
    std::vector<CanvasBatchIntermediateRenderer*> m_Users;
};
