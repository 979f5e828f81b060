#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/AllowNameConversions.h"

namespace
{
void FilterDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(static_cast<Object*>(receiver))->AssignMeshToRenderer();
}

MeshRenderer* RendererOf(const MeshFilter& filter)
{
    Orvane::GameObject* go = filter.GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    return static_cast<MeshRenderer*>(go->QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(MeshFilter, false)

MeshFilter::MeshFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}

MeshFilter::~MeshFilter() = default;

void MeshFilter::InitializeClass()
{
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &FilterDidAddComponent,
                                               Orvane::Component::kClassID);
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A stored reference to a mesh that is gone (or is no mesh) counts as none.
    if (!m_Mesh.IsNull() && static_cast<Mesh*>(m_Mesh) == nullptr)
        m_Mesh = PPtr<Mesh>();
    AssignMeshToRenderer();
}

void MeshFilter::AssignMeshToRenderer()
{
    if (MeshRenderer* renderer = RendererOf(*this))
        if (renderer->GetSharedMesh() != m_Mesh)
            renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMesh(m_Mesh);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* shared = m_Mesh;
    Mesh* copy = Mesh::GetInstantiatedMesh(shared, *this);
    if (copy != shared)
        SetSharedMesh(copy);
    return copy;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(mesh);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 2048);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void RegisterClass_MeshFilter()
{
    RegisterInitializeClassCallback(MeshFilter::kClassID, &MeshFilter::RegisterClass, &MeshFilter::InitializeClass,
                                    nullptr, &MeshFilter::CleanupClass);
}
