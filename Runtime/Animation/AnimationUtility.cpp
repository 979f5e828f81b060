/*
 * Poses a hierarchy from one clip at a given time, and finds which transform of a scene hierarchy
 * a skeleton belongs to. Sampling lets an Animator take over first; otherwise it binds each
 * non-empty curve against the root transform, evaluates it and writes the value straight through
 * the bound pointer, then wakes the target. Matching walks skeleton nodes and child transforms
 * together, extending a running CRC-32 of the path by one name per level, and the root search
 * scores every candidate this way or by bare child names. Both hierarchy walks use explicit
 * stacks.
 */
#include "Runtime/Animation/AnimationUtility.h"

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
bool IsFiniteSampledRotation(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

math::RotationOrder SampledRotationOrder(int order)
{
    // A stored order outside the enum's range falls back to the default instead of becoming an
    // invalid enum value.
    return order >= 0 && order <= math::kRotationOrderLast ? static_cast<math::RotationOrder>(order)
                                                           : math::kOrderDefault;
}

// Binds a transform curve of the clip against root; null when the binding fails.
Transform* BindSampledTransformCurve(const std::string& path, const char* attribute, BoundCurveDeprecated& bound,
                                     Transform& root)
{
    // On success the caller writes through bound.targetPtr, so the attribute passed here must
    // match the type the caller casts that pointer to: Quaternionf for m_LocalRotation, Vector3f
    // for position and scale.
    const CurveID id(path.c_str(), kClassTransform, attribute, nullptr, 0);
    if (!GetAnimationBinder().BindCurve(id, bound, root))
        return nullptr;
    return dynamic_object_cast<Transform>(bound.targetObject);
}

// Written fields reach the transform's caches and listeners.
void AwakeSampledTransform(Transform& transform)
{
    transform.AwakeFromLoad(kDefaultAwakeFromLoad);
}
} // namespace

// ---- Sampling ----

