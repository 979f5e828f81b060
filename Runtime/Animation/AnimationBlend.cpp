// The blend of an Animation component's states into its bound targets: bindings rebuilt over the
// union of the clips' curves, the active states with one bit each per bound record, weights with
// layer priority and normalisation, sign-aligned rotation sums, and additive states on top.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/MonoScript.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Shared cut-off: a state at or below it takes no part in a blend, a total at or below it is not
// divided by, and the generic path zeroes smaller shares.
constexpr float kActiveWeight = 0.0001f;
constexpr float kDegreesToRadians = 0.01745329f;
// Evaluated values and first keys must be converted in this same order, or an additive Euler curve
// would show a rotation even at its first key.
constexpr math::RotationOrder kBlendRotationOrder = static_cast<math::RotationOrder>(4);

// Blend mode 0 goes to the weighted blend and mode 1 to the additive pass, so a state is never
// counted in both.
bool TakesPartInBlend(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kActiveWeight &&
           state.GetBlendMode() == 0;
}

bool IsAdditive(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kActiveWeight &&
           state.GetBlendMode() == 1;
}

// Null means the state has no say in this record. The index is not range-checked: it must be below
// the size given to AllocateCurves at the last rebuild.
const void* CurveAt(const AnimationState& state, int record)
{
    return state.GetCurves() != nullptr ? state.GetCurves()[record] : nullptr;
}

// The cast is unchecked, so T has to follow from the record's kind: Vector3f for position, scale
// and Euler, Quaternionf for rotation, float for the rest.
template<class T>
AnimationCurveTpl<T>& CurveOf(const void* curve)
{
    return *static_cast<AnimationCurveTpl<T>*>(const_cast<void*>(curve));
}

bool IsFiniteRotation(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A sum that cancels out has no direction, so it becomes identity instead of a division by zero.
// NaN fails the comparison and is divided through, which is why callers test for finite values
// first.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < Vector3f::epsilon ? Quaternionf(0, 0, 0, 1) : q / length;
}

// A rotation record's value of one state: the quaternion curve, or the Euler curve in degrees.
// Inlined: returned through a call, the quaternion crossed the stack in two halves and was read
// back whole, a stalled load on every state of every rotation record.
[[gnu::always_inline]] inline Quaternionf EvaluateRotation(uint32_t kind, const void* curve, float time)
{
    if (kind == AnimationBinder::kBindTransformEuler)
        return EulerToQuaternion(CurveOf<Vector3f>(curve).EvaluateClamp(time) * kDegreesToRadians, kBlendRotationOrder);
    return CurveOf<Quaternionf>(curve).EvaluateClamp(time);
}

// Reads key 0 without evaluating, so the curve needs at least one key; AssignTransformCurves
// leaves empty curves out of the state's slots.
Quaternionf FirstKeyRotation(uint32_t kind, const void* curve)
{
    if (kind == AnimationBinder::kBindTransformEuler)
    {
        const AnimationCurveTpl<Vector3f>& euler = CurveOf<Vector3f>(curve);
        return EulerToQuaternion(euler.GetKey(0).value * kDegreesToRadians, kBlendRotationOrder);
    }
    return CurveOf<Quaternionf>(curve).GetKey(0).value;
}

// q and -q are the same rotation but would cancel in a sum. With sum w = 0.5 and q = (0, 0, 0, -1)
// at weight 0.5, the dot is -0.5, q is flipped and w becomes 1 instead of 0. The first quaternion
// meets a zero sum, gives dot 0 and keeps its sign.
void AddSignAligned(Quaternionf& sum, Quaternionf q, float weight)
{
    if (Dot(q, sum) < 0.0f)
        q = q * -1.0f;
    sum.x += q.x * weight;
    sum.y += q.y * weight;
    sum.z += q.z * weight;
    sum.w += q.w * weight;
}

// Float targets whose value was written are woken once per run of records with one target.
struct AwakeRun
{
    // The target written last and not yet woken; its wake waits until a record with another target
    // arrives or Finish is called.
    Object* last = nullptr;
    void Wrote(const BoundCurveDeprecated& bound)
    {
        const uint32_t kind = bound.targetType & AnimationBinder::kBindTypeMask;
        if (kind != AnimationBinder::kBindFloat && kind != AnimationBinder::kBindBool &&
            kind != AnimationBinder::kBindGeneric)
            return;
        // Several fields of one object in adjacent records cost one wake. If its records are not
        // adjacent, the object is woken once for each run.
        if (bound.targetObject == last)
            return;
        if (last != nullptr)
            last->AwakeFromLoad(kDefaultAwakeFromLoad);
        last = bound.targetObject;
    }
    // Has to follow the last record of a pass, since Wrote only wakes a target when the next one
    // replaces it.
    void Finish()
    {
        if (last != nullptr)
            last->AwakeFromLoad(kDefaultAwakeFromLoad);
        last = nullptr;
    }
};

