/*
 * Stores a node's local position, rotation and scale with its parent and ordered children, and
 * derives world values by walking up the parents. Setters change the local values and call
 * SendTransformChanged, which drops the cached matrix, messages the game object and recurses into
 * the children; the variants without notification leave that to the caller. World matrices are
 * cached on demand and stay valid only until an ancestor changes, so invalidation must reach the
 * whole subtree. Links are held on both sides, and AwakeFromLoad repairs loaded ones. The
 * parenting code looks objects up again by instance ID after messages, since scripts may destroy
 * them.
 */
#include "Runtime/Graphics/Transform.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <functional>

ORVANE_IMPLEMENT_OBJECT(Transform, false)

void RegisterClass_Transform()
{
    RegisterInitializeClassCallback(Transform::kClassID, &Transform::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
// No tolerance is used, so the setters store even the smallest change. NaN differs from itself, so
// setting a NaN vector counts as a change each time.
bool ExactlyEqual(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Compares components, not rotations: q and -q count as different here, and the setter then stores
// the new value and notifies.
bool ExactlyEqual(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

Vector3f ScaleComponents(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Lets the inverse conversions pass through a flattened axis without producing infinity: a scale
// of 4 gives 0.25, a scale of 0 gives 0, and the coordinate on that axis comes back as 0.
float InverseOrZero(float s)
{
    return std::fabs(s) > Vector3f::epsilon ? 1.0f / s : 0.0f;
}

void LogError(const char* message, const Object* context)
{
    DebugStringToFile(message, 0, "", __LINE__, kLogModeError, context != nullptr ? context->GetInstanceID() : 0);
}

// A transform without a game object has nobody to tell, so the message is dropped.
void SendToGameObject(Transform& transform, const MessageIdentifier& message, MessageData& data)
{
    if (Orvane::GameObject* go = transform.GetGameObjectPtr())
        go->SendMessageAny(message, data);
}

// The world TransformType of a chain: odd-negative is the parity over the chain, and
// uniform is dropped whenever non-uniform is set.
TransformType CombineTransformTypes(int accumulated, int local)
{
    // XOR keeps the parity: a mirrored child under a mirrored parent gives 1 ^ 1 = 0, which is not
    // mirrored in the world. A plain OR would report it as mirrored.
    const int odd = (accumulated ^ local) & kOddNegativeScaleTransform;
    int result = ((accumulated | local) & ~kOddNegativeScaleTransform) | odd;
    if (result & kNonUniformScaleTransform)
        result &= ~kUniformScaleTransform;
    return static_cast<TransformType>(result);
}
} // namespace

namespace
{
// Progress of CheckLoadedParentChain. Transforms made in code start as checked; reading links sets
// unchecked; on-path exists only while a walk is under way, and meeting it again is how a loop is
// noticed.
constexpr uint8_t kLoadedChainChecked = 0;
constexpr uint8_t kLoadedChainUnchecked = 1;
constexpr uint8_t kLoadedChainOnPath = 2;
} // namespace

// A quaternion too short to divide by becomes the identity, so a zeroed rotation turns into no
// rotation. Otherwise the length is scaled to one: (0, 0, 0, 2) gives (0, 0, 0, 1).
Quaternionf NormalizeSafeForTransform(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < Vector3f::epsilon)
        return Quaternionf::identity;
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// ============================================================================
// Life cycle
// ============================================================================

Transform::Transform(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), m_HandlesTransformChanged(false), m_CachedLocalToWorldValid(false),
      m_HasChanged(true), m_PendingChangeMask(kPositionChanged | kRotationChanged | kScaleChanged),
      m_LocalTransformType(0), m_CachedLocalToWorldType(0), m_LoadedChildrenUnchecked(false),
      m_LoadedChainState(kLoadedChainChecked), m_InlineChild(nullptr), m_Children(label), m_SceneRootNode(this),
      m_RootScene(nullptr)
{
    // The list starts out on the single inline slot, so a lone child can be held inside the object
    // itself. The slot has no child in it yet, hence the clear that follows.
    m_Children.assign_external(&m_InlineChild, 1);
    m_Children.clear();
}

Transform::~Transform()
{
    // The node is a member of this object, so a scene's root list would point into freed memory if
    // it stayed linked.
    m_SceneRootNode.RemoveFromList();
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    RecalculateTransformType();
    // Done by hand because SendTransformChanged, which also drops the cache, is called below only
    // when there is a game object.
    m_CachedLocalToWorldValid = false;
    m_HasChanged = true;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer sets this mark when links are read. It is cleared first, so the repair runs once
    // per read and not on every later awake.
    if (m_LoadedChildrenUnchecked)
    {
        m_LoadedChildrenUnchecked = false;
        RepairLinks();
    }
    // Must come before SetCacheDirty and SendTransformChanged below: both recurse through the
    // children with no stop of their own, so a loop left in the links would send them round
    // without end.
    if (m_LoadedChainState != kLoadedChainChecked)
        CheckLoadedParentChain();
    if (mode == kDefaultAwakeFromLoad)
    {
        SetCacheDirty();
        RecalculateTransformType();
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kDerivedChange);
    }
    // Only a root can join a scene's root list. The parent is tested first: animation awakens
    // every changed transform each frame, and the root node lies past the lines the frame reads.
    if (m_Father != nullptr || m_SceneRootNode.IsInList())
        return;
    // A scene being integrated takes the new root ahead of the active scene. Persistent objects
    // join neither, and with no scene at all the root stays unlisted.
    RuntimeSceneManager& sceneManager = GetSceneManager();
    OrvaneScene* scene = sceneManager.GetIntegratingScene();
    if (scene == nullptr)
        scene = sceneManager.GetActiveScene();
    if (scene != nullptr && !IsPersistent())
        OrvaneScene::AddRootToScene(*scene, *this);
}

void Transform::MainThreadCleanup()
{
    // Only roots are held in a scene's root list, so a transform with a parent has nothing to
    // leave.
    if (m_Father == nullptr)
        OrvaneScene::RemoveRootFromScene(*this, true);
    Super::MainThreadCleanup();
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    // Each NaN or infinite component becomes 0 before the rotation is normalised: a single NaN
    // would spread through the length to all four components. A rotation of (NaN, 0, 0, 1) ends as
    // (0, 0, 0, 1), and one with nothing finite but zeros ends as the identity.
    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                       &m_LocalScale.y,    &m_LocalScale.z};
    for (float* value : values)
    {
        if (!std::isfinite(*value))
            *value = 0.0f;
    }
    m_LocalRotation = NormalizeSafeForTransform(m_LocalRotation);

    RepairLinks();
}

// A transform whose parent does not list it would be left out of every downward walk
// (destroying the parent would leave it a freed parent); a child list that disagrees with the
// parents is cut back to the children that name this transform.
void Transform::RepairLinks()
{
    // A child put back this way goes to the end of its parent's list, so its former sibling order
    // is not restored.
    if (m_Father != nullptr && m_Father->Find(this) == m_Father->m_Children.end())
        m_Father->m_Children.push_back(this);
    RemoveBrokenChildLinks();
}

// Keeps, in order, the first link to each child whose parent is this transform. A child list
// that disagrees with the parents would make every downward walk visit a transform twice or
// loop. Duplicates are found in a sorted copy and the list is rebuilt in one pass, so a loaded
// list of any length costs n log n work.
void Transform::RemoveBrokenChildLinks()
{
    if (m_Children.empty())
        return;
    // One list entry and whether it has been kept. std::less gives a total order even for pointers
    // into unrelated objects, which the built-in comparison does not promise.
    struct Link
    {
        const Transform* child;
        bool kept;
        bool operator<(const Link& other) const { return std::less<const Transform*>()(child, other.child); }
    };
    dynamic_array<Link> sorted(kMemTempAlloc);
    sorted.reserve(m_Children.size());
    for (const ImmediatePtr<Transform>& child : m_Children)
        sorted.push_back(Link{child, false});
    std::sort(sorted.begin(), sorted.end());
    size_t next = 0;
    // next cannot pass i, so writing kept children back into the same array does not overwrite an
    // entry still to be read. For [A, B, A] the first two are written to slots 0 and 1, the second
    // A is skipped, and the list is cut to 2.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        // Tested before the parent comparison below, which reads through the pointer.
        if (child == nullptr)
        {
            LogError("CheckConsistency: Transform child can't be loaded", this);
            continue;
        }
        if (child->m_Father != this)
        {
            LogError("CheckConsistency: Transform child has another parent", child);
            continue;
        }
        // Equal children lie side by side after the sort, so the mark on the first of the run
        // stands for all of them. The order looks at the pointer alone, so setting the mark does
        // not disturb the search. The error is logged once per duplicated child, when its first
        // link is kept.
        auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), Link{child, false});
        if (first->kept)
            continue;
        first->kept = true;
        if (last - first > 1)
            LogError("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links "
                     "from parent",
                     child);
        m_Children[next++] = child;
    }
    m_Children.resize_uninitialized(next);
}