void SampleAnimation(Orvane::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    const float wrapped = WrapTime(time, clip.GetRange(), wrapMode);
    if (Animator* animator = gameObject.QueryComponent<Animator>())
    {
        // The animator receives the unwrapped time; the wrapped one serves only the curve-by-curve
        // fallback below.
        if (animator->Sample(clip, time) != 0)
            return;
    }
    Transform* root = gameObject.QueryComponentTransform();
    if (root == nullptr)
        return;

    // One binding record is reused for every curve, so each value has to be written before the
    // next curve is bound.
    BoundCurveDeprecated bound;
    for (AnimationClip::QuaternionCurve& curve : clip.GetRotationCurves())
    {
        if (curve.curve.GetKeyCount() == 0)
            continue;
        Transform* target = BindSampledTransformCurve(curve.path, "m_LocalRotation", bound, *root);
        if (target == nullptr)
            continue;
        Quaternionf q = curve.curve.EvaluateClamp(wrapped);
        // A curve that evaluates to a NaN or infinity is skipped, which leaves the transform's
        // present rotation in place.
        if (!IsFiniteSampledRotation(q))
            continue;
        // Interpolated keys need not have unit length, so the result is normalised: (0, 0, 0, 2)
        // becomes (0, 0, 0, 1). A length below epsilon gives the identity, as dividing by it would
        // blow up the components.
        const float length = Magnitude(q);
        q = length < Vector3f::epsilon ? Quaternionf(0, 0, 0, 1) : q / length;
        *static_cast<Quaternionf*>(bound.targetPtr) = q;
        AwakeSampledTransform(*target);
    }
    // Euler curves write the same rotation field as the quaternion curves and run after them, so a
    // path present in both lists ends up with its Euler rotation.
    for (AnimationClip::Vector3Curve& curve : clip.GetEulerCurves())
    {
        if (curve.curve.GetKeyCount() == 0)
            continue;
        Transform* target = BindSampledTransformCurve(curve.path, "m_LocalRotation", bound, *root);
        if (target == nullptr)
            continue;
        // Keys are in degrees while the conversion takes radians, hence the factor of pi/180: 90
        // degrees become about 1.5708.
        const Vector3f degrees = curve.curve.EvaluateClamp(wrapped);
        if (!IsFinite(degrees))
            continue;
        *static_cast<Quaternionf*>(bound.targetPtr) =
            EulerToQuaternion(degrees * 0.017453294f, SampledRotationOrder(curve.curve.GetRotationOrder()));
        AwakeSampledTransform(*target);
    }
    // Position and scale differ only in their curve list and attribute name, so one loop handles
    // both through this table.
    const struct
    {
        AnimationClip::Vector3Curves* curves;
        const char* attribute;
    } vectors[] = {{&clip.GetPositionCurves(), "m_LocalPosition"}, {&clip.GetScaleCurves(), "m_LocalScale"}};
    for (const auto& kind : vectors)
    {
        for (AnimationClip::Vector3Curve& curve : *kind.curves)
        {
            if (curve.curve.GetKeyCount() == 0)
                continue;
            Transform* target = BindSampledTransformCurve(curve.path, kind.attribute, bound, *root);
            if (target == nullptr)
                continue;
            const Vector3f value = curve.curve.EvaluateClamp(wrapped);
            if (!IsFinite(value))
                continue;
            *static_cast<Vector3f*>(bound.targetPtr) = value;
            AwakeSampledTransform(*target);
        }
    }
    for (AnimationClip::FloatCurve& curve : clip.GetFloatCurves())
    {
        if (curve.curve.GetKeyCount() == 0)
            continue;
        MonoScript* script = dynamic_object_cast<MonoScript>(Object::IDToPointer(curve.script.GetInstanceID()));
        const CurveID id(curve.path.c_str(), curve.classID, curve.attribute.c_str(), script, 0);
        if (!GetAnimationBinder().BindCurve(id, bound, *root))
            continue;
        // Transform attributes reach this list only through hand-made clips; they have their own lists.
        const uint32_t kind = bound.targetType & AnimationBinder::kBindTypeMask;
        // The range test relies on all binding kinds numbered from position to Euler being
        // transform kinds.
        if (kind >= AnimationBinder::kBindTransformPosition && kind <= AnimationBinder::kBindTransformEuler)
            continue;
        // The target is woken only when a value was really written.
        if (AnimationBinder::SetFloatValue(bound, curve.curve.EvaluateClamp(wrapped)))
            AnimationBinder::SetValueAwakeGeneric(bound);
    }
}

// ---- Hierarchy matching ----

uint32_t AppendPathToHash(uint32_t hash, const char* name)
{
    // The separator goes between names only: from the empty hash, "Hips" is fed alone, and adding
    // "Spine" then feeds "/" and "Spine", giving the hash of "Hips/Spine".
    if (hash != kEmptyPathHash)
        hash = CRCFeed(hash, "/", 1);
    return CRCFeed(hash, name, std::strlen(name));
}

namespace
{
const char* MatchedTransformName(const Transform& transform)
{
    // A transform without a game object counts as having an empty name.
    return transform.GetGameObjectPtr() != nullptr ? transform.GetGameObject().GetName() : "";
}

int HiearchyMatchesAtDepth(Transform& transform, const torvik::skeleton::Skeleton& skeleton, int node, uint32_t hash,
                           int depth)
{
    const int count = int(skeleton.m_Count);
    // An empty skeleton, a node outside it or a level past the recursion limit adds nothing to the
    // score.
    if (node < 0 || node >= count || depth > kMaxTransformPathRecursion)
        return 0;
    int matched = 0;
    // This is the child index to try first. When skeleton and scene list their children in the
    // same order, each lookup succeeds at once; it advances only on a match, so a missing child
    // does not shift the guess.
    int next = 0;
    // Children come after their parent: a node is never its own child, so the walk ends.
    for (int j = node + 1; j < count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != node)
            continue;
        uint32_t childHash = 0;
        Transform* child = FindChildWithID(transform, hash, skeleton.m_ID[j], childHash, next);
        if (child == nullptr)
            continue;
        // One for the child itself plus whatever matches below it. A child that is not found takes
        // its whole subtree out of the score.
        matched += 1 + HiearchyMatchesAtDepth(*child, skeleton, j, childHash, depth + 1);
        ++next;
    }
    return matched;
}
} // namespace

