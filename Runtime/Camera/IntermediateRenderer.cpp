#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    if (users != nullptr)
        users->Remove(this);
    for (SubBatch& sub : subBatches)
        if (sub.properties != nullptr)
            sub.properties->Release(kMemShader);
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* properties)
{
    if (properties != nullptr)
        properties->AddRef();
    subBatches.push_back(SubBatch{range, properties});
}

void CanvasBatchIntermediateRenderer::OnAssetDeleted()
{
    canvas = nullptr;
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    vertexDeclaration = nullptr;
}

void IntermediateUsers::Remove(CanvasBatchIntermediateRenderer* renderer)
{
    m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), renderer), m_Users.end());
}

void IntermediateUsers::Clear()
{
    for (CanvasBatchIntermediateRenderer* user : m_Users)
        user->users = nullptr;
    m_Users.clear();
}

void IntermediateUsers::Notify(int kind)
{
    if (kind != 0)
        return;
    for (CanvasBatchIntermediateRenderer* user : m_Users)
        user->OnAssetDeleted();
}
