/*
 * Merges the curve bindings of a group of clips into one set of value slots and gives each clip
 * 16-bit maps from those slots to its own curves. The build runs in passes: clips are filtered,
 * their bindings united under normalised keys, and the distinct ones sorted and numbered per value
 * type. The output arrays, clip maps and value layout are then written from that numbering.
 * BoundIndex records carry state between the passes, and the one sorted order keeps arrays, slots
 * and layout in step. With a controller, layer masks come last, because they are read off the
 * finished layout.
 */
#include "Runtime/Animation/AnimationSetBindings.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace OrvaneEngine
{
namespace Animation
{
namespace
{
constexpr int kSetBindingTransformClass = 4;

// Euler rotations (4) share the quaternion rotation's (2) place in the order.
uint32_t RotationAsOne(uint32_t channel)
{
    return channel == 4 ? 2 : channel;
}

// Transforms sort ahead of each class with a non-negative ID: against class 1, a transform
// compares as -1 and goes first, although its own ID, 4, is larger.
int ClassOrder(int classID)
{
    return classID == kSetBindingTransformClass ? -1 : classID;
}
} // namespace

int GetCurveCountForBindingType(uint32_t channel)
{
    switch (channel)
    {
    case 2:
        return 4;
    case 1:
    case 3:
    case 4:
        return 3;
    default:
        return 1;
    }
}

// The map and IsEmptyKeyBinding compare against separately built copies, so each call has to give
// an equal key.
GenericBinding GenericBindingEmptyKey()
{
    GenericBinding key;
    key.path = 0xFFFFFFFFu;
    key.attribute = 0xFFFFFFFFu;
    return key;
}

bool BindingSort::operator()(const BindingAndIndex& left, const BindingAndIndex& right) const
{
    // State 3 sorts before 2, so animated bindings lead. CreateAnimationSetBindings relies on this
    // when it stores the animated transforms as a leading count.
    if (left.bound->constantState != right.bound->constantState)
        return left.bound->constantState > right.bound->constantState;
    const GenericBinding& a = left.binding;
    const GenericBinding& b = right.binding;
    // Between two transforms the channel outranks the path: the position of path 900 comes before
    // the rotation of path 5. Each channel's bindings therefore lie together within one constant
    // state.
    if (a.classID == kSetBindingTransformClass && b.classID == kSetBindingTransformClass)
    {
        const uint32_t channelA = RotationAsOne(a.attribute);
        const uint32_t channelB = RotationAsOne(b.attribute);
        if (channelA != channelB)
            return channelA < channelB;
        if (a.path != b.path)
            return a.path < b.path;
    }
    else if (a.classID != b.classID)
        return ClassOrder(a.classID) < ClassOrder(b.classID);
    // Reached by two transforms with equal channel and path, or by two bindings of one other
    // class. Between them the remaining tests cover each field that GenericBindingStrictEqual
    // compares, so distinct union keys never tie and the result does not depend on the map's
    // iteration order.
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script != b.script)
        return a.script < b.script;
    return RotationAsOne(a.attribute) < RotationAsOne(b.attribute);
}

namespace
{
// Each distinct binding's record is named by its index in one vector: indices survive the map's
// rehashing, so every clip binding keeps its record's index from the union pass to the maps.
using BindingMap =
    google::dense_hash_map<GenericBinding, uint32_t, GenericBindingHashFunctor, GenericBindingStrictEqual>;
// Stands in a clip's record list for a binding that got no record, so that the list keeps one
// entry per binding and can be read with the same index as genericBindings.
constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

// The 16-bit curve maps index curves up to this.
constexpr uint32_t kMaxSetClipCurveCount = 32767;

bool IsSetTransformBinding(const GenericBinding& binding)
{
    return binding.classID == kSetBindingTransformClass;
}

// A stored binding equal to the map's empty key cannot be a key: it takes no slot, and its curves
// are only counted past.
bool IsEmptyKeyBinding(const GenericBinding& binding)
{
    return GenericBindingStrictEqual()(binding, GenericBindingEmptyKey());
}

// The union's key of a clip binding: Euler and quaternion rotations of one transform are one
// property and take one rotation slot, whatever the Euler order.
GenericBinding UnionKey(const GenericBinding& binding)
{
    // A clip with an Euler rotation and another with a quaternion for the same path both look up
    // attribute 2, custom type 0. The clip's own binding is left unchanged, because FillClipMaps
    // still needs its attribute 4 and its Euler order.
    GenericBinding key = binding;
    if (binding.classID == kSetBindingTransformClass && binding.attribute == 4)
    {
        key.attribute = 2;
        key.customType = 0;
    }
    return key;
}

// Curves are numbered by adding up these counts in binding order, so a wrong count would shift the
// first curve of each binding after it. Only transforms read the attribute as a channel; elsewhere
// an attribute of 2 is just a value and the binding has one curve.
uint32_t BindingCurveCount(const GenericBinding& binding)
{
    return IsSetTransformBinding(binding) ? uint32_t(GetCurveCountForBindingType(binding.attribute)) : 1u;
}

// Gives raw memory with no constructor run, so the caller has to write each element before reading
// it. A zero count gives null, which DestroyAnimationSetBindings skips.
template<class T>
T* AllocateArray(uint32_t count, torvik::memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(allocator.Allocate(uint32_t(sizeof(T) * count), alignof(T)));
}

// -1 marks a slot the clip has no curve for. FillClipMaps overwrites only the slots the clip
// binds, so the rest must start out this way.
int16_t* AllocateCurveMap(uint32_t count, torvik::memory::Allocator& allocator)
{
    int16_t* map = AllocateArray<int16_t>(count, allocator);
    for (uint32_t i = 0; i < count; ++i)
        map[i] = -1;
    return map;
}

// One accepted clip with what the later passes read from it. setIndex is its place in the caller's
// array, not among the accepted clips: if clip 1 of three is null, the second entry has setIndex
// 2. The pointers are borrowed, so the clips must stay alive and unchanged during the build.
struct TakingPartClip
{
    uint32_t setIndex;
    const AnimationClipBindingConstant* bindings;
    const torvik::animation::ClipMuscleConstant* asset;
    uint32_t clipCurveCount;
};

// The clip's curve count, or false when its bindings or curves run past what the 16-bit maps
// can index.
bool ClipFitsCurveMaps(::AnimationClip& clip, const torvik::animation::ClipMuscleConstant& asset,
                       uint32_t& clipCurveCount)
{
    clipCurveCount = torvik::animation::GetClipCurveCount(asset);
    // Summed in 64 bits so the total cannot wrap before the test. It is tested apart from the
    // clip's own curve count because the bindings may describe more curves than the clip has, and
    // first-curve numbers come from the bindings.
    uint64_t bound = 0;
    for (const GenericBinding& binding : clip.GetBindingConstant().genericBindings)
        bound += BindingCurveCount(binding);
    if (clipCurveCount <= kMaxSetClipCurveCount && bound <= kMaxSetClipCurveCount)
        return true;
    WarningString((std::string("The animation clip \"") + clip.GetName() +
                   "\" has more than 32767 curves; "
                   "it is left out of the controller's bindings.")
                      .c_str());
    return false;
}

// Folds one clip's use of a binding into the shared record. The first constant use stores its
// values and moves the state from 0 to 2; a later use with other values moves it to 3. State 3 is
// final, so the order of the clips does not change the resulting state.
void TrackConstantState(const GenericBinding& binding, uint32_t firstCurve, const torvik::animation::Clip* curves,
                        BoundIndex& bound)
{
    if (bound.constantState == 3)
        return;
    const uint32_t count = BindingCurveCount(binding);
    const uint32_t varying =
        curves != nullptr ? curves->m_StreamedClip.curveCount + curves->m_DenseClip.m_CurveCount : 0u;
    // Constant curves are numbered after the streamed and dense ones. With 10 streamed and 5 dense
    // curves, a rotation starting at curve 17 has constantIndex 2 and needs constants 2 to 5, so
    // the clip must have at least 6. If firstCurve is below varying the subtraction wraps, which
    // is why that test comes before constantIndex is used.
    const uint64_t constantIndex = uint64_t(firstCurve) - varying;
    // A binding past the clip's constants is treated as animated: its values are not there. So
    // are Euler curves: the constant values of a rotation are always its quaternion.
    if (!IsSetTransformBinding(binding) || binding.attribute == 4 || curves == nullptr || firstCurve < varying ||
        constantIndex + count > curves->m_ConstantClip.curveCount || curves->m_ConstantClip.data.IsNull())
    {
        bound.constantState = 3;
        return;
    }
    const float* values = curves->m_ConstantClip.data.Get() + constantIndex;
    if (bound.constantState == 0)
    {
        // At most 4 floats, the size of constantValues. The comparison below is by bytes, so 0.0
        // in one clip and -0.0 in another make the binding animated.
        std::memcpy(bound.constantValues, values, sizeof(float) * count);
        bound.constantState = 2;
    }
    else if (std::memcmp(bound.constantValues, values, sizeof(float) * count) != 0)
        bound.constantState = 3;
}

// An unknown channel gives kLastType, for which SlotCounts has no counter, so such a binding stays
// without a slot.
uint32_t ValueTypeOfChannel(uint32_t channel)
{
    switch (channel)
    {
    case 1:
        return torvik::kPositionType;
    case 2:
    case 4:
        return torvik::kQuaternionType;
    case 3:
        return torvik::kScaleType;
    default:
        return torvik::kLastType;
    }
}

// The next free slot of each value type while slots are being assigned, and the number of slots
// per type afterwards. The later passes size their arrays from it.
struct SlotCounts
{
    uint32_t floats = 0, integers = 0, positions = 0, rotations = 0, scales = 0;
    uint32_t* ForType(uint32_t type)
    {
        switch (type)
        {
        case torvik::kFloatType:
            return &floats;
        case torvik::kInt32Type:
            return &integers;
        case torvik::kPositionType:
            return &positions;
        case torvik::kQuaternionType:
            return &rotations;
        case torvik::kScaleType:
            return &scales;
        default:
            return nullptr;
        }
    }
};

// Must be called in sorted order, since the slot is simply the next number of its type: two
// animated positions and a constant one get position slots 0, 1 and 2. The tests for references
// and muscles must match those that fill the generic arrays, or an array position would no longer
// equal its slot.
void AssignSlot(const GenericBinding& binding, BoundIndex& bound, SlotCounts& counts)
{
    if (IsSetTransformBinding(binding))
        bound.valueType = int32_t(ValueTypeOfChannel(binding.attribute));
    else if (binding.isPPtrCurve)
        bound.valueType = torvik::kInt32Type;
    else if (IsMuscleBinding(binding))
        bound.valueType = torvik::kLastType;
    else
        bound.valueType = torvik::kFloatType;
    uint32_t* next = counts.ForType(uint32_t(bound.valueType));
    bound.index = next != nullptr ? int32_t((*next)++) : -1;
}

// Walks the clip's bindings in stored order, counting curves as it goes, and writes each binding's
// first curve into the map of its value type. A position, a quaternion and a float start at curves
// 0, 3 and 7. Bindings without a record or slot are still counted, so those after them keep their
// numbers.
void FillClipMaps(const TakingPartClip& clip, const std::vector<uint32_t>& clipRecords,
                  const std::vector<BoundIndex>& records, const SlotCounts& counts,
                  torvik::animation::AnimationSetClip& entry, torvik::memory::Allocator& allocator)
{
    torvik::animation::ClipBindings& maps = entry.m_Bindings;
    maps.m_PositionIndex = AllocateCurveMap(counts.positions, allocator);
    maps.m_QuaternionIndex = AllocateCurveMap(counts.rotations, allocator);
    maps.m_EulerIndex = AllocateCurveMap(counts.rotations, allocator);
    maps.m_EulerRotationOrder = AllocateCurveMap(counts.rotations, allocator);
    maps.m_ScaleIndex = AllocateCurveMap(counts.scales, allocator);
    maps.m_FloatIndex = AllocateCurveMap(counts.floats, allocator);
    maps.m_IntIndex = AllocateCurveMap(counts.integers, allocator);

    uint32_t curve = 0;
    uint32_t used = 0;
    const auto& bindings = clip.bindings->genericBindings;
    for (size_t b = 0; b < bindings.size(); ++b)
    {
        const GenericBinding& binding = bindings[b];
        const uint32_t first = curve;
        curve += BindingCurveCount(binding);
        if (clipRecords[b] == kNoRecord)
            continue;
        // The state is the one reached across all accepted clips. A binding that is constant and
        // equal everywhere does not raise the used count: with an animated position at curves 0 to
        // 2 and a shared constant rotation at 3 to 6, used stays 3. Its map entry is written all
        // the same.
        const BoundIndex& bound = records[clipRecords[b]];
        if (bound.constantState == 3)
            used = curve;
        // A binding whose curves run past the clip's evaluates nothing: reading it would leave
        // the clip's output.
        if (bound.index < 0 || curve > clip.clipCurveCount)
            continue;
        const auto slot = size_t(bound.index);
        // The cast cannot overflow: ClipFitsCurveMaps accepted the clip only with at most 32767
        // bound curves, so the highest first curve is 32766.
        const auto index = int16_t(first);
        switch (bound.valueType)
        {
        case torvik::kFloatType:
            maps.m_FloatIndex[slot] = index;
            break;
        case torvik::kInt32Type:
            maps.m_IntIndex[slot] = index;
            break;
        case torvik::kPositionType:
            maps.m_PositionIndex[slot] = index;
            break;
        case torvik::kScaleType:
            maps.m_ScaleIndex[slot] = index;
            break;
        case torvik::kQuaternionType:
            if (binding.attribute == 4)
            {
                // The Euler maps share slot numbers with the quaternion map, so a rotation slot
                // shows through which map is not -1 the form this clip stores. The order is kept
                // as customType less 10: 14 becomes 4.
                maps.m_EulerIndex[slot] = index;
                maps.m_EulerRotationOrder[slot] = int16_t(int(binding.customType) - 10);
            }
            else
                maps.m_QuaternionIndex[slot] = index;
            break;
        default:
            break;
        }
    }
    // Curves named by the clip's index array must be sampled too, even if no animated binding
    // reaches them: an entry of 9 raises the count to at least 10. Negative entries add nothing.
    for (int32_t channelCurve : clip.asset->m_IndexArray)
        used = std::max(used, channelCurve >= 0 ? uint32_t(channelCurve) + 1 : 0u);
    // Never more than the clip has: the sampling memory is sized by it.
    entry.m_UsedCurveCount = std::min(used, clip.clipCurveCount);
}

// Lists floats, then integers, then transforms in sorted order. The last field is the slot within
// its own type, not the place in the list: with 2 floats and 1 integer, the integer is entry 2
// with slot 0. slotCount must equal the entries written, which holds because bindings without a
// slot are left out here and were never counted.
void BuildLayout(const AnimationSetBindings& out, const std::vector<BindingAndIndex>& sorted, uint32_t slotCount,
                 torvik::animation::AnimationSet& set, torvik::memory::Allocator& allocator)
{
    torvik::ValueArrayConstant* layout = torvik::CreateValueArrayConstant(torvik::kFloatType, slotCount, allocator);
    torvik::ValueConstant* values = layout->m_ValueArray.Get();
    uint32_t next = 0;
    for (uint32_t i = 0; i < out.genericBindingsSize; ++i)
        values[next++] = {out.genericBindings[i].attribute, 0, torvik::kFloatType, i};
    for (uint32_t i = 0; i < out.genericPPtrBindingsSize; ++i)
        values[next++] = {out.genericPPtrBindings[i].attribute, 0, torvik::kInt32Type, i};
    for (const BindingAndIndex& entry : sorted)
        if (IsSetTransformBinding(entry.binding) && entry.bound->index >= 0)
            values[next++] = {entry.binding.path, 0, uint32_t(entry.bound->valueType), uint32_t(entry.bound->index)};
    set.m_ValuesConstant = layout;
}

// Needs the finished layout, as the gravity lookup searches it. A binding's place in
// genericBindings is also its float slot, so i can be stored directly: if the binding in slot 3
// matches controller value 1, m_ParameterValueIndex[1] becomes 3. If two bindings match the same
// value, the later slot stays.
void BuildParameterMap(const AnimationSetBindings& out, const torvik::ValueArrayConstant* controllerValues,
                       torvik::animation::AnimationSet& set)
{
    if (controllerValues != nullptr)
    {
        for (uint32_t i = 0; i < out.genericBindingsSize; ++i)
        {
            if (out.genericBindings[i].classID != 95)
                continue;
            const int32_t parameter = torvik::FindValueIndex(controllerValues, out.genericBindings[i].attribute);
            if (parameter >= 0 && uint32_t(parameter) < set.m_ParameterCount)
                set.m_ParameterValueIndex[parameter] = int32_t(i);
        }
    }
    // The lookup gives a place in the layout, while the set keeps the slot, hence the second step
    // through m_Index.
    const int32_t gravity = torvik::FindValueIndex(set.m_ValuesConstant, torvik::crc32("GravityWeight"));
    set.m_GravityWeightIndex = gravity >= 0 ? int32_t(set.m_ValuesConstant->m_ValueArray.Get()[gravity].m_Index) : -1;
}

bool* MaskPartForType(torvik::ValueArrayMask& mask, uint32_t type)
{
    switch (type)
    {
    case torvik::kFloatType:
        return mask.m_FloatValues.Get();
    case torvik::kInt32Type:
        return mask.m_IntValues.Get();
    case torvik::kPositionType:
        return mask.m_PositionValues.Get();
    case torvik::kQuaternionType:
        return mask.m_QuaternionValues.Get();
    case torvik::kScaleType:
        return mask.m_ScaleValues.Get();
    default:
        return nullptr;
    }
}

// A missing or empty skeleton mask lets each value in, but one whose elements all have zero weight
// shuts out everything except floats. A value with ID 0 matches no particular element: one element
// of positive weight is enough to let it in.
bool SkeletonMaskIncludes(const torvik::animation::SkeletonMask* skeleton, const torvik::ValueConstant& value)
{
    if (skeleton == nullptr || skeleton->m_Count == 0 || value.m_Type == torvik::kFloatType)
        return true;
    const torvik::animation::SkeletonMaskElement* elements = skeleton->m_Data.Get();
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (elements[i].m_Weight > 0.0f && (elements[i].m_PathHash == value.m_ID || value.m_ID == 0))
            return true;
    return false;
}

void BuildLayerMasks(const torvik::animation::ControllerConstant& controller, torvik::animation::AnimationSet& set,
                     torvik::memory::Allocator& allocator)
{
    const torvik::ValueArrayConstant* layout = set.m_ValuesConstant;
    // Bounded by both counts, since the set and the controller each hold their own layer array.
    for (uint32_t layer = 0; layer < set.m_LayerCount && layer < controller.m_LayerCount; ++layer)
    {
        const torvik::animation::LayerConstant* constant = controller.m_LayerArray.Get()[layer].Get();
        const torvik::animation::SkeletonMask* skeleton =
            constant != nullptr && !constant->m_SkeletonMask.IsNull() ? constant->m_SkeletonMask.Get() : nullptr;
        torvik::ValueArrayMask* mask = torvik::CreateValueArrayMask(layout, allocator);
        for (uint32_t i = 0; i < layout->m_Count; ++i)
        {
            const torvik::ValueConstant& value = layout->m_ValueArray.Get()[i];
            // Each value type has its own mask array, so the entry is set at the value's slot and
            // not at its place in the layout.
            bool* part = MaskPartForType(*mask, value.m_Type);
            if (part != nullptr && SkeletonMaskIncludes(skeleton, value))
                part[value.m_Index] = true;
        }
        set.m_LayerMasks[layer] = mask;
    }
}
} // namespace

// The passes below depend on their order: sorting needs the final constant states, slots need the
// sorted order, and the output arrays need the slot counts. On return the result holds no pointer
// into the working vectors.
AnimationSetBindings* CreateAnimationSetBindings(::AnimationClip* const* clips, uint32_t clipCount, int layerCount,
                                                 const torvik::ValueArrayConstant* controllerValues,
                                                 torvik::memory::Allocator& allocator)
{
    namespace a = torvik::animation;
    auto* out = static_cast<AnimationSetBindings*>(
        allocator.Allocate(sizeof(AnimationSetBindings), alignof(AnimationSetBindings)));
    *out = AnimationSetBindings{};
    // A negative layer count becomes 0 instead of turning into a huge unsigned number.
    a::AnimationSet* set =
        a::CreateAnimationSet(clipCount, uint32_t(std::max(layerCount, 0)),
                              controllerValues != nullptr ? controllerValues->m_Count : 0u, allocator);
    out->animationSet = set;
    // The remap tables hold 32-bit instance IDs: four bytes per entry.
    set->m_IntegerRemapStride = 4;

    // 1. The clips that take part.
    std::vector<TakingPartClip> taking;
    uint32_t remapSize = 0;
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        ::AnimationClip* clip = clips[i];
        // Set before the clip is tested, so an entry exists for each input clip and set indices
        // match the caller's array even where a clip takes no part.
        set->m_Clips[i].m_Clip = clip;
        a::ClipMuscleConstant* asset = clip != nullptr ? clip->GetRuntimeAsset() : nullptr;
        uint32_t curveCount = 0;
        if (asset == nullptr || !ClipFitsCurveMaps(*clip, *asset, curveCount))
            continue;
        taking.push_back({i, &clip->GetBindingConstant(), asset, curveCount});
        remapSize += uint32_t(clip->GetBindingConstant().pptrCurveMapping.size());
        if (a::HasMotionCurves(*asset))
            set->m_HasMotionCurves = true;
    }
    // One block serves all clips. With 2 and 3 references the size is 5, and the second clip's
    // table starts at offset 2. The block must therefore be allocated at its full size before the
    // clips take pointers into it.
    out->integerRemapSize = remapSize;
    out->integerRemap = AllocateArray<int32_t>(remapSize, allocator);
    uint32_t remapNext = 0;
    for (const TakingPartClip& clip : taking)
    {
        a::ClipBindings& maps = set->m_Clips[clip.setIndex].m_Bindings;
        const auto& mapping = clip.bindings->pptrCurveMapping;
        maps.m_IntegerRemap = mapping.empty() ? nullptr : out->integerRemap + remapNext;
        maps.m_IntegerRemapSize = uint32_t(mapping.size());
        for (const PPtr<::Object>& reference : mapping)
            out->integerRemap[remapNext++] = reference.GetInstanceID();
    }

    // 2. The union, with each transform channel's constant state across the clips.
    BindingMap map;
    // dense_hash_map requires its empty key before the first insert, and that key must never be
    // inserted.
    map.set_empty_key(GenericBindingEmptyKey());
    std::vector<BoundIndex> records;
    std::vector<std::vector<uint32_t>> clipRecords(taking.size());
    for (size_t c = 0; c < taking.size(); ++c)
    {
        const TakingPartClip& clip = taking[c];
        const a::Clip* curves = clip.asset->m_Clip.IsNull() ? nullptr : clip.asset->m_Clip.Get();
        clipRecords[c].reserve(clip.bindings->genericBindings.size());
        uint32_t curve = 0;
        for (const GenericBinding& binding : clip.bindings->genericBindings)
        {
            uint32_t record = kNoRecord;
            if (!IsEmptyKeyBinding(binding))
            {
                // The proposed index is kept only if the key is new. With 3 records, a new key
                // gets index 3 and a record is appended; a known key returns its earlier index and
                // the vector does not grow.
                const auto inserted = map.insert(std::make_pair(UnionKey(binding), uint32_t(records.size())));
                if (inserted.second)
                    records.emplace_back();
                record = inserted.first->second;
                TrackConstantState(binding, curve, curves, records[record]);
            }
            clipRecords[c].push_back(record);
            // Advances for skipped bindings as well, so the first-curve numbers agree with those
            // FillClipMaps works out later.
            curve += BindingCurveCount(binding);
        }
    }

    // 3. The order of the slots (the records no longer move).
    std::vector<BindingAndIndex> sorted;
    sorted.reserve(map.size());
    for (const auto& entry : map)
        sorted.push_back({entry.first, &records[entry.second]});
    std::sort(sorted.begin(), sorted.end(), BindingSort());

    // 4. Slots.
    SlotCounts counts;
    for (BindingAndIndex& entry : sorted)
        AssignSlot(entry.binding, *entry.bound, counts);

    // 5. The output arrays, each allocated once at its size.
    uint32_t transformCount = 0, constantValueCount = 0;
    // Counts transforms and constant floats with the same tests as the filling loop below, so the
    // arrays are exactly large enough. A transform without a value slot is counted too.
    for (const BindingAndIndex& entry : sorted)
    {
        if (!IsSetTransformBinding(entry.binding))
            continue;
        ++transformCount;
        if (entry.bound->constantState != 3)
            constantValueCount += BindingCurveCount(entry.binding);
    }
    out->genericBindings = AllocateArray<GenericBinding>(counts.floats, allocator);
    out->genericPPtrBindings = AllocateArray<GenericBinding>(counts.integers, allocator);
    out->transformBindings = AllocateArray<TransformBinding>(transformCount, allocator);
    out->constantCurveValues = AllocateArray<float>(constantValueCount, allocator);
    for (const BindingAndIndex& entry : sorted)
    {
        const GenericBinding& binding = entry.binding;
        if (!IsSetTransformBinding(binding))
        {
            // Filled in the order in which AssignSlot counted, so element i of either array is
            // slot i of its type. Muscle bindings go into neither.
            if (binding.isPPtrCurve)
                out->genericPPtrBindings[out->genericPPtrBindingsSize++] = binding;
            else if (!IsMuscleBinding(binding))
                out->genericBindings[out->genericBindingsSize++] = binding;
            continue;
        }
        out->transformBindings[out->transformBindingsSize++] = {binding.path, int32_t(binding.attribute)};
        // Animated transforms come first, so the last one sets the final count: with 5 transforms
        // of which the first 3 are animated, it ends at 3.
        if (entry.bound->constantState == 3)
            out->transformBindingsNonConstantSize = out->transformBindingsSize;
        else
        {
            const uint32_t count = BindingCurveCount(binding);
            // Values are packed without offsets, so a reader has to step by each channel's curve
            // count. A constant position followed by a constant rotation takes floats 0 to 2 and 3
            // to 6.
            std::memcpy(out->constantCurveValues + out->constantCurveValueCount, entry.bound->constantValues,
                        sizeof(float) * count);
            out->constantCurveValueCount += count;
        }
    }

    // 6. Each clip's maps from slots to its curves.
    for (size_t c = 0; c < taking.size(); ++c)
        FillClipMaps(taking[c], clipRecords[c], records, counts, set->m_Clips[taking[c].setIndex], allocator);

    // 7, 8. The value layout, the controller-parameter map and the gravity weight.
    const uint32_t slotCount = counts.floats + counts.integers + counts.positions + counts.rotations + counts.scales;
    BuildLayout(*out, sorted, slotCount, *set, allocator);
    BuildParameterMap(*out, controllerValues, *set);
    return out;
}