// Links read from a file may loop: a transform that is its own ancestor sends every upward walk
// (the root, the world matrix, messages upwards) round for ever. The parent chain is followed
// through the transforms read and not yet checked; where it comes back to one already on the
// path, the link that closes the loop is cut and that transform becomes a root. A checked
// transform's chain stays free of loops (a new parent is refused when it would make one, and a
// stored transform is read once: only textures are read again from disk), so the walk stops
// there, and every transform is on one checked path only: a file of any depth costs linear work.
void Transform::CheckLoadedParentChain()
{
    dynamic_array<Transform*> path(kMemTempAlloc);
    // Follows m_Father and not the child lists. Starting at A with parents A to B, B to C and C to
    // A, the path becomes A, B, C and the next step finds A already on it.
    for (Transform* t = this; t != nullptr && t->m_LoadedChainState != kLoadedChainChecked; t = t->m_Father)
    {
        if (t->m_LoadedChainState == kLoadedChainOnPath)
        {
            // The last transform on the path is the one whose parent is t; in the example above it
            // is C, which loses its parent A and becomes a root. The path cannot be empty here,
            // since a transform is pushed right after it is marked.
            Transform& closing = *path.back();
            LogError("Transform parent links loop; the transform is made a root", &closing);
            // The child entry goes as well as the parent pointer, so both sides of the cut link
            // agree. The entry may be absent if the file listed the link on one side only.
            iterator it = t->Find(&closing);
            if (it != t->m_Children.end())
                t->m_Children.erase(it);
            closing.m_Father = nullptr;
            break;
        }
        t->m_LoadedChainState = kLoadedChainOnPath;
        path.push_back(t);
    }
    // Marked after the walk has ended, cut or not, so the on-path state does not outlive this
    // call.
    for (Transform* t : path)
        t->m_LoadedChainState = kLoadedChainChecked;
}

// Bit 8 says that something on the game object wants kTransformChanged. SupportedMessagesDidChange
// tests the same bit, so the two must change together.
int Transform::CalculateSupportedMessages()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->WillHandleMessage(kTransformChanged) ? 8 : 0;
}

// Keeps the answer in a flag, so SendTransformChanged can pass over transforms without a listener
// and need not ask the game object for each change.
void Transform::SupportedMessagesDidChange(int supported)
{
    m_HandlesTransformChanged = (supported & 8) != 0;
}