// Writes the weighted sum of `count` states' curves into one record; weights[k] belongs to
// states[k], and a state with weight 0 or no curve here is skipped.
void BlendRecord(BoundCurveDeprecated& bound, int record, AnimationState* const* states, const float* weights,
                 int count, AwakeRun& awake)
{
    const uint32_t kind = bound.targetType & AnimationBinder::kBindTypeMask;
    switch (kind)
    {
    case AnimationBinder::kUnbound:
        return;
    case AnimationBinder::kBindTransformPosition:
    case AnimationBinder::kBindTransformScale:
    {
        // The sum is not divided here: the weights arrive already normalised to a total of about
        // 1.
        Vector3f sum(0, 0, 0);
        for (int k = 0; k < count; ++k)
        {
            const void* curve = CurveAt(*states[k], record);
            if (curve != nullptr && weights[k] != 0.0f)
                sum += CurveOf<Vector3f>(curve).EvaluateClamp(states[k]->GetWrappedTime()) * weights[k];
        }
        // A curve key holding NaN or infinity leaves the last good value.
        if (!IsFinite(sum))
            return;
        *static_cast<Vector3f*>(bound.targetPtr) = sum;
        // The scale was written straight through the pointer, so the transform must work out its
        // type again from the new value.
        if (kind == AnimationBinder::kBindTransformScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        return;
    }
    case AnimationBinder::kBindTransformRotation:
    case AnimationBinder::kBindTransformEuler:
    {
        Quaternionf& target = *static_cast<Quaternionf*>(bound.targetPtr);
        Quaternionf sum(0, 0, 0, 0);
        for (int k = 0; k < count; ++k)
        {
            const void* curve = CurveAt(*states[k], record);
            if (curve != nullptr && weights[k] != 0.0f)
                AddSignAligned(sum, EvaluateRotation(kind, curve, states[k]->GetWrappedTime()), weights[k]);
        }
        // A non-finite sum keeps the last rotation.
        if (!IsFiniteRotation(sum))
            return;
        // A weighted sum of unit quaternions is shorter than 1. Identity and 90 degrees about z at
        // 0.5 each give (0, 0, 0.354, 0.854), length 0.924; dividing by it yields 45 degrees.
        target = NormalizedOrIdentity(sum);
        return;
    }
    // All remaining kinds carry float curves; SetFloatValue handles the conversion to the bound
    // target.
    default:
    {
        float sum = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            const void* curve = CurveAt(*states[k], record);
            if (curve != nullptr && weights[k] != 0.0f)
                sum += CurveOf<float>(curve).EvaluateClamp(states[k]->GetWrappedTime()) * weights[k];
        }
        AnimationBinder::SetFloatValue(bound, sum);
        awake.Wrote(bound);
        return;
    }
    }
}

// Each clip curve keeps its ID's hash once computed.
void InsertHashedCurveID(CurveIDLookup& lookup, CurveID id, uint32_t& cachedHash)
{
    // CalculateHash never yields 0, so 0 safely marks a missing hash. The result goes back into
    // the clip's curve because the assignment pass builds its IDs from that stored hash and does
    // not compute it.
    if (id.hash == 0)
    {
        id.CalculateHash();
        cachedHash = id.hash;
    }
    AnimationBinder::InsertCurveIDIntoLookup(lookup, id);
}

// The lookup's IDs point into the clip's path strings, so the clip's curves must stay unchanged
// while the lookup is in use.
template<class Curves>
void InsertTransformCurveIDs(CurveIDLookup& lookup, Curves& curves, const char* attribute)
{
    for (auto& curve : curves)
        InsertHashedCurveID(lookup, CurveID(curve.path.c_str(), kClassTransform, attribute, nullptr, curve.hash),
                            curve.hash);
}

// Insertion and assignment both resolve the script here, so that their IDs compare equal; the
// pointer is part of CurveID's equality.
MonoScript* ScriptOf(const AnimationClip::FloatCurve& curve)
{
    return dynamic_object_cast<MonoScript>(Object::IDToPointer(curve.script.GetInstanceID()));
}

