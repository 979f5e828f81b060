#pragma once
// The script faces of the mesh components: MeshFilter (which mesh an object shows), and the two
// renderers that draw it, MeshRenderer and SkinnedMeshRenderer. Thin handles over the native
// components; a null or destroyed one raises the null-reference exception.
#include "scripting-api/Mesh.h"
#include "scripting-api/RendererRef.h"

#include <optional>
#include <vector>

class MeshFilter;
class MeshRenderer;
class SkinnedMeshRenderer;

namespace OrvaneEngine
{
class MeshFilterRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static MeshFilterRef From(::MeshFilter* filter);
    ::MeshFilter& Native() const;

    // The filter's own copy of its mesh, made on first use.
    Mesh get_mesh() const;
    void set_mesh(const Mesh& value) const;
    Mesh get_sharedMesh() const;
    void set_sharedMesh(const Mesh& value) const;

    static void Register();
};

class MeshRendererRef : public RendererRef
{
public:
    using RendererRef::RendererRef;
    static MeshRendererRef From(::MeshRenderer* renderer);
    ::MeshRenderer& Native() const;

    // A second mesh whose vertex streams are drawn with the filter's mesh.
    Mesh get_additionalVertexStreams() const;
    void set_additionalVertexStreams(const Mesh& value) const;

    static void Register();
};

class SkinnedMeshRendererRef : public RendererRef
{
public:
    using RendererRef::RendererRef;
    static SkinnedMeshRendererRef From(::SkinnedMeshRenderer* renderer);
    ::SkinnedMeshRenderer& Native() const;

    std::vector<TransformRef> get_bones() const;
    // A null array gives an empty bone list; null or destroyed elements stay empty slots.
    void set_bones(const std::optional<std::vector<TransformRef>>& value) const;
    TransformRef get_rootBone() const;
    void set_rootBone(const TransformRef& value) const;
    int get_quality() const;
    void set_quality(int value) const;
    Mesh get_sharedMesh() const;
    void set_sharedMesh(const Mesh& value) const;
    bool get_updateWhenOffscreen() const;
    void set_updateWhenOffscreen(bool value) const;
    Bounds get_localBounds() const;
    void set_localBounds(const Bounds& value) const;
    // A null mesh raises the null-reference exception.
    void BakeMesh(const Mesh& mesh) const;
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float value) const;

    static void Register();
};
} // namespace OrvaneEngine