// ============================================================================
// Hierarchy
// ============================================================================

bool Transform::SetParent(Transform* newParent, SetParentOption options)
{
    if (newParent == m_Father)
        return true;
    // The refusals stand ahead of every change, so a false returned before the messages below
    // leaves both child lists and the parent pointer as they were.
    if (GetGameObject().IsDestroying() || (newParent != nullptr && newParent->GetGameObject().IsDestroying()))
        return false;
    if ((m_Father != nullptr && m_Father->GetGameObject().IsActivating()) ||
        (newParent != nullptr && newParent->GetGameObject().IsActivating()))
    {
        LogError("Cannot change GameObject hierarchy while activating or deactivating the parent.", this);
        return false;
    }
    // Becoming a child of itself or of its own descendant would make this transform its own
    // ancestor, and the upward walks stop only at a null parent.
    if (newParent != nullptr && IsChildOrSameTransform(*newParent, *this))
        return false;

    const bool notify = (options & kSuppressNotifications) == 0;
    const bool worldPositionStays = (options & kWorldPositionStays) != 0;
    if (notify)
    {
        // A script hearing the message may change the hierarchy or destroy either object: both
        // are looked up again and the checks above are made on what is there now.
        const int selfID = GetInstanceID();
        const int targetID = newParent != nullptr ? newParent->GetInstanceID() : 0;
        SendBeforeParentingChanged();
        if (Object::IDToPointer(selfID) != this || (newParent != nullptr && Object::IDToPointer(targetID) != newParent))
            return false;
        // A script hearing the message may already have made this very change.
        if (newParent == m_Father)
            return true;
        if (GetGameObject().IsDestroying() || (newParent != nullptr && newParent->GetGameObject().IsDestroying()))
            return false;
        if (newParent != nullptr && IsChildOrSameTransform(*newParent, *this))
            return false;
    }

    // World values are derived through the current parents, so they have to be read before
    // m_Father changes.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    if (worldPositionStays)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
    }
    Vector3f rectWorldPosition;
    Rectf rectWorldSpace;
    const bool isRect = IsRectTransformExactly();
    if (isRect)
        static_cast<UI::RectTransform*>(this)->GetWorldSpace(rectWorldPosition, rectWorldSpace);

    // The IDs are taken while both pointers are known to be alive; once messages have gone out,
    // the pointers may no longer be followed, but the IDs can be looked up.
    Transform* oldParent = m_Father;
    const int oldParentID = oldParent != nullptr ? oldParent->GetInstanceID() : 0;
    const int newParentID = newParent != nullptr ? newParent->GetInstanceID() : 0;
    if (oldParent != nullptr)
    {
        iterator it = oldParent->Find(this);
        if (it != oldParent->m_Children.end())
            oldParent->m_Children.erase(it);
    }
    if (newParent != nullptr)
        newParent->m_Children.push_back(this);
    m_Father = newParent;
    // The scene's roots and the cached matrices follow the change before any message: a script
    // hearing one may destroy this object.
    if (oldParent == nullptr)
    {
        // A former root has a new parent here, since moving from no parent to no parent returned
        // early. It therefore leaves the root list for good.
        OrvaneScene::RemoveRootFromScene(*this, true);
    }
    else if (newParent == nullptr && !IsPersistent())
    {
        if (OrvaneScene* scene = GetSceneManager().GetActiveScene())
            OrvaneScene::AddRootToScene(*scene, *this);
    }
    SetCacheDirty();

    if (notify)
    {
        // The local values stay, so the world placement may change in every respect and all three
        // change bits are sent. In the other branch the world placement is restored and the
        // parenting bit goes alone.
        if (!worldPositionStays)
        {
            SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
        }
        else
        {
            // Position and rotation come first because the scale step solves against the local
            // rotation already in place. A child at world (12, 0, 0) moved under an unrotated,
            // unscaled parent at (10, 0, 0) gets local position (2, 0, 0).
            SetPositionAndRotationSafeWithoutNotification(worldPosition, worldRotation);
            SetWorldRotationAndScaleWithoutNotification(worldRotationAndScale);
            if (isRect)
                static_cast<UI::RectTransform*>(this)->SetWorldSpace(rectWorldPosition, rectWorldSpace);
            SendTransformChanged(kParentingChanged);
        }
        // Scripts have heard of the change by now, and may have destroyed either parent.
        MessageData data;
        // An ID of 0 stands for no parent and is passed over. The old parent hears of the change
        // before the new one.
        for (const int parentID : {oldParentID, newParentID})
        {
            if (auto* parent = parentID != 0 ? dynamic_object_cast<Transform>(Object::IDToPointer(parentID)) : nullptr)
                SendToGameObject(*parent, kTransformChildrenChanged, data);
        }
    }
    return true;
}

void Transform::RemoveFromParent(bool notify)
{
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    // Messages need a game object: SendTransformChanged fetches it whenever the parenting bit is
    // set.
    const bool withMessages = notify && GetGameObjectPtr() != nullptr;
    const int parentID = parent->GetInstanceID();
    if (withMessages)
    {
        // A script hearing the message may destroy this object or its parent (with it).
        const int selfID = GetInstanceID();
        SendBeforeParentingChanged();
        if (Object::IDToPointer(selfID) != this || Object::IDToPointer(parentID) != parent)
            return;
    }
    // The list is bound after the message and the checks, when the parent is known to be alive
    // still.
    TransformComList& siblings = parent->m_Children;
    // Taking off the last child needs no search and shifts nothing, so emptying a large list from
    // its end costs linear work. Other positions need the search.
    if (!siblings.empty() && siblings[siblings.size() - 1] == this)
    {
        siblings.pop_back();
    }
    else
    {
        iterator it = parent->Find(this);
        if (it != siblings.end())
            siblings.erase(it);
    }
    if (withMessages)
    {
        SendTransformChanged(kParentingChanged);
        // Scripts have heard of the change by now, and may have destroyed the parent.
        if (auto* liveParent = dynamic_object_cast<Transform>(Object::IDToPointer(parentID)))
        {
            MessageData data;
            SendToGameObject(*liveParent, kTransformChildrenChanged, data);
        }
    }
}