// Clips animating the same value share one index. Quaternion and Euler curves of one transform
// differ in attribute, so they get separate records and are not blended with each other.
void InsertAnimationClipCurveIDs(CurveIDLookup& lookup, AnimationClip& clip)
{
    InsertTransformCurveIDs(lookup, clip.GetRotationCurves(), "m_LocalRotation");
    InsertTransformCurveIDs(lookup, clip.GetEulerCurves(), "m_LocalEuler");
    InsertTransformCurveIDs(lookup, clip.GetPositionCurves(), "m_LocalPosition");
    InsertTransformCurveIDs(lookup, clip.GetScaleCurves(), "m_LocalScale");
    for (AnimationClip::FloatCurve& curve : clip.GetFloatCurves())
        InsertHashedCurveID(
            lookup, CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), ScriptOf(curve), curve.hash),
            curve.hash);
}

void AssignBoundCurve(const CurveIDLookup& lookup, const CurveID& id, const void* curve, const BoundCurves& bound,
                      AnimationState& state)
{
    const auto found = lookup.find(id);
    // An ID without a bound record leaves the state's slot as it was allocated.
    if (found == lookup.end() || found->second >= bound.size())
        return;
    const BoundCurveDeprecated& record = bound[found->second];
    const uint32_t kind = record.targetType & AnimationBinder::kBindTypeMask;
    // Relies on the four transform kinds being consecutive, 1 to 4. Only these are filtered by the
    // state's transform mixing; other targets are assigned without that test.
    if (kind >= AnimationBinder::kBindTransformPosition && kind <= AnimationBinder::kBindTransformEuler)
    {
        Transform* target = static_cast<Transform*>(record.targetObject);
        if (target == nullptr || !state.ShouldMixTransform(*target))
            return;
    }
    // The slot borrows the curve from the clip, so it is valid only as long as the clip's curve
    // storage does not move.
    const_cast<const void**>(state.GetCurves())[found->second] = curve;
}

template<class Curves>
void AssignTransformCurves(const CurveIDLookup& lookup, Curves& curves, const char* attribute, const BoundCurves& bound,
                           AnimationState& state)
{
    for (auto& curve : curves)
    {
        // An empty curve has no value to evaluate and no key 0 for the additive pass. Its ID was
        // still inserted, so the record exists, but this state does not contribute to it.
        if (curve.curve.GetKeyCount() == 0)
            continue;
        const CurveID id(curve.path.c_str(), kClassTransform, attribute, nullptr, curve.hash);
        AssignBoundCurve(lookup, id, &curve.curve, bound, state);
    }
}

void AssignClipCurves(const CurveIDLookup& lookup, AnimationClip& clip, const BoundCurves& bound, AnimationState& state)
{
    AssignTransformCurves(lookup, clip.GetRotationCurves(), "m_LocalRotation", bound, state);
    AssignTransformCurves(lookup, clip.GetEulerCurves(), "m_LocalEuler", bound, state);
    AssignTransformCurves(lookup, clip.GetPositionCurves(), "m_LocalPosition", bound, state);
    AssignTransformCurves(lookup, clip.GetScaleCurves(), "m_LocalScale", bound, state);
    for (AnimationClip::FloatCurve& curve : clip.GetFloatCurves())
    {
        if (curve.curve.GetKeyCount() == 0)
            continue;
        const CurveID id(curve.path.c_str(), curve.classID, curve.attribute.c_str(), ScriptOf(curve), curve.hash);
        AssignBoundCurve(lookup, id, &curve.curve, bound, state);
    }
}

