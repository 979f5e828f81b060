/*
 * Turns a mesh and its object's transform into a kit shape, and rebuilds or rescales that shape as
 * the mesh, the convex flag or the transform changes. Creation runs from Create through
 * ExtractMeshGeometry, which picks a shared or a baked kit mesh, to CreateShape, which refuses
 * unsupported concave set-ups before the base collider makes the shape. ExtractMeshGeometry
 * records its choice in m_UsesSharedPxMesh, and ReleaseIfBaked relies on that flag, so a mesh must
 * be released before another is extracted. Two list nodes tie the collider to its mesh's messages
 * and to the physics manager's pending errors.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(MeshCollider, false)

using namespace physx;

namespace MeshColliderDetail
{
namespace
{
// The first two messages are queued when a shape is refused during creation; the third is logged
// at once by the setters.
const char* const kConcaveOnBody = "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in "
                                   "Orvane 5.\nIf you want to use a non-convex mesh either make the Rigidbody "
                                   "kinematic or remove the Rigidbody component.";
const char* const kConcaveTrigger = "Non-convex MeshCollider cannot be used as a trigger in Orvane 5.\nIf you want "
                                    "to use this mesh as a trigger you have to make the MeshCollider convex.";
const char* const kConcaveTriggerRefused = "Triggers on concave MeshColliders are not supported";

void MeshColliderDidModifyMesh(void* receiver, int, MessageData&)
{
    // The cast is unchecked: it relies on the handler being registered under this class's own ID.
    static_cast<MeshCollider*>(receiver)->DidModifyMesh();
}

void MeshColliderDidDeleteMesh(void* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->DidDeleteMesh();
}

// The convex flag must match how the mesh was made, because the static casts below check nothing.
PxGeometry MeshGeometry(PxRefCounted* mesh, bool convex, const Vector3f& scale)
{
    const PxVec3 s(scale.x, scale.y, scale.z);
    if (convex)
        return PxConvexMeshGeometry(*static_cast<PxConvexMesh*>(mesh), s);
    return PxTriangleMeshGeometry(*static_cast<PxTriangleMesh*>(mesh), s);
}
} // namespace
} // namespace MeshColliderDetail
using namespace MeshColliderDetail;

MeshCollider::MeshCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_MeshUserNode(this), m_SetupErrorNode(&m_SetupError)
{
    // The queued record carries its collider, so whoever reads the manager's list can tell which
    // one failed.
    m_SetupError.collider = this;
}

MeshCollider::~MeshCollider() = default;

void MeshCollider::InitializeClass()
{
    // A modified mesh only sets the dirty flag and the current shape stays; a deleted mesh drops
    // the shape through Cleanup.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyMesh, &MeshColliderDidModifyMesh,
                                               MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &MeshColliderDidDeleteMesh, 43);
}

void MeshCollider::MainThreadCleanup()
{
    // Both nodes live inside this object, so they must leave the lists before it goes, or the mesh
    // and the manager would be left pointing at freed memory.
    m_MeshUserNode.RemoveFromList();
    m_SetupErrorNode.RemoveFromList();
    Super::MainThreadCleanup();
}

void MeshCollider::Reset()
{
    Super::Reset();
    // Only a collider with no mesh assigned adopts the one its MeshFilter shows; an existing
    // choice is kept.
    if (GetGameObjectPtr() != nullptr && m_Mesh.GetInstanceID() == 0)
        if (auto* filter =
                static_cast<MeshFilter*>(GetGameObject().QueryComponentExactTypeImplementation(MeshFilter::kClassID)))
        {
            const PPtr<Mesh> mesh = filter->GetSharedMesh();
            if (mesh != m_Mesh)
            {
                m_Mesh = mesh;
                if (GetGameObject().IsActive())
                    Create(nullptr);
            }
        }
    m_Convex = false;
    m_MeshDirty = true;
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading can overwrite the fields under a live shape, so the shape is compared with them.
    // SetConvex may rebuild and end without a shape, hence the second test; after a successful
    // rebuild SetSharedMesh finds the same, clean mesh and returns early.
    if (m_Shape != nullptr)
    {
        if (m_Convex != (m_Shape->getGeometryType() == PxGeometryType::eCONVEXMESH))
            SetConvex(m_Convex);
        if (m_Shape != nullptr)
            SetSharedMesh(m_Mesh);
    }
    Super::AwakeFromLoad(mode);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The comparison is with the mesh last built from, not m_Mesh, because AwakeFromLoad passes
    // m_Mesh itself and would always match. A dirty mesh passes the test too, so assigning the
    // same mesh again after editing it rebuilds the shape.
    if (mesh == m_BuiltFromMesh && !m_MeshDirty)
        return;
    m_Mesh = mesh;
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    // Together with SetIsTrigger this keeps a trigger convex: clear the trigger before going
    // concave, and set convex before making a trigger. Loaded fields bypass both setters, so
    // CreateShape checks again.
    if (!convex && GetIsTrigger())
    {
        ErrorStringObject(kConcaveTriggerRefused, GetInstanceID());
        return;
    }
    m_Convex = convex;
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        ErrorStringObject(kConcaveTriggerRefused, GetInstanceID());
        return;
    }
    Collider::SetIsTrigger(trigger);
}

bool MeshCollider::ScaleBakingRequired(const Matrix4x4f& m, TransformType type) const
{
    if ((type & kNonUniformScaleTransform) == 0)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // A geometry scale holds three factors along the axes, so a negative diagonal term
            // (mirroring) or an off-diagonal one above 0.01 (shear) calls for baking. A diagonal
            // of 2, 1, 0.5 alone does not; an off-diagonal 0.02 does.
            const float value = m.Get(row, column);
            if (row == column ? value < 0.0f : std::fabs(value) > 0.01f)
                return true;
        }
    return false;
}

bool MeshCollider::IsScaleBakingRequired()
{
    Matrix4x4f scaleDelta;
    const TransformType type = GetGameObject().GetComponentTransform().CalculateTransformMatrixScaleDelta(scaleDelta);
    return ScaleBakingRequired(scaleDelta, type);
}

PxRefCounted* MeshCollider::ExtractMeshGeometry(Vector3f& meshScale)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return nullptr;
    Matrix4x4f scaleDelta;
    const TransformType type = GetGameObject().GetComponentTransform().CalculateTransformMatrixScaleDelta(scaleDelta);
    // A zero (or non-finite) scale axis flattens the mesh into no usable geometry.
    for (int column = 0; column < 3; ++column)
    {
        // Each column is where one local axis ends up, so its length is the scale along that axis.
        // Scale (1, 0, 1) gives the second column length 0 and no mesh.
        const Vector3f axis(scaleDelta.Get(0, column), scaleDelta.Get(1, column), scaleDelta.Get(2, column));
        const float length = Magnitude(axis);
        if (!std::isfinite(length) || length < 1e-6f)
            return nullptr;
    }
    // Sharing needs both a scale the geometry can carry and vertex data unchanged since the shared
    // meshes were made.
    if (!ScaleBakingRequired(scaleDelta, type) && !mesh->GetCollisionMeshData().HasVertexDataChanged())
    {
        meshScale = Vector3f(scaleDelta.Get(0, 0), scaleDelta.Get(1, 1), scaleDelta.Get(2, 2));
        m_UsesSharedPxMesh = true;
        PhysicsModuleMesh* shared = m_Convex ? mesh->GetSharedPxConvexMesh() : mesh->GetSharedPxMesh();
        if (shared == nullptr)
            return nullptr;
        return m_Convex ? static_cast<PxRefCounted*>(ToPxConvexMesh(shared))
                        : static_cast<PxRefCounted*>(ToPxTriangleMesh(shared));
    }
    // Baking works from the mesh's own data, so it needs a readable mesh; the shared path above
    // does not ask for this.
    if (!mesh->CanAccessFromScript())
    {
        ErrorStringObject("This MeshCollider requires the mesh to be marked as readable in order to be usable with the "
                          "given transform.",
                          GetInstanceID());
        return nullptr;
    }
    m_UsesSharedPxMesh = false;
    // The matrix goes into the baked vertices, so the geometry scale must be 1 or the scale would
    // be applied twice.
    meshScale = Vector3f(1.0f, 1.0f, 1.0f);
    return CreatePxMeshFromOrvaneMesh(mesh, m_Convex, scaleDelta, type);
}

void MeshCollider::ReleaseIfBaked(PxRefCounted* mesh) const
{
    // Releasing a shared mesh here would take away a reference that belongs to the Mesh and its
    // other users.
    if (mesh != nullptr && !m_UsesSharedPxMesh)
        mesh->release();
}

void MeshCollider::QueueSetupError(const char* message)
{
    // Only the pointer is stored, so the text must outlive the queue; the callers pass string
    // constants. With one node per collider, one error can wait at a time.
    m_SetupError.message = message;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AddSetupError(m_SetupErrorNode);
}

void MeshCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    // Recorded before anything can fail, so it names the mesh last tried, even when no shape
    // results.
    m_BuiltFromMesh = m_Mesh;
    Vector3f meshScale(1.0f, 1.0f, 1.0f);
    PxRefCounted* mesh = ExtractMeshGeometry(meshScale);
    if (mesh == nullptr)
        return;
    // Joining the mesh's user list is what brings its modify and delete messages here; Cleanup
    // leaves the list again.
    if (Mesh* source = m_Mesh)
        source->AddObjectUser(m_MeshUserNode);
    CreateShape(mesh, ignoreRigidbody, meshScale);
    m_MeshDirty = false;
}

void MeshCollider::CreateShape(PxRefCounted* mesh, const Rigidbody* ignore, const Vector3f& meshScale)
{
    // An error from an earlier attempt is withdrawn first, so a set-up that has since been
    // corrected is not reported.
    m_SetupErrorNode.RemoveFromList();
    if (!m_Convex)
    {
        const Rigidbody* body = FindNewAttachedRigidbody(ignore);
        const char* refusal = nullptr;
        // The body test comes first, so a concave trigger on a non-kinematic body reports the body
        // problem. Convex meshes skip both tests.
        if (body != nullptr && !body->GetIsKinematic())
            refusal = kConcaveOnBody;
        else if (GetIsTrigger())
            refusal = kConcaveTrigger;
        if (refusal != nullptr)
        {
            QueueSetupError(refusal);
            // This function takes over the caller's reference to a baked mesh, so the refusal path
            // must drop it too or the mesh would leak.
            ReleaseIfBaked(mesh);
            return;
        }
    }
    FinalizeCreate(MeshGeometry(mesh, m_Convex, meshScale), ignore);
    // The shape, when it was made, holds the mesh; a baked mesh needs no other holder.
    ReleaseIfBaked(mesh);
}

void MeshCollider::Cleanup()
{
    m_MeshUserNode.RemoveFromList();
    m_SetupErrorNode.RemoveFromList();
    // The shape's release lets go of its mesh; a baked mesh goes with it.
    Collider::Cleanup();
    m_MeshDirty = false;
}

void MeshCollider::ScaleChanged()
{
    // The live shape is kept and only its geometry replaced. When no mesh can be made for the new
    // scale, the old geometry stays in place.
    if (m_Shape == nullptr)
        return;
    Vector3f meshScale(1.0f, 1.0f, 1.0f);
    PxRefCounted* mesh = ExtractMeshGeometry(meshScale);
    if (mesh == nullptr)
    {
        DebugStringToFile("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.", 0, "",
                          __LINE__, kLogModeScriptWarning, GetInstanceID());
        return;
    }
    const bool convex = m_Shape->getGeometryType() == PxGeometryType::eCONVEXMESH;
    // The geometry takes the new mesh before it lets the old one go.
    m_Shape->setGeometry(MeshGeometry(mesh, convex, meshScale));
    // The flag now describes the new mesh, so this drops the creation reference of a baked one and
    // leaves the shape holding it.
    ReleaseIfBaked(mesh);
}

void MeshCollider::TransformChanged(int changeMask)
{
    // A live shape is updated in place. Without one, going from scale (1, 0, 1) to (1, 2, 1)
    // reaches Create below and can yield a shape again.
    if (m_Shape != nullptr)
    {
        PrimitiveTransformChanged(changeMask);
        return;
    }
    Collider::TransformChanged(changeMask);
    // A collider left without a shape (at zero scale, say) tries again on every change.
    if (IsActiveAndEnabled())
        Create(nullptr);
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    // The bool is followed by alignment so the mesh reference starts on an aligned offset; the
    // order of these calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

void RegisterClass_MeshCollider()
{
    // InitializeClass is handed over with the registration, since it installs the two mesh message
    // handlers.
    RegisterInitializeClassCallback(MeshCollider::kClassID, &MeshCollider::RegisterClass,
                                    &MeshCollider::InitializeClass, nullptr, nullptr);
}