void Transform::SetSiblingIndexInternal(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    TransformComList& siblings = m_Father->m_Children;
    const size_t count = siblings.size();
    // The transform is already in place, so the list is left alone and no message is sent.
    if (index >= 0 && static_cast<size_t>(index) < count && siblings[static_cast<size_t>(index)] == this)
        return;
    // A negative index becomes a huge unsigned value and is clamped, so -1 means last place: among
    // 3 siblings the target is 2.
    size_t target = static_cast<unsigned int>(index);
    if (count == 0)
        target = 0;
    else if (target > count - 1)
        target = count - 1;
    iterator it = m_Father->Find(this);
    if (it != siblings.end())
        siblings.erase(it);
    // The list may be one shorter after the erase. For [A, B, C] with A sent to 2, the erase
    // leaves [B, C], and inserting at 2 gives [B, C, A].
    if (target > siblings.size())
        target = siblings.size();
    siblings.insert(siblings.begin() + static_cast<ptrdiff_t>(target), ImmediatePtr<Transform>(this));
    if (notify)
        SendTransformChanged(kSiblingOrderChanged);
}

// Counts by position in the parent's list. A root gives 0, and a transform its parent does not
// list gives the number of siblings, one past the last valid index.
int Transform::GetOrder() const
{
    if (m_Father == nullptr)
        return 0;
    const TransformComList& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i] == this)
            return static_cast<int>(i);
    }
    return static_cast<int>(siblings.size());
}

// Cuts the parent's side of the link; the child's own m_Father is not touched. A child that is not
// in the list is ignored.
void Transform::ClearChild(Transform* child)
{
    iterator it = Find(child);
    if (it != m_Children.end())
        m_Children.erase(it);
}

// A linear search by pointer that returns the end when nothing matches, so the result has to be
// compared with the end before it is erased.
Transform::iterator Transform::Find(const Transform* child)
{
    for (iterator it = m_Children.begin(); it != m_Children.end(); ++it)
    {
        if (it->GetPtr() == child)
            return it;
    }
    return m_Children.end();
}

Transform& Transform::GetRoot()
{
    Transform* transform = this;
    while (transform->m_Father != nullptr)
        transform = transform->m_Father;
    return *transform;
}

OrvaneScene* Transform::GetScene() const
{
    // A listed root answers at once without touching its parent. Any other transform takes the
    // scene of its root, which is null when that root belongs to none.
    if (m_SceneRootNode.IsInList())
        return m_RootScene;
    const Transform* transform = this;
    while (transform->m_Father != nullptr)
        transform = transform->m_Father;
    return transform->m_RootScene;
}

// Counts the parents above: a root has depth 0, its grandchild 2.
int GetTransformDepth(const Transform& transform)
{
    int depth = 0;
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

// Walks up from the transform, so the cost is its depth and not the size of the subtree under the
// ancestor. The walk starts at the transform itself, which is why the same object passed twice
// gives true.
bool IsChildOrSameTransform(const Transform& transform, const Transform& ancestor)
{
    for (const Transform* walk = &transform; walk != nullptr; walk = walk->GetParent())
    {
        if (walk == &ancestor)
            return true;
    }
    return false;
}

// ============================================================================
// Local values
// ============================================================================

void Transform::SetLocalPosition(const Vector3f& position)
{
    // An unchanged value costs nothing further; without this test each call would drop the caches
    // and send messages through the whole subtree.
    if (ExactlyEqual(position, m_LocalPosition))
        return;
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (ExactlyEqual(rotation, m_LocalRotation))
        return;
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (ExactlyEqual(scale, m_LocalScale))
        return;
    m_LocalScale = scale;
    // Must precede the message: a listener may ask for the matrix, and the type decides whether
    // the scale enters it.
    RecalculateTransformType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // Normalised before the comparison, so a rotation given at another length is not taken for a
    // change against a stored unit one.
    const Quaternionf q = NormalizeSafeForTransform(rotation);
    const bool scaleChanged = !ExactlyEqual(scale, m_LocalScale);
    if (!scaleChanged && ExactlyEqual(q, m_LocalRotation) && ExactlyEqual(position, m_LocalPosition))
        return;
    m_LocalRotation = q;
    m_LocalPosition = position;
    if (scaleChanged)
        m_LocalScale = scale;
    RecalculateTransformType();
    // One message covers all three values. Scale is reported only when it changed, while position
    // and rotation are reported together even if just one of them did.
    SendTransformChanged(scaleChanged ? (kPositionChanged | kRotationChanged | kScaleChanged)
                                      : (kPositionChanged | kRotationChanged));
}

// Stores the value and notes the bit in m_PendingChangeMask. Cached matrices here and below stay
// old until SendTransformChangedToModifiedTransforms or another SendTransformChanged spends the
// mask.
void Transform::SetLocalPositionOnCompareWithoutNotification(const Vector3f& position)
{
    // The squared distance is compared with epsilon itself, so the tolerance as a length is the
    // square root of epsilon. Smaller moves are dropped, and the next one is measured from the
    // value still stored.
    if (SqrMagnitude(position - m_LocalPosition) > Vector3f::epsilon)
    {
        m_LocalPosition = position;
        m_PendingChangeMask |= kPositionChanged;
    }
}

void Transform::SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation)
{
    // q and -q are the same rotation: both the difference and the sum must be large.
    if (SqrMagnitude(rotation - m_LocalRotation) > Vector3f::epsilon &&
        SqrMagnitude(rotation + m_LocalRotation) > Vector3f::epsilon)
    {
        m_LocalRotation = rotation;
        m_PendingChangeMask |= kRotationChanged;
    }
}