// Layer groups over the participating states of one record (see CalculateWeightsOptimized). A
// participating state opens a group when its layer differs from the state just before it in the
// sorted list, participating or not; groups are therefore runs of the list.
template<class Participates>
void CalculateWeightsOver(AnimationState* const* states, int count, float* weights, Participates participates)
{
    // The share of the result still open to lower layers; it starts whole and each closed group
    // takes its part.
    float remaining = 1.0f;
    float total = 0.0f;
    float sum = 0.0f;
    int groupStart = 0;
    auto closeGroup = [&](int end)
    {
        // Example: a group with weight 0.6 keeps 0.6 and leaves 0.4. A lower group with weights 1
        // and 1 has sum 2, so its factor is 0.4 / 2 = 0.2 and each state gets 0.2. A group whose
        // sum reaches 1 leaves nothing for those below.
        const float factor = remaining / std::max(1.0f, sum);
        remaining = std::max(0.0f, remaining - remaining * sum);
        for (int i = groupStart; i < end; ++i)
        {
            weights[i] = participates(i) ? states[i]->GetWeight() * factor : 0.0f;
            total += weights[i];
        }
    };
    for (int i = 0; i < count; ++i)
    {
        const bool takesPart = participates(i);
        if (i > 0 && takesPart && states[i]->GetLayer() != states[i - 1]->GetLayer())
        {
            closeGroup(i);
            groupStart = i;
            sum = 0.0f;
        }
        if (takesPart)
            sum += states[i]->GetWeight();
    }
    // The last group has no successor to close it, so it is closed here.
    closeGroup(count);
    // Spreads a shortfall over the participants: a lone state at weight 0.3 ends up at 1 and sets
    // the target fully. Without participants the total is 0, and everything is zeroed instead of
    // divided.
    if (total > kActiveWeight)
    {
        for (int i = 0; i < count; ++i)
            weights[i] /= total;
    }
    else
        std::fill(weights, weights + count, 0.0f);
}
} // namespace

// Higher layers come first, as the weight calculation hands out shares from the front of the list.
// Ties go by name in descending byte order, a longer name before its own prefix ("Walk2" before
// "Walk"). Equal keys return false both ways, as std::sort requires.
bool GreaterLayer(const AnimationState* a, const AnimationState* b)
{
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() > b->GetLayer();
    const std::string& x = a->GetName();
    const std::string& y = b->GetName();
    const size_t common = std::min(x.size(), y.size());
    const int order = std::memcmp(x.data(), y.data(), common);
    if (order != 0)
        return order > 0;
    return x.size() > y.size();
}

// Bit i of the mask stands for states[i], so the mask must have been built from this same array,
// and count may not exceed the mask's 32 bits.
void CalculateWeightsOptimized(AnimationState* const* states, int count, float* weights, uint32_t stateMask)
{
    CalculateWeightsOver(states, count, weights, [&](int i) { return (stateMask & (1u << i)) != 0; });
}

// Tests each state and its curve directly instead of using a mask, so the number of states is not
// limited by bits, at the cost of a full pass for every record.
void CalculateWeightsGeneric(AnimationState* const* states, int count, int record, float* weights)
{
    CalculateWeightsOver(states, count, weights,
                         [&](int i) { return TakesPartInBlend(*states[i]) && CurveAt(*states[i], record) != nullptr; });
}

// ---- Sampling ----

void Animation::SampleInternal()
{
    // Comes first because it may request the rebuild handled next. Rebuild and sort must both
    // precede the mask step, which depends on the curve slots and on the list order.
    ValidateBoundCurves();
    if ((m_DirtyFlags & kDirtyRebuild) != 0)
        RebuildStateForEverything();
    if ((m_DirtyFlags & kDirtySort) != 0)
    {
        std::sort(m_States.begin(), m_States.end(), GreaterLayer);
        m_ActiveStateCount = 0;
        m_DirtyFlags &= ~kDirtySort;
    }
    if (m_BoundCurves.empty())
        return;
    if (RebuildBoundStateMask())
    {
        // When nothing is active and the stored count was already reset to 0, the masks are not
        // refreshed, so they must not be read.
        if (m_ActiveStateCount != 0)
            BlendOptimized();
    }
    else
        BlendGeneric();
    // Runs after the blend because it reads the blended values back from the targets and adds to
    // them.
    BlendAdditive();
    SendTransformChangedToCachedTransform();
}

void Animation::ValidateBoundCurves()
{
    for (const BoundCurveDeprecated& bound : m_BoundCurves)
    {
        // Looking the ID up again shows whether the object still exists at the same address. An ID
        // of 0 gives null and so matches a record without a target.
        Object* found = bound.targetInstanceID != 0 ? Object::IDToPointer(bound.targetInstanceID) : nullptr;
        if (found == bound.targetObject)
            continue;
        // One stale target drops the whole table, since the records hold raw pointers into their
        // objects. The immediate return also ends the loop over the emptied array.
        m_BoundCurves.clear();
        m_DirtyFlags |= kDirtyRebuild;
        return;
    }
}