Transform* FindChildWithID(Transform& transform, uint32_t parentHash, uint32_t id, uint32_t& childHash, int firstChild)
{
    const int count = transform.GetChildrenCount();
    if (count == 0)
        return nullptr;
    // The double modulo brings any start into range, negative ones included: with 3 children, 4
    // gives 1 and -1 gives 2.
    const int start = ((firstChild % count) + count) % count;
    for (int i = 0; i < count; ++i)
    {
        Transform& child = transform.GetChild((start + i) % count);
        const uint32_t hash = AppendPathToHash(parentHash, MatchedTransformName(child));
        // Skeleton ids are finished CRCs, the complement of the running hash. The uncomplemented
        // value is handed back, because only that can be extended with the next name; childHash
        // stays untouched when nothing matches.
        if (~hash == id)
        {
            childHash = hash;
            return &child;
        }
    }
    return nullptr;
}

int HiearchyMatches(Transform& transform, const torvik::skeleton::Skeleton& skeleton, int node, uint32_t hash)
{
    return HiearchyMatchesAtDepth(transform, skeleton, node, hash, 0);
}

// Scores pairs of child and id, so two children of the same name both count. The ids array must
// hold one entry per skeleton node, each a CRC of a bare name and not of a path.
int HiearchyMatchesOpt(Transform& transform, const torvik::skeleton::Skeleton& skeleton, const uint32_t* ids)
{
    int matched = 0;
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const char* name = MatchedTransformName(transform.GetChild(c));
        const uint32_t id = ComputeCRC32(name, std::strlen(name));
        for (uint32_t i = 0; i < skeleton.m_Count; ++i)
            if (ids[i] == id)
                ++matched;
    }
    return matched;
}

// Results are appended; what out already holds stays in front of them.
void BuildTransformList(Transform& transform, dynamic_array<Transform*>& out)
{
    // An explicit stack: hierarchies may be deeper than the call stack allows.
    std::vector<Transform*> stack{&transform};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        out.push_back(t);
        // Children are pushed last to first so that the first one is popped next, which yields
        // parent, first child, that child's subtree, then the second child.
        for (int i = t->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&t->GetChild(i));
    }
}

Transform* FindAvatarRoot(const torvik::skeleton::Skeleton& skeleton, const uint32_t* ids, Transform& root,
                          bool matchFullPaths)
{
    dynamic_array<Transform*> transforms;
    transforms.reserve(size_t(skeleton.m_Count) * 2);
    BuildTransformList(root, transforms);
    Transform* best = nullptr;
    int bestCount = 0;
    // With 10 transforms and a best score of 6, the search ends at index 3, where count - 1 - i is
    // also 6.
    const int count = int(transforms.size());
    for (int i = 0; i < count; ++i)
    {
        Transform& candidate = *transforms[size_t(i)];
        // In full-path mode the candidate stands for node 0 with an empty path, so its own name
        // never enters a hash and may differ from the skeleton's.
        const int score = matchFullPaths ? HiearchyMatches(candidate, skeleton, 0, kEmptyPathHash)
                                         : HiearchyMatchesOpt(candidate, skeleton, ids);
        // The strict comparison from a start of 0 keeps the earlier transform on ties and never
        // picks one without a match.
        if (score > bestCount)
        {
            best = &candidate;
            bestCount = score;
        }
        // No later transform has enough descendants to score higher.
        if (bestCount >= count - 1 - i)
            break;
    }
    return best;
}

void CollectRenderersInHierarchy(Transform& root, dynamic_array<Renderer*>& out)
{
    // Hierarchies may be thousands deep: an explicit stack.
    std::vector<Transform*> pending{&root};
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        // A transform without a game object yields no renderer, yet its children are still
        // visited.
        if (transform->GetGameObjectPtr() != nullptr)
            if (Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>())
                out.push_back(renderer);
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            pending.push_back(&transform->GetChild(i));
    }
}