void Transform::SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) > Vector3f::epsilon)
    {
        m_LocalScale = scale;
        // The type follows the scale at once, even though the message waits.
        RecalculateTransformType();
        m_PendingChangeMask |= kScaleChanged;
    }
}

// The type is copied along with the scale it was derived from. Neither the pending mask nor the
// cached matrix is touched, so a later notification is needed before the matrix follows.
void Transform::CopyTRSNoNotification(const Transform& other)
{
    m_LocalRotation = other.m_LocalRotation;
    m_LocalPosition = other.m_LocalPosition;
    m_LocalScale = other.m_LocalScale;
    m_LocalTransformType = other.m_LocalTransformType;
}

// Sorts the scale into classes so that matrix code can skip scaling: (1, 1, 1) is no scale, (2, 2,
// 2) uniform, (1, 2, 3) non-uniform. An odd number of negative axes mirrors the space: (1, 2, -1)
// is marked odd-negative, while (-1, -1, 1) is non-uniform without the mark. Anything within
// 0.0001 of one on equal axes counts as unscaled.
void Transform::RecalculateTransformType()
{
    const float kEpsilon = 0.0001f;
    const Vector3f& s = m_LocalScale;
    // NaN differences fail the <= test and count as exceeding the tolerance.
    if (!(std::fabs(s.x - s.y) <= kEpsilon) || !(std::fabs(s.y - s.z) <= kEpsilon))
    {
        m_LocalTransformType = kNonUniformScaleTransform;
        if (s.x * s.y * s.z < 0.0f)
            m_LocalTransformType |= kOddNegativeScaleTransform;
    }
    else if (std::fabs(s.x - 1.0f) > kEpsilon)
    {
        // Three equal negative axes have a negative product, so (-2, -2, -2) mirrors; it is
        // carried as non-uniform with the odd-negative bit.
        m_LocalTransformType =
            s.x >= 0.0f ? kUniformScaleTransform : (kNonUniformScaleTransform | kOddNegativeScaleTransform);
    }
    else
    {
        m_LocalTransformType = kNoScaleTransform;
    }
}

// ============================================================================
// Notification
// ============================================================================

void Transform::SendTransformChanged(int mask)
{
    // Pending bits are taken and cleared, and the cache dropped, before any message goes out: a
    // handler that reads the matrix gets a fresh one, and bits it adds belong to the next change.
    const int pending = m_PendingChangeMask;
    m_PendingChangeMask = 0;
    m_CachedLocalToWorldValid = false;
    m_HasChanged = true;

    const int combined = pending | mask;
    // With changes of its own waiting, the transform reports itself as changed and not merely
    // carried along by an ancestor. A parent's message arriving on a pending rotation gives the
    // rotation bit plus the parent's bits, without kAncestorChanged.
    int own = combined;
    if (pending != 0)
        own &= ~kAncestorChanged;

    const int selfID = GetInstanceID();
    bool scriptsHeard = false;
    // A parenting change goes on even without a listener for kTransformChanged, because the game
    // object must be told of its new place as well.
    if (m_HandlesTransformChanged || (own & kParentingChanged) != 0)
    {
        Orvane::GameObject& go = GetGameObject();
        if (m_HandlesTransformChanged)
        {
            MessageData data;
            data.SetInt(own);
            go.SendMessageAny(kTransformChanged, data);
        }
        if ((own & (kParentingChanged | kSiblingOrderChanged)) != 0)
        {
            go.TransformParentHasChanged();
            MessageData data;
            go.SendMessageAny(kTransformParentChanged, data);
            scriptsHeard = true;
        }
    }

    // A change above can move every descendant in world space, so they get the position bit along
    // with the ancestor bit. The parenting bit is passed down too, so descendants also report that
    // the chain above them changed.
    const int childMask = combined | kAncestorChanged | kPositionChanged;
    if (!scriptsHeard)
    {
        const size_t count = m_Children.size();
        for (size_t i = 0; i < count; ++i)
            m_Children[i]->SendTransformChanged(childMask);
        return;
    }
    // A script hearing of the parent change may have destroyed this object or its children.
    for (size_t i = 0;; ++i)
    {
        // Looking up and reading the size at each step means that a destroyed object ends the loop
        // and a shortened child list is not read past its end.
        auto* self = dynamic_object_cast<Transform>(Object::IDToPointer(selfID));
        if (self == nullptr || i >= self->m_Children.size())
            return;
        self->m_Children[i]->SendTransformChanged(childMask);
    }
}

void Transform::SendBeforeParentingChanged()
{
    // A script hearing it may destroy this object or its children: each step looks it up again.
    const int selfID = GetInstanceID();
    MessageData data;
    SendToGameObject(*this, kBeforeTransformParentChanged, data);
    // The transform hears first, then its children in order, each with its whole subtree.
    for (size_t i = 0;; ++i)
    {
        auto* self = dynamic_object_cast<Transform>(Object::IDToPointer(selfID));
        if (self == nullptr || i >= self->m_Children.size())
            return;
        self->m_Children[i]->SendBeforeParentingChanged();
    }
}

