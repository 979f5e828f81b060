/*
 * Script calls on a mesh filter, a mesh renderer or a skinned mesh renderer become calls on the
 * native component behind the handle. Getters and setters first resolve that component through
 * Native(), then convert what crosses over: meshes by Mesh::Of and EngineMeshOf, transforms and
 * boxes by the shared face helpers. No state is kept here, so a getter asks the native component
 * anew at each call. The Register methods describe the three classes to the script side.
 */
#include "scripting-api/MeshRendererRef.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
namespace
{
// Null for a null or destroyed mesh.
::Mesh* EngineMeshOf(const Mesh& mesh)
{
    // The handle is tested first because Native() raises on a null or destroyed mesh. A setter
    // given such a mesh therefore hands nullptr to the component instead of raising.
    return mesh ? &mesh.Native() : nullptr;
}
} // namespace

// ---- MeshFilter ----

MeshFilterRef MeshFilterRef::From(::MeshFilter* filter)
{
    return FaceOf<MeshFilterRef>(filter);
}

::MeshFilter& MeshFilterRef::Native() const
{
    // The cast itself checks nothing: the wrapper has to be one bound to a mesh filter.
    return static_cast<::MeshFilter&>(NativeObjectOrRaise(GetWrapper()));
}

Mesh MeshFilterRef::get_mesh() const
{
    return Mesh::Of(Native().GetInstantiatedMesh());
}

void MeshFilterRef::set_mesh(const Mesh& value) const
{
    ::MeshFilter& native = Native();
    native.SetInstantiatedMesh(EngineMeshOf(value));
}

Mesh MeshFilterRef::get_sharedMesh() const
{
    return Mesh::Of(Native().GetSharedMesh());
}

void MeshFilterRef::set_sharedMesh(const Mesh& value) const
{
    ::MeshFilter& native = Native();
    native.SetSharedMesh(PPtr<::Mesh>(EngineMeshOf(value)));
}

void MeshFilterRef::Register()
{
    // The filter is a sealed child of Component, not of Renderer, yet it ends with the same
    // registration step as the two renderers.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "MeshFilter").Parent(EngineClass("Component"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}

// ---- MeshRenderer ----

MeshRendererRef MeshRendererRef::From(::MeshRenderer* renderer)
{
    return FaceOf<MeshRendererRef>(renderer);
}

::MeshRenderer& MeshRendererRef::Native() const
{
    return static_cast<::MeshRenderer&>(NativeObjectOrRaise(GetWrapper()));
}

Mesh MeshRendererRef::get_additionalVertexStreams() const
{
    return Mesh::Of(Native().GetAdditionalVertexStreams());
}

void MeshRendererRef::set_additionalVertexStreams(const Mesh& value) const
{
    ::MeshRenderer& native = Native();
    native.SetAdditionalVertexStreams(EngineMeshOf(value));
}

void MeshRendererRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "MeshRenderer").Parent(EngineClass("Renderer"));
    RegisterRendererFaceClass(builder);
}

// ---- SkinnedMeshRenderer ----

SkinnedMeshRendererRef SkinnedMeshRendererRef::From(::SkinnedMeshRenderer* renderer)
{
    return FaceOf<SkinnedMeshRendererRef>(renderer);
}

::SkinnedMeshRenderer& SkinnedMeshRendererRef::Native() const
{
    return static_cast<::SkinnedMeshRenderer&>(NativeObjectOrRaise(GetWrapper()));
}

// One element comes out for each bone slot, in slot order, so index i here is slot i of the
// renderer even where the slot holds no transform.
std::vector<TransformRef> SkinnedMeshRendererRef::get_bones() const
{
    const std::vector<PPtr<::Transform>>& bones = Native().GetBones();
    std::vector<TransformRef> out;
    out.reserve(bones.size());
    for (const PPtr<::Transform>& bone : bones)
        out.push_back(ScriptTransformOf(bone));
    return out;
}

void SkinnedMeshRendererRef::set_bones(const std::optional<std::vector<TransformRef>>& value) const
{
    ::SkinnedMeshRenderer& native = Native();
    std::vector<PPtr<::Transform>> bones;
    // Without a value the vector stays empty and SetBones gets an empty list. With one, each
    // element keeps its position: {hip, null, knee} gives three slots, with knee still at index 2.
    if (value.has_value())
    {
        bones.reserve(value->size());
        for (const TransformRef& bone : *value)
            bones.emplace_back(EngineTransformOf(bone));
    }
    native.SetBones(bones);
}

TransformRef SkinnedMeshRendererRef::get_rootBone() const
{
    return ScriptTransformOf(Native().GetRootBone());
}

void SkinnedMeshRendererRef::set_rootBone(const TransformRef& value) const
{
    ::SkinnedMeshRenderer& native = Native();
    native.SetRootBone(PPtr<::Transform>(EngineTransformOf(value)));
}

int SkinnedMeshRendererRef::get_quality() const
{
    return Native().GetQuality();
}

void SkinnedMeshRendererRef::set_quality(int value) const
{
    Native().SetQuality(value);
}

Mesh SkinnedMeshRendererRef::get_sharedMesh() const
{
    return Mesh::Of(Native().GetMesh());
}

void SkinnedMeshRendererRef::set_sharedMesh(const Mesh& value) const
{
    ::SkinnedMeshRenderer& native = Native();
    native.SetMesh(EngineMeshOf(value));
}

bool SkinnedMeshRendererRef::get_updateWhenOffscreen() const
{
    return Native().GetUpdateWhenOffscreen();
}

void SkinnedMeshRendererRef::set_updateWhenOffscreen(bool value) const
{
    Native().SetUpdateWhenOffscreen(value);
}

Bounds SkinnedMeshRendererRef::get_localBounds() const
{
    AABB box;
    Native().GetSkinnedMeshLocalAABB(box);
    return ScriptBoundsOf(box);
}

void SkinnedMeshRendererRef::set_localBounds(const Bounds& value) const
{
    Native().SetLocalAABB(EngineBoundsOf(value));
}

void SkinnedMeshRendererRef::BakeMesh(const Mesh& mesh) const
{
    ::SkinnedMeshRenderer& native = Native();
    // The native BakeMesh is given a mesh object, not a pointer, so null cannot be passed on as
    // set_sharedMesh does. The renderer is resolved first, so a dead renderer raises before the
    // mesh is looked at.
    if (!mesh)
        RaiseNullReference();
    native.BakeMesh(mesh.Native());
}

float SkinnedMeshRendererRef::GetBlendShapeWeight(int index) const
{
    return Native().GetBlendShapeWeight(index);
}

void SkinnedMeshRendererRef::SetBlendShapeWeight(int index, float value) const
{
    // Index and weight go through as given; no range is checked on this side.
    Native().SetBlendShapeWeight(index, value);
}

void SkinnedMeshRendererRef::Register()
{
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "SkinnedMeshRenderer").Parent(EngineClass("Renderer"));
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
