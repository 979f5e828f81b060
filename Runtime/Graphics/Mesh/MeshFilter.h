#pragma once
// MeshFilter: the component that says which mesh its game object shows. It holds the reference
// only and hands it to the object's mesh renderer, at its own load and whenever a component is
// added, so the two may be added in either order.
#include "Runtime/BaseClasses/GameObject.h"

class Mesh;

class MeshFilter : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(MeshFilter, Orvane::Component, 33, "MeshFilter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    MeshFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MeshFilter() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Stores the reference and gives it to the renderer without comparing first.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The filter's private copy of its mesh, made on first use; the renderer draws the copy.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    // The object's mesh renderer gets this filter's mesh when it holds another.
    void AssignMeshToRenderer();

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    PPtr<Mesh> m_Mesh;
};

void RegisterClass_MeshFilter();