void Transform::SendTransformChangedToModifiedTransforms()
{
    // Spends the bits left by the compare setters. A mask of 0 is enough, since the pending bits
    // are added to it. That call already reaches the whole subtree and clears the pending bits
    // there, so deeper walking is needed only where nothing is pending.
    if (m_PendingChangeMask != 0)
    {
        SendTransformChanged(0);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendTransformChangedToModifiedTransforms();
}

// Drops caches without sending messages. It does not stop at a transform whose cache is already
// invalid, because CalculateTransformMatrixIterative can leave a valid cache below an invalid one.
void Transform::SetCacheDirty()
{
    m_CachedLocalToWorldValid = false;
    m_HasChanged = true;
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SetCacheDirty();
}

// The game object of this transform gets the message first, then each child's subtree in order.
// The same data object is passed to all of them.
void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    SendToGameObject(*this, message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessageAny(message, data);
}

// ============================================================================
// World queries and conversions
// ============================================================================

Vector3f Transform::GetPosition() const
{
    // Each ancestor scales, then rotates, then shifts the point. A local (1, 0, 0) under an
    // unrotated parent at (5, 0, 0) with scale 2 gives (7, 0, 0). The cached matrix is not used,
    // so values set without notification already count.
    Vector3f p = m_LocalPosition;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        p = a->m_LocalPosition + RotateVectorByQuat(a->m_LocalRotation, ScaleComponents(a->m_LocalScale, p));
    return p;
}

Quaternionf Transform::GetRotation() const
{
    // The ancestor goes on the left, so the nearest rotation is applied first. Scale plays no
    // part, not even a mirroring one.
    Quaternionf q = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        q = a->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionAndRotationWithTransformType(position, rotation);
}

TransformType Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    TransformType type = static_cast<TransformType>(m_LocalTransformType);
    // One walk yields all three results. The position needs only the ancestors' local values, so
    // it does not depend on the rotation built beside it.
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = a->m_LocalPosition + RotateVectorByQuat(a->m_LocalRotation, ScaleComponents(a->m_LocalScale, p));
        q = a->m_LocalRotation * q;
        type = CombineTransformTypes(type, a->m_LocalTransformType);
    }
    position = p;
    rotation = q;
    return type;
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    // Multiplies from the root downwards. The result is a matrix because a non-uniform scale above
    // a rotation gives shear, which three scale factors cannot hold.
    Matrix3x3f local;
    QuaternionToMatrix(m_LocalRotation, local);
    local.Scale(m_LocalScale);
    if (m_Father == nullptr)
        return local;
    return m_Father->GetWorldRotationAndScale() * local;
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    // Takes the world rotation off the combined matrix. The conjugate is the inverse only for unit
    // quaternions, so the rotations in the chain must be normalised.
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    return inverseRotation * GetWorldRotationAndScale();
}

Vector3f Transform::GetWorldScaleLossy() const
{
    // Keeps the diagonal and loses the shear in the other cells, so the result is exact only for
    // chains without shear.
    const Matrix3x3f m = GetWorldScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    // The walk starts at this transform, not at its parent as in GetPosition, so the point is read
    // in this transform's own space. The zero point gives the same result as GetPosition.
    Vector3f v = point;
    for (const Transform* a = this; a != nullptr; a = a->m_Father)
        v = a->m_LocalPosition + RotateVectorByQuat(a->m_LocalRotation, ScaleComponents(a->m_LocalScale, v));
    return v;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    // As TransformPoint but without the positions, which do not apply to a difference between two
    // points. Scale still changes the length.
    Vector3f v = vector;
    for (const Transform* a = this; a != nullptr; a = a->m_Father)
        v = RotateVectorByQuat(a->m_LocalRotation, ScaleComponents(a->m_LocalScale, v));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    // Uses rotation alone, so the length stays the same whatever the scale of the chain.
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The recursion undoes the root first and this transform last. Within a level the steps run
    // backwards: shift, rotate, scale. World (7, 0, 0) under an unrotated transform at (5, 0, 0)
    // with scale 2 becomes (1, 0, 0).
    Vector3f v = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    v = RotateVectorByQuat(Conjugate(m_LocalRotation), v - m_LocalPosition);
    // Skipped for a scale classed as none, so one within the tolerance of RecalculateTransformType
    // is treated as exactly one.
    if (m_LocalTransformType != kNoScaleTransform)
        v = Vector3f(v.x * InverseOrZero(m_LocalScale.x), v.y * InverseOrZero(m_LocalScale.y),
                     v.z * InverseOrZero(m_LocalScale.z));
    return v;
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    // The same backward steps as InverseTransformPoint without the shift, matching
    // TransformVector.
    Vector3f v = m_Father != nullptr ? m_Father->InverseTransformVector(vector) : vector;
    v = RotateVectorByQuat(Conjugate(m_LocalRotation), v);
    if (m_LocalTransformType != kNoScaleTransform)
        v = Vector3f(v.x * InverseOrZero(m_LocalScale.x), v.y * InverseOrZero(m_LocalScale.y),
                     v.z * InverseOrZero(m_LocalScale.z));
    return v;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localOffset) const
{
    // Gives the position at which localOffset would land on worldPoint under the present rotation
    // and scale. For an unrotated, unscaled transform, world (3, 3, 3) and offset (0, 1, 0) give
    // (3, 2, 3).
    return worldPoint - TransformPoint(localOffset) + GetPosition();
}

// ============================================================================
// World and safe setters
// ============================================================================