void Animation::RebuildStateForEverything()
{
    Transform* root = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentTransform() : nullptr;
    if (root != nullptr)
    {
        // Gathers the curves of every state's clip, enabled or not, so enabling a state or
        // changing its weight needs no new binding.
        CurveIDLookup lookup;
        AnimationBinder::InitCurveIDLookup(lookup);
        for (AnimationState* state : m_States)
            if (state->GetClip() != nullptr)
                InsertAnimationClipCurveIDs(lookup, *state->GetClip());
        GetAnimationBinder().BindCurves(lookup, *root, m_BoundCurves, m_CachedTransformRoots, m_CachedAffectedMask);
        // Records keep their indices here, which lets the lookup's values serve below as indices
        // for both the records and the states' curve slots.
        AnimationBinder::RemoveUnboundCurves(lookup, m_BoundCurves);
        for (AnimationState* state : m_States)
        {
            // The old slots were numbered by the previous lookup, so they are dropped before a
            // slot is allocated for each index of the new one.
            state->CleanupCurves();
            state->AllocateCurves(int(lookup.size()));
            if (state->GetClip() != nullptr)
                AssignClipCurves(lookup, *state->GetClip(), m_BoundCurves, *state);
        }
    }
    // The optimised path needs up to kMaxActiveStates weights and the generic path one for each
    // state, so the larger count is reserved.
    m_Weights.assign(std::max<size_t>(m_States.size(), kMaxActiveStates), 0.0f);
    // The new records carry no state masks yet. A count of 0 makes RebuildBoundStateMask fill them
    // as soon as a state is active, even if the active states are the same as before.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~kDirtyRebuild;
}

bool Animation::RebuildBoundStateMask()
{
    bool changed = false;
    int count = 0;
    size_t i = 0;
    for (; i < m_States.size() && count < kMaxActiveStates; ++i)
    {
        AnimationState* state = m_States[i];
        if (!TakesPartInBlend(*state))
            continue;
        if (m_ActiveStates[count] != state)
        {
            m_ActiveStates[count] = state;
            changed = true;
        }
        ++count;
    }
    // A full array is still fine; only one further participant forces the generic path. The scan
    // resumes at i, where the first loop stopped.
    if (count == kMaxActiveStates)
    {
        for (; i < m_States.size(); ++i)
            if (TakesPartInBlend(*m_States[i]))
                return false;
    }
    // Only the identity and order of the active states count. Weights may change on every sample
    // without touching the masks, because a bit merely says that a state has a curve.
    if (!changed && count == m_ActiveStateCount)
        return true;
    m_ActiveStateCount = count;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        uint32_t mask = 0;
        // Bit k is the place in m_ActiveStates, not in m_States. Curves in places 0 and 2 give
        // mask 5.
        for (int k = 0; k < count; ++k)
            if (CurveAt(*m_ActiveStates[k], int(j)) != nullptr)
                mask |= 1u << k;
        m_BoundCurves[j].stateMask = mask;
    }
    return true;
}

void Animation::BlendOptimized()
{
    float* weights = m_Weights.data();
    // Records with mask 0 are skipped, so 0 never equals a processed mask and the first one always
    // computes its weights.
    uint32_t previousMask = 0;
    AwakeRun awake;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[j];
        if (bound.stateMask == 0)
            continue;
        // Within a pass the weights depend only on the mask, so neighbours share them: masks 3, 3,
        // 1, 3 need three calculations, not four.
        if (bound.stateMask != previousMask)
        {
            CalculateWeightsOptimized(m_ActiveStates, m_ActiveStateCount, weights, bound.stateMask);
            previousMask = bound.stateMask;
        }
        BlendRecord(bound, int(j), m_ActiveStates, weights, m_ActiveStateCount, awake);
    }
    awake.Finish();
}

void Animation::BlendGeneric()
{
    // The buffer may date from a rebuild with fewer states, while this path writes a weight for
    // every state in the list.
    if (m_Weights.size() < m_States.size())
        m_Weights.resize(m_States.size());
    float* weights = m_Weights.data();
    const int count = int(m_States.size());
    AwakeRun awake;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        CalculateWeightsGeneric(m_States.data(), count, int(j), weights);
        // Without a contributor the record is skipped and its target keeps its value; blending it
        // anyway would write zero or identity.
        bool contributes = false;
        for (int k = 0; k < count; ++k)
        {
            if (weights[k] <= kActiveWeight)
                weights[k] = 0.0f;
            else if (CurveAt(*m_States[k], int(j)) != nullptr)
                contributes = true;
        }
        if (contributes)
            BlendRecord(m_BoundCurves[j], int(j), m_States.data(), weights, count, awake);
    }
    awake.Finish();
}