// Builds no layer masks, as there is no controller to take skeleton masks from.
AnimationSetBindings* CreateAnimationSetBindings(::AnimationClip* const* clips, uint32_t clipCount,
                                                 torvik::memory::Allocator& allocator)
{
    return CreateAnimationSetBindings(clips, clipCount, 1, nullptr, allocator);
}

AnimationSetBindings* CreateAnimationSetBindings(const torvik::animation::ControllerConstant* controller,
                                                 ::AnimationClip* const* clips, uint32_t clipCount,
                                                 torvik::memory::Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    const torvik::ValueArrayConstant* values = controller->m_Values.IsNull() ? nullptr : controller->m_Values.Get();
    // Masks are built afterwards because they need the layout this call creates, with one entry
    // per slotted value.
    AnimationSetBindings* out =
        CreateAnimationSetBindings(clips, clipCount, int(controller->m_LayerCount), values, allocator);
    if (out != nullptr)
        BuildLayerMasks(*controller, *out->animationSet, allocator);
    return out;
}

AnimationSetBindings* CreateAnimationSetBindings(const torvik::animation::ControllerConstant* controller,
                                                 const PPtr<::AnimationClip>* clips, uint32_t clipCount,
                                                 torvik::memory::Allocator& allocator)
{
    // Unresolved references keep their place as null, so later clips do not move to a lower index.
    std::vector<::AnimationClip*> resolved(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
        resolved[i] = clips[i];
    return CreateAnimationSetBindings(controller, resolved.data(), clipCount, allocator);
}

// The allocator must be the one the bindings were created with. The clips' integer remaps point
// into the integerRemap block, so it is freed once here and not per clip. The struct goes last,
// because its pointers are read until then.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, torvik::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    for (void* array :
         {static_cast<void*>(bindings->genericBindings), static_cast<void*>(bindings->genericPPtrBindings),
          static_cast<void*>(bindings->transformBindings), static_cast<void*>(bindings->constantCurveValues),
          static_cast<void*>(bindings->integerRemap)})
        if (array != nullptr)
            allocator.Deallocate(array);
    torvik::animation::DestroyAnimationSet(bindings->animationSet, allocator);
    allocator.Deallocate(bindings);
}
} // namespace Animation
} // namespace OrvaneEngine