void Transform::SetPosition(const Vector3f& position)
{
    // The value is first brought into the parent's space. Going through SetLocalPosition keeps the
    // test for an unchanged value, so setting the same place may send nothing.
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    // Leaves the cached matrix and the pending mask alone, so the caller has to send the change
    // itself, as SetPositionAndRotation does.
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    // World rotation is parent times local, so the local one is the parent's inverse times the
    // world one. The conjugate stands in for the inverse, which holds for unit rotations.
    SetLocalRotation(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    // Normalising after the product takes out the length error gathered along the chain as well as
    // any in the argument.
    SetLocalRotation(
        NormalizeSafeForTransform(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation));
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizeSafeForTransform(rotation));
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    // Both values are stored before the one message, so a listener does not see the new position
    // with the old rotation. Unlike the single setters, this sends even when nothing changed.
    SetPositionWithoutNotification(position);
    SetRotationWithoutNotification(rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSafeWithoutNotification(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionWithoutNotification(position);
    m_LocalRotation =
        NormalizeSafeForTransform(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& worldPoint, const Vector3f& localOffset)
{
    SetPosition(TransformPointWithLocalOffset(worldPoint, localOffset));
}

void Transform::SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale)
{
    // With the local scale at one, the chain matrix holds the parents and the local rotation
    // alone. Its inverse times the wanted matrix leaves the missing local scale on the diagonal:
    // under a parent of scale 2, a wanted world scale of 6 gives 3. The local rotation must
    // already be final, and shear is lost.
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert(); // a singular chain yields the zero matrix, so the scale becomes zero
    const Matrix3x3f local = inverse * worldRotationAndScale;
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    RecalculateTransformType();
}

// ============================================================================
// Euler angles and rotation about an axis
// ============================================================================

void Transform::SetLocalEulerAngles(const Vector3f& degrees, math::RotationOrder order)
{
    const float kDegToRad = 0.0174532942f;
    SetLocalRotationSafe(EulerToQuaternion(degrees * kDegToRad, order));
}

Vector3f Transform::GetLocalEulerAngles(math::RotationOrder order) const
{
    const float kTwoPi = 6.2831855f;
    const float kRadToDeg = 57.2957764f;
    // Angles are brought into one positive turn: a quarter turn backwards reads 270 and not -90.
    // Values just below zero, down to -0.0001 radians, are left alone, so rounding noise does not
    // jump to nearly 360.
    Vector3f e = QuaternionToEuler(NormalizeSafeForTransform(m_LocalRotation), order);
    for (int i = 0; i < 3; ++i)
    {
        float& a = e[i];
        if (a < -0.0001f)
            a += kTwoPi;
        else if (a > 6.2830853f)
            a -= kTwoPi;
        a *= kRadToDeg;
    }
    return e;
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    // The angle is in radians, and the axis must have unit length for r to be a pure rotation;
    // RotateAroundLocalSafe sees to that.
    const float s = std::sin(angle * 0.5f);
    const Quaternionf r(localAxis.x * s, localAxis.y * s, localAxis.z * s, std::cos(angle * 0.5f));
    // With r on the left the turn comes after the present rotation, so the axis is read in the
    // parent's space.
    const Quaternionf q = r * m_LocalRotation;
    // Dividing by the length stops rounding errors from building up over many small turns.
    m_LocalRotation = q / Magnitude(q);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocalSafe(const Vector3f& localAxis, float angle)
{
    // An axis too short to have a direction leaves the transform as it is and sends nothing.
    if (SqrMagnitude(localAxis) > Vector3f::epsilon)
        RotateAroundLocal(Normalize(localAxis), angle);
}

void Transform::RotateAroundSafe(const Vector3f& worldAxis, float angle)
{
    // Here r stands on the right of the present rotation, so the world axis has to be brought into
    // this transform's own space first.
    Vector3f a = InverseTransformDirection(worldAxis);
    // Written as a negated test so that a NaN axis, which fails every comparison, is turned away
    // too.
    if (!(SqrMagnitude(a) > Vector3f::epsilon))
        return;
    a = Normalize(a);
    const float s = std::sin(angle * 0.5f);
    const Quaternionf r(a.x * s, a.y * s, a.z * s, std::cos(angle * 0.5f));
    const Quaternionf q = m_LocalRotation * r;
    m_LocalRotation = q / Magnitude(q);
    SendTransformChanged(kRotationChanged);
}

// ============================================================================
// Matrices
// ============================================================================

TransformType Transform::CalculateLocalTransformMatrix(Matrix4x4f& out) const
{
    // Returns this transform's own type, not the world one; callers combine it with the types
    // above. An unscaled transform skips the scale.
    if (m_LocalTransformType == kNoScaleTransform)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return static_cast<TransformType>(m_LocalTransformType);
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    CalculateTransformMatrix(m);
    return m;
}

// An OR over the chain tells that some level mirrors but not how many, so the parity is counted
// again from transform up to the root. Two mirrored levels give 1 ^ 1 = 0. Chains with no mirrored
// level skip the walk.
TransformType Transform::UpdateTransformType(TransformType type, const Transform* transform)
{
    int result = type;
    if ((result & kOddNegativeScaleTransform) != 0 && transform != nullptr)
    {
        result &= ~kOddNegativeScaleTransform;
        for (const Transform* t = transform; t != nullptr; t = t->m_Father)
        {
            const int local = t->m_LocalTransformType;
            result = ((result | local) & ~kOddNegativeScaleTransform) | ((result ^ local) & kOddNegativeScaleTransform);
        }
    }
    if ((result & kNonUniformScaleTransform) != 0)
        result &= ~kUniformScaleTransform;
    return static_cast<TransformType>(result);
}

TransformType Transform::CalculateTransformMatrix(Matrix4x4f& out)
{
    if (m_CachedLocalToWorldValid)
    {
        out = m_CachedLocalToWorld;
        return static_cast<TransformType>(m_CachedLocalToWorldType);
    }

    enum
    {
        // Limits the stack space used. Gathering goes from this transform upwards and stops at the
        // nearest valid cache, so a chain with a cached parent gathers just one entry.
        kStackCapacity = 31
    };
    Transform* stack[kStackCapacity];
    int depth = 0;
    Transform* base = nullptr;
    int accumulated = 0;
    for (Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t->m_CachedLocalToWorldValid)
        {
            base = t;
            break;
        }
        if (depth == kStackCapacity)
        {
            // Deeper uncached chains fall back to the iterative form, which caches t.
            Matrix4x4f unused;
            // The 32nd uncached transform of a chain ends up here. It caches its own matrix, which
            // is what makes it usable as the base below.
            accumulated = t->CalculateTransformMatrixIterative(unused);
            base = t;
            break;
        }
        stack[depth++] = t;
    }

    Matrix4x4f local;
    // Entries come off the stack topmost first, so each parent matrix is ready before the child
    // that needs it. Each result is cached and becomes the base for the next level, which lets
    // siblings asked later start from it.
    while (depth > 0)
    {
        Transform* t = stack[--depth];
        const int localType = t->CalculateLocalTransformMatrix(local);
        if (base != nullptr)
        {
            MultiplyMatrices4x4(&base->m_CachedLocalToWorld, &local, &t->m_CachedLocalToWorld);
            accumulated = accumulated | localType | base->m_CachedLocalToWorldType;
        }
        else
        {
            // Without a base, t is the root, and its local matrix is its world matrix.
            t->m_CachedLocalToWorld = local;
            accumulated |= localType;
        }
        t->m_CachedLocalToWorldType =
            static_cast<uint8_t>(UpdateTransformType(static_cast<TransformType>(accumulated), t));
        t->m_CachedLocalToWorldValid = true;
        base = t;
    }
    // This transform was pushed first and so is finished last, which leaves its cache filled by
    // now.
    out = m_CachedLocalToWorld;
    return static_cast<TransformType>(m_CachedLocalToWorldType);
}

// Works upwards with the parent matrix on the left and needs no storage per level, so depth does
// not matter. Only this transform's cache is filled; the ancestors passed on the way stay
// uncached.
TransformType Transform::CalculateTransformMatrixIterative(Matrix4x4f& out)
{
    if (m_CachedLocalToWorldValid)
    {
        out = m_CachedLocalToWorld;
        return static_cast<TransformType>(m_CachedLocalToWorldType);
    }
    int accumulated = CalculateLocalTransformMatrix(out);
    Matrix4x4f parentMatrix;
    Matrix4x4f product;
    for (Transform* parent = m_Father; parent != nullptr; parent = parent->m_Father)
    {
        if (parent->m_CachedLocalToWorldValid)
        {
            // A valid ancestor cache already covers everything above it, so the walk ends there.
            MultiplyMatrices4x4(&parent->m_CachedLocalToWorld, &out, &product);
            out = product;
            accumulated |= parent->m_CachedLocalToWorldType;
            break;
        }
        accumulated |= parent->CalculateLocalTransformMatrix(parentMatrix);
        MultiplyMatrices4x4(&parentMatrix, &out, &product);
        out = product;
    }
    m_CachedLocalToWorld = out;
    m_CachedLocalToWorldType = static_cast<uint8_t>(UpdateTransformType(static_cast<TransformType>(accumulated), this));
    m_CachedLocalToWorldValid = true;
    return static_cast<TransformType>(accumulated);
}

TransformType Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& out)
{
    Matrix4x4f m;
    const TransformType type = CalculateTransformMatrix(m);
    // The odd-negative bit is set only together with the non-uniform one, so these two bits cover
    // every scaled chain.
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
    {
        out.SetIdentity();
        return type;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    // Taking position and rotation off the world matrix leaves the scale and shear. The position
    // is then set to zero outright, which clears what rounding leaves behind.
    Matrix4x4f inverse;
    inverse.SetTRInverse(position, rotation);
    MultiplyMatrices4x4(&inverse, &m, &out);
    out.SetPosition(Vector3f::zero);
    return type;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    // Each level is inverted on its own and the parent's inverse goes on the right, so it is
    // applied first. A flattened axis gives zeros through InverseOrZero, where inverting the whole
    // matrix would fail.
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalTransformType != kNoScaleTransform)
    {
        Matrix4x4f scale;
        scale.SetScale(
            Vector3f(InverseOrZero(m_LocalScale.x), InverseOrZero(m_LocalScale.y), InverseOrZero(m_LocalScale.z)));
        m = scale * m;
    }
    if (m_Father != nullptr)
        m = m * m_Father->GetWorldToLocalMatrix();
    return m;
}

// The axes are unscaled, but the position is the true world position and so still reflects the
// scales of the ancestors.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

// Inverse of GetLocalToWorldMatrixNoScale: distances keep their world size.
Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

// ============================================================================
// Serialisation
// ============================================================================

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    // The type is not stored with the object, so it is derived again from the scale just read.
    if constexpr (TransferFunction::IsReading())
        RecalculateTransformType();
    CompleteTransformTransfer(transfer);
}

template<class TransferFunction>
void Transform::CompleteTransformTransfer(TransferFunction& transfer)
{
    // A clone gets no links here, because copied ones would name the original's parent and
    // children. The marks below stay unset as well.
    if ((transfer.GetFlags() & kIsCloningObject) != 0)
        return;
    transfer.Transfer(m_Children, "m_Children", 0x10041);
    transfer.Transfer(m_Father, "m_Father", 0x10001);
    if constexpr (TransferFunction::IsReading())
    {
        // The links are only marked here and checked in AwakeFromLoad, since a transform they name
        // may be read later than this one.
        m_LoadedChildrenUnchecked = true;
        m_LoadedChainState = kLoadedChainUnchecked;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Transform)