void Animation::BlendAdditive()
{
    AnimationState* additive[kMaxActiveStates];
    std::vector<AnimationState*> many;
    int count = 0;
    for (AnimationState* state : m_States)
    {
        if (!IsAdditive(*state))
            continue;
        if (count < kMaxActiveStates)
            additive[count] = state;
        else
        {
            // Up to kMaxActiveStates the stack array suffices. The first state beyond that copies
            // the array into the vector, which then holds the full list in order.
            if (many.empty())
                many.assign(additive, additive + kMaxActiveStates);
            many.push_back(state);
        }
        ++count;
    }
    if (count == 0)
        return;
    AnimationState* const* states = many.empty() ? additive : many.data();
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[j];
        const uint32_t kind = bound.targetType & AnimationBinder::kBindTypeMask;
        // Only transform kinds are handled, so float, material and unbound records are left alone
        // by additive states.
        if (kind < AnimationBinder::kBindTransformPosition || kind > AnimationBinder::kBindTransformEuler)
            continue;
        const bool rotation =
            kind == AnimationBinder::kBindTransformRotation || kind == AnimationBinder::kBindTransformEuler;
        Vector3f vector = rotation ? Vector3f(0, 0, 0) : *static_cast<Vector3f*>(bound.targetPtr);
        Quaternionf current = rotation ? *static_cast<Quaternionf*>(bound.targetPtr) : Quaternionf(0, 0, 0, 1);
        bool contributed = false;
        for (int k = 0; k < count; ++k)
        {
            const void* curve = CurveAt(*states[k], int(j));
            if (curve == nullptr)
                continue;
            // Additive weights are clamped one by one and not normalised together: two states at
            // weight 1 both apply in full.
            const float w = std::clamp(states[k]->GetWeight(), 0.0f, 1.0f);
            const float time = states[k]->GetWrappedTime();
            contributed = true;
            if (!rotation)
            {
                AnimationCurveTpl<Vector3f>& c = CurveOf<Vector3f>(curve);
                // Adds only the movement since the first key: first key 1, current value 3 and
                // weight 0.5 add 1. Scale is treated the same way, by addition and not by
                // multiplication.
                vector += (c.EvaluateClamp(time) - c.GetKey(0).value) * w;
                continue;
            }
            const Quaternionf q = EvaluateRotation(kind, curve, time);
            const Quaternionf q0 = FirstKeyRotation(kind, curve);
            // The rotation from the first key to now, such that q0 * delta equals q; at the first
            // key it is identity.
            Quaternionf delta = Conjugate(q0) * q;
            // Picks the sign nearer to identity, so that the partial rotation below takes the
            // short way round.
            if (delta.w < 0.0f)
                delta = delta * -1.0f;
            // Interpolates from identity to delta by w and normalises. For 90 degrees about z and
            // w = 0.5 this gives (0, 0, 0.354, 0.854) before normalising, which is 45 degrees.
            const Quaternionf d =
                NormalizedOrIdentity(Quaternionf(w * delta.x, w * delta.y, w * delta.z, 1.0f + w * (delta.w - 1.0f)));
            // Multiplying on the right applies each delta in the frame reached so far, so the
            // order of the states affects the result.
            current = current * d;
        }
        if (!contributed)
            continue;
        if (rotation)
        {
            // A non-finite result leaves the rotation that the weighted blend produced.
            if (IsFiniteRotation(current))
                *static_cast<Quaternionf*>(bound.targetPtr) = NormalizedOrIdentity(current);
            continue;
        }
        if (!IsFinite(vector))
            continue;
        *static_cast<Vector3f*>(bound.targetPtr) = vector;
        if (kind == AnimationBinder::kBindTransformScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
    }
}

void Animation::SendTransformChangedToCachedTransform()
{
    // The affected bits are 1, 2 and 8, so 0x10 does not collide with them: position and rotation
    // give 3, and 0x13 with m_AnimatePhysics set.
    const int mask = m_CachedAffectedMask | (m_AnimatePhysics ? 0x10 : 0);
    // Roots and mask come from the last binding, so every cached root is notified even if this
    // sample wrote nothing below it.
    for (Transform* root : m_CachedTransformRoots)
        root->SendTransformChanged(mask);
}
