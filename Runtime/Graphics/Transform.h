#pragma once
// Transform: a game object's local rotation, position and scale relative to its parent,
// its ordered children and its parent. Every change notifies the components that handle
// kTransformChanged and invalidates the cached world matrix of the changed subtree.
//
// Two families of world-space queries exist: position, rotation and point conversions
// walk the parent chain on every call and never touch the cache; matrix queries go
// through the per-transform cached local-to-world matrix and fill it.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector3.h"

class OrvaneScene;

enum TransformChangeMask : int
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kParentingChanged = 0x20,
    kDerivedChange = 0x40,
    kSiblingOrderChanged = 0x80,
    kAncestorChanged = 0x100,
};

class Transform : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Transform, Orvane::Component, kClassTransform, "Transform")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum SetParentOption : int
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
        kSuppressNotifications = 8,
    };
    using TransformComList = dynamic_array<ImmediatePtr<Transform>>;
    using iterator = TransformComList::iterator;

    Transform(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Transform() override;

    // ---- Life cycle ----
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;
    int CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int supported) override;

    // ---- Hierarchy ----
    bool SetParent(Transform* newParent, SetParentOption options = kWorldPositionStays);
    void RemoveFromParent(bool notify);
    void SetSiblingIndexInternal(int index, bool notify);
    int GetOrder() const;
    void ClearChild(Transform* child);
    iterator Find(const Transform* child);
    Transform* GetParent() const { return m_Father; }
    Transform& GetRoot();
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[static_cast<size_t>(index)]; }
    TransformComList& GetChildrenInternal() { return m_Children; }
    const TransformComList& GetChildrenInternal() const { return m_Children; }
    ImmediatePtr<Transform>& GetParentPtrInternal() { return m_Father; }
    OrvaneScene* GetScene() const;

    // ---- Local values ----
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetLocalPositionOnCompareWithoutNotification(const Vector3f& position);
    void SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale);
    void CopyTRSNoNotification(const Transform& other);
    // The local fields themselves, for animation that writes many values and then notifies once
    // (RecalculateTransformType, SendTransformChanged).
    Vector3f& GetLocalPositionField() { return m_LocalPosition; }
    Quaternionf& GetLocalRotationField() { return m_LocalRotation; }
    Vector3f& GetLocalScaleField() { return m_LocalScale; }
    void RecalculateTransformType();
    TransformType GetLocalTransformType() const { return static_cast<TransformType>(m_LocalTransformType); }

    // ---- Notification ----
    void SendTransformChanged(int mask);
    void SendBeforeParentingChanged();
    void SendTransformChangedToModifiedTransforms();
    void SetCacheDirty();
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    bool GetHasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }
    int GetPendingChangeMask() const { return m_PendingChangeMask; }
    void OrPendingChangeMask(int mask) { m_PendingChangeMask = static_cast<uint8_t>(m_PendingChangeMask | mask); }
    bool HandlesTransformChanged() const { return m_HandlesTransformChanged; }
    bool IsCachedLocalToWorldValid() const { return m_CachedLocalToWorldValid; }

    // ---- World queries (walk the chain) ----
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    TransformType GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    // ---- Conversions ----
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformPointWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localOffset) const;

    // ---- World and safe setters ----
    void SetPosition(const Vector3f& position);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localOffset);
    void SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale);

    // ---- Euler angles (degrees) and rotation about an axis (radians) ----
    void SetLocalEulerAngles(const Vector3f& degrees, math::RotationOrder order = math::kOrderDefault);
    Vector3f GetLocalEulerAngles(math::RotationOrder order = math::kOrderDefault) const;
    void RotateAroundLocal(const Vector3f& localAxis, float angle);
    void RotateAroundLocalSafe(const Vector3f& localAxis, float angle);
    void RotateAroundSafe(const Vector3f& worldAxis, float angle);

    // ---- Matrices ----
    Matrix4x4f GetLocalToWorldMatrix();
    TransformType CalculateTransformMatrix(Matrix4x4f& out);
    TransformType CalculateTransformMatrixIterative(Matrix4x4f& out);
    TransformType CalculateTransformMatrixScaleDelta(Matrix4x4f& out);
    TransformType CalculateLocalTransformMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    static TransformType UpdateTransformType(TransformType type, const Transform* transform);

    // ---- Scene roots ----
    ListNode<Transform>& GetSceneRootNode() { return m_SceneRootNode; }
    void SetRootScene(OrvaneScene* scene) { m_RootScene = scene; }
    OrvaneScene* GetRootScene() const { return m_RootScene; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    template<class TransferFunction>
    void CompleteTransformTransfer(TransferFunction& transfer);

protected:
    // Field order is chosen for the animation frame, which writes the local values of every
    // bound transform and then walks the hierarchies to notify them: the local values, the
    // change flags, the child list and the parent come first so that the write and the walk
    // touch the object's first two cache lines only; the cached matrix, filled by queries,
    // comes after them. The hot fields are pinned by a test.
    //
    // The child list starts out on m_InlineChild, storage for one child inside the object, so
    // the links of a chain (a skeleton's bones) cost no heap block of their own and the walk
    // finds the child pointer on a line it has already loaded. A second child moves the list to
    // the heap, where it stays. The list must therefore never be swapped or moved out of its
    // transform.
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    bool m_HandlesTransformChanged;

private:
    friend struct TransformLayoutForTests;
    bool IsRectTransformExactly() const { return GetClassID() == kClassRectTransform; }
    void RepairLinks();
    void RemoveBrokenChildLinks();
    void CheckLoadedParentChain();

    bool m_CachedLocalToWorldValid;
    bool m_HasChanged;
    uint8_t m_PendingChangeMask;
    uint8_t m_LocalTransformType;
    uint8_t m_CachedLocalToWorldType;
    // Links read from a file are checked once, after the read (see CheckLoadedParentChain): the
    // child list at this transform's awakening, the parent chain then or on an earlier check
    // of a descendant's chain.
    bool m_LoadedChildrenUnchecked;
    uint8_t m_LoadedChainState;
    ImmediatePtr<Transform> m_InlineChild;
    TransformComList m_Children;
    ImmediatePtr<Transform> m_Father;
    Matrix4x4f m_CachedLocalToWorld;
    ListNode<Transform> m_SceneRootNode;
    OrvaneScene* m_RootScene;
};

int GetTransformDepth(const Transform& transform);
bool IsChildOrSameTransform(const Transform& transform, const Transform& ancestor);
// The normalisation rule of the safe operations: identity below Vector3f::epsilon.
Quaternionf NormalizeSafeForTransform(const Quaternionf& q);

void RegisterClass_Transform();
