/*
 * Edits and queries keyframed clip data: curves, events and a compiled muscle clip. Curve edits
 * write the vectors and then go through ClipWasModified, which can drop the muscle clip; event
 * edits go straight to AnnounceChange. AnnounceChange tells users, resets the cached range and
 * runs the process-wide callback with the clip's legacy states. GetRange refills that cache on
 * demand, and the speed and loop queries read the muscle clip alone. Event playback walks the
 * event list by index and relies on the ascending time order that the two runtime event setters
 * keep.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Math/CurveUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/generic/crc32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kAnimatorClassID = 95;
constexpr int kTransformClassID = 4;
// One callback for the whole process, not one per clip; null means nobody listens, so callers test
// it first.
DidModifyClipCallback gDidModifyClipCallback = nullptr;

// Grows the given range in place, so successive calls over different curve vectors accumulate into
// one result. An empty vector leaves it as it was.
template<class Curves>
void WidenByCurveRanges(const Curves& curves, std::pair<float, float>& range)
{
    for (const auto& record : curves)
    {
        const std::pair<float, float> own = record.curve.GetRange();
        range.first = std::min(range.first, own.first);
        range.second = std::max(range.second, own.second);
    }
}

// Linear search for the first record with this path, or end() if there is none. SetTransformCurve
// keeps a path to one record per vector by searching here before it adds, so one match is enough
// for it.
template<class Curves>
auto FindByPath(Curves& curves, const std::string& path)
{
    return std::find_if(curves.begin(), curves.end(), [&path](const auto& record) { return record.path == path; });
}

// Component index of the attribute's last letter, or -1.
int ComponentOf(const std::string& attribute, bool quaternion)
{
    // back() on an empty string is undefined, so this test has to come first.
    if (attribute.empty())
        return -1;
    switch (attribute.back())
    {
    case 'x':
        return 0;
    case 'y':
        return 1;
    case 'z':
        return 2;
    case 'w':
        // Only four-component rotations have a w; for Euler angles, positions and scales the
        // letter is rejected like any unknown one.
        return quaternion ? 3 : -1;
    default:
        return -1;
    }
}

// The first four values double as indices into kKindNames, so the order here and there must stay
// the same. kFloat has no entry in that table and must not be used as an index.
enum class CurveKind
{
    kRotation,
    kEuler,
    kPosition,
    kScale,
    kFloat,
};

// The two spellings under which a transform property is accepted, serialized and script-side, and
// the error for removing just one component of it.
struct TransformKindNames
{
    const char* whole;
    const char* scriptWhole;
    const char* removalMessage; // with the attribute for %s
};

const TransformKindNames kKindNames[] = {
    {"m_LocalRotation", "localRotation",
     "Can't remove individual animation rotation curve %s you must remove the entire animation curve with "
     "m_LocalRotation."},
    {"m_LocalEuler", "localEuler",
     "Can't remove individual rotation animation curve %s you must remove the entire animation curve with "
     "m_LocalEuler."},
    {"m_LocalPosition", "localPosition",
     "Can't remove individual position animation curve %s you must remove the entire animation curve with "
     "m_LocalPosition."},
    {"m_LocalScale", "localScale",
     "Can't remove individual scale animation curve %s you must remove the entire animation curve with "
     "m_LocalScale."},
};

// Sorts an attribute by prefix, so "m_LocalPosition.y" and "localPosition.y" both give kPosition.
// What matches no transform prefix, or belongs to another class, falls through to kFloat. Position
// asks for the exact Transform class ID, while the other kinds accept whatever IsTransformType
// does; "m_LocalPosition.x" on another transform type is therefore kept as a float curve.
CurveKind ChooseKind(int classID, const std::string& attribute)
{
    const bool transform = OrvaneEngine::Animation::IsTransformType(classID);
    auto begins = [&attribute](CurveKind kind)
    {
        const TransformKindNames& names = kKindNames[int(kind)];
        return BeginsWith(attribute, names.whole) || BeginsWith(attribute, names.scriptWhole);
    };
    if (transform && begins(CurveKind::kRotation))
        return CurveKind::kRotation;
    if (transform && begins(CurveKind::kEuler))
        return CurveKind::kEuler;
    if (classID == kTransformClassID && begins(CurveKind::kPosition))
        return CurveKind::kPosition;
    if (transform && begins(CurveKind::kScale))
        return CurveKind::kScale;
    return CurveKind::kFloat;
}

// False when nothing was there to remove (nothing is announced then).
template<class Records, class Value>
bool SetTransformCurve(AnimationClip& clip, Records& records, CurveKind kind, const std::string& path,
                       const std::string& attribute, const AnimationCurve* curve, const Value& defaultValue,
                       bool quaternion)
{
    auto found = FindByPath(records, path);
    const TransformKindNames& names = kKindNames[int(kind)];
    if (curve == nullptr)
    {
        // A record holds all components of a path in one curve, so a single component can't be
        // taken out. Removing "m_LocalScale" works; removing "m_LocalScale.x" logs the error and
        // changes nothing.
        if (attribute != names.whole && attribute != names.scriptWhole)
        {
            ErrorStringObject(Format(names.removalMessage, attribute.c_str()).c_str(), clip.GetInstanceID());
            return false;
        }
        if (found == records.end())
            return false;
        records.erase(found);
        return true;
    }
    if (found == records.end())
    {
        records.emplace_back();
        records.back().path = path;
        // emplace_back may have moved the vector's storage, so the iterator is taken afresh.
        found = records.end() - 1;
    }
    // For "localRotation.w" this gives 3 and for "m_LocalPosition.y" 1. The bare property name
    // ends in some other letter and gives -1, so a curve can only be assigned one component at a
    // time.
    const int component = ComponentOf(attribute, quaternion);
    if (component < 0)
    {
        ErrorStringObject(("Can't assign curve because " + attribute + " is not a valid Transform property.").c_str(),
                          clip.GetInstanceID());
        return true;
    }
    CombineCurve(*curve, component, found->curve, defaultValue);
    // The combined curve has a single pair of infinity modes for all its components. The x
    // component decides them; those given with y, z or w are ignored.
    if (component == 0)
    {
        found->curve.SetPreInfinity(curve->GetPreInfinity());
        found->curve.SetPostInfinity(curve->GetPostInfinity());
    }
    return true;
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(AnimationClip, false)

AnimationClip::AnimationClip(MemLabelIdentifier label, ObjectCreationMode mode)
    : Motion(label, mode), m_ClipAllocator(4096)
{
    m_Bounds.m_Center = Vector3f(0, 0, 0);
    m_Bounds.m_Extent = Vector3f(0, 0, 0);
}

AnimationClip::~AnimationClip()
{
    // The muscle clip's pointer and bindings are cleared together with the allocator holding it,
    // before the members themselves are destroyed.
    DropMuscleClip();
    m_AnimationStates.clear();
}

void AnimationClip::InitializeClass()
{
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
    // The legacy states hear of every change to the clips they play.
    AnimationState::InitializeClass();
}

void AnimationClip::CleanupClass()
{
    AnimationState::CleanupClass();
}

void RegisterClass_AnimationClip()
{
    RegisterInitializeClassCallback(AnimationClip::kClassID, &AnimationClip::RegisterClass,
                                    &AnimationClip::InitializeClass, nullptr, &AnimationClip::CleanupClass);
}

// ---- Changes ----

void AnimationClip::AnnounceChange()
{
    NotifyObjectUsers(kDidModifyMotion);
    // The inverted pair is the "not computed" mark that GetRange looks for. It is set before the
    // callback runs, so a listener that asks for the range gets one computed from the changed
    // data.
    m_CachedRange = {kInfinity, -kInfinity};
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_AnimationStates);
}

void AnimationClip::DropMuscleClip()
{
    // The muscle clip's memory belongs to m_ClipAllocator, so the pointer and size must go before
    // the Reset; otherwise GetRuntimeAsset would hand out freed memory. The bindings describe that
    // clip's curves and have no meaning without it.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

void AnimationClip::ClipWasModified(bool dropMuscleClip)
{
    // Dropping comes before the announcement, so whoever is notified already finds the clip
    // without its runtime asset.
    if (dropMuscleClip)
        DropMuscleClip();
    AnnounceChange();
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback callback)
{
    gDidModifyClipCallback = callback;
}

// A load writes the members directly and bypasses the editing methods, so the change is announced
// here once the base class is done. This also discards a range cached from the earlier contents.
void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AnnounceChange();
}

void AnimationClip::MainThreadCleanup()
{
    // The callback needs the list to reach the states that still play this clip, so it runs before
    // the list is cleared. The null clip tells it that the clip is going away rather than
    // changing.
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(nullptr, m_AnimationStates);
    m_AnimationStates.clear();
    NotifyObjectUsers(kDidDeleteMotion);
    Super::MainThreadCleanup();
}

void AnimationClip::SetName(const char* name)
{
    // A copy of its own, since the base call may replace the storage behind GetName. Setting the
    // same name again then notifies nobody. A rename leaves curves and events alone, so the range
    // cache and the states are not involved.
    const std::string old = GetName();
    Super::SetName(name);
    if (old != GetName())
        NotifyObjectUsers(kDidModifyMotion);
}

// ---- Range and rate ----

std::pair<float, float> AnimationClip::GetRange()
{
    // Anything but the inverted infinities is a finished result. Code that changes curve or event
    // times through the non-const getters must call ClipWasModified, or the old range keeps being
    // returned.
    if (!(m_CachedRange.first == kInfinity && m_CachedRange.second == -kInfinity))
        return m_CachedRange;
    std::pair<float, float> range{kInfinity, -kInfinity};
    WidenByCurveRanges(m_RotationCurves, range);
    WidenByCurveRanges(m_EulerCurves, range);
    WidenByCurveRanges(m_PositionCurves, range);
    WidenByCurveRanges(m_ScaleCurves, range);
    WidenByCurveRanges(m_FloatCurves, range);
    // An object reference holds its value after its last key, so the range is extended by one
    // frame to let that key show. With a last key at 1.0 and 60 samples per second the end is
    // about 1.0167. Only the first and last keys are read, which requires keys in time order.
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        range.first = std::min(range.first, record.curve.front().time);
        range.second = std::max(range.second, record.curve.back().time + 1.0f / m_SampleRate);
    }
    // The events are sorted by time, so the two ends of the list bound them all.
    if (!m_Events.empty())
    {
        range.first = std::min(range.first, m_Events.front().time);
        range.second = std::max(range.second, m_Events.back().time);
    }
    // With no curves and no events the range is still inverted. It becomes 0 to 1, which also
    // keeps the "not computed" mark out of the cache.
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

// An animator clip with a muscle clip lasts from its start to its stop time. Otherwise the length
// is the end of the range, not its width: curves running from 1 to 3 seconds give a length of 3.
float AnimationClip::GetLength()
{
    if (!m_Legacy && m_MuscleClip != nullptr)
        return GetAverageDuration();
    return GetRange().second;
}

void AnimationClip::SetSampleRate(float rate)
{
    // The rate is a divisor in GetRange, so zero, negative and tiny values are refused and the old
    // rate stays. A NaN fails this comparison and is refused as well.
    if (rate >= 0.00001f)
    {
        m_SampleRate = rate;
        return;
    }
    DebugStringToFile("Framerate of 0 or less is not allowed", 0, "", __LINE__, kLogModeLog, GetInstanceID());
}

// ---- Motion ----

float AnimationClip::GetAverageDuration()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0, 0, 0);
    const math::float4& v = m_MuscleClip->m_AverageSpeed;
    return Vector3f(v.x(), v.y(), v.z());
}

// Scales the linear speed up by the turning rate: |v| * (1 + (w/2)^2). With v = (3, 0, 4) and w =
// 1 the length is 5 and the result 5 * 1.25 = 6.25. A clip that turns in place has |v| = 0 and
// gives 0, as does one without a muscle clip.
float AnimationClip::GetApparentSpeed()
{
    const Vector3f v = GetAverageSpeed();
    const float w = GetAverageAngularSpeed();
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const double half = double(w) / 2.0;
    return float(double(length) * (1.0 + half * half));
}

// Muscles are recognized by the CRC-32 of the attribute name, which FindMuscleIndex turns into a
// channel index. Indices up to 13 don't count, so a clip with root curves alone is not taken for
// humanoid.
bool AnimationClip::HasHumanoidFloatCurves() const
{
    for (const FloatCurve& record : m_FloatCurves)
        if (record.classID == kAnimatorClassID &&
            torvik::animation::FindMuscleIndex(torvik::crc32(record.attribute.c_str(), record.attribute.size())) > 13)
            return true;
    return false;
}

bool AnimationClip::HasAnimatorBindings() const
{
    for (const OrvaneEngine::Animation::GenericBinding& binding : m_ClipBindingConstant.genericBindings)
        if (binding.classID == kAnimatorClassID)
            return true;
    return false;
}

// Either source is enough: the editable float curves, or the bindings that come with a muscle
// clip. A clip whose curves were stripped but whose muscle clip remains can still be recognized.
bool AnimationClip::IsHumanMotion()
{
    return HasHumanoidFloatCurves() || (m_MuscleClip != nullptr && HasAnimatorBindings());
}

bool AnimationClip::IsLooping()
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

// Finds the first reason against retargeting; none means success. The legacy test comes first, so
// a legacy clip is refused even if it has a muscle clip. An m_IndexArray entry of -1 means that no
// curve drives the channel, so one other value from kGoalChannel onward is enough to accept the
// clip.
bool AnimationClip::ValidateIfRetargetable(bool showWarning)
{
    const char* reason = nullptr;
    const torvik::animation::ClipMuscleConstant* muscle = GetRuntimeAsset();
    if (m_Legacy)
        reason = "it is a legacy clip";
    else if (muscle == nullptr)
        // A clip whose stored muscle clip was refused at load keeps its curves and bindings.
        reason = HasHumanoidFloatCurves() || HasAnimatorBindings() ? "its muscle clip is missing"
                                                                   : "it animates no humanoid muscles";
    else if (std::none_of(muscle->m_IndexArray + torvik::animation::kGoalChannel,
                          muscle->m_IndexArray + torvik::animation::kClipMuscleChannelCount,
                          [](int32_t curve) { return curve != -1; }))
        reason = "it animates no humanoid muscles";
    if (reason == nullptr)
        return true;
    if (showWarning)
        DebugStringToFile(Format("AnimationClip '%s' can't be retargeted: %s.", GetName(), reason).c_str(), 0, "",
                          __LINE__, kLogModeScriptWarning, GetInstanceID());
    return false;
}

dynamic_array<PPtr<AnimationClip>> AnimationClip::GetAnimationClips()
{
    dynamic_array<PPtr<AnimationClip>> clips;
    clips.push_back(PPtr<AnimationClip>(this));
    return clips;
}

// ---- Curves ----

void AnimationClip::ClearCurves()
{
    // Only curves are emptied; events stay. The muscle clip is dropped too, since it would
    // otherwise go on playing what was just removed.
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

// Rewrites the rotation keys in place and tells only the callback. The cached range, the muscle
// clip and the object's users are left as they are, unlike after ClipWasModified.
void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        EnsureQuaternionContinuityAndRecalculateSlope(record.curve);
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_AnimationStates);
}

// Adds, replaces or removes one curve, routed by ChooseKind to the matching vector. Transform
// kinds merge a single component into the path's shared record, while float curves are replaced
// whole. A caller making many changes can pass notify as false and call ClipWasModified once at
// the end; until then the cached range is stale.
void AnimationClip::SetCurve(const std::string& path, int classID, PPtr<MonoScript> script,
                             const std::string& attribute, const AnimationCurve* curve, bool, bool notify)
{
    if (!IsLegacy())
    {
        ErrorStringObject("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips", GetInstanceID());
        return;
    }
    if (classID == -1)
    {
        ErrorStringObject("Can't assign curve because the type does not inherit from Component.", GetInstanceID());
        return;
    }
    bool changed = true;
    // The value passed with each transform kind is its neutral pose: the identity rotation, zero
    // angles, zero position and unit scale. A zero default for scale would collapse the object
    // along components that have no curve yet.
    switch (ChooseKind(classID, attribute))
    {
    case CurveKind::kRotation:
        changed = SetTransformCurve(*this, m_RotationCurves, CurveKind::kRotation, path, attribute, curve,
                                    Quaternionf(0, 0, 0, 1), true);
        break;
    case CurveKind::kEuler:
        changed = SetTransformCurve(*this, m_EulerCurves, CurveKind::kEuler, path, attribute, curve, Vector3f(0, 0, 0),
                                    false);
        break;
    case CurveKind::kPosition:
        changed = SetTransformCurve(*this, m_PositionCurves, CurveKind::kPosition, path, attribute, curve,
                                    Vector3f(0, 0, 0), false);
        break;
    case CurveKind::kScale:
        changed = SetTransformCurve(*this, m_ScaleCurves, CurveKind::kScale, path, attribute, curve, Vector3f(1, 1, 1),
                                    false);
        break;
    case CurveKind::kFloat:
    {
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(),
                                  [&](const FloatCurve& record)
                                  {
                                      // All four parts form the identity of a float curve. Scripts
                                      // can share a class ID and an attribute name, so without the
                                      // script's instance ID one script's curve would overwrite
                                      // another's.
                                      return record.classID == classID && record.path == path &&
                                             record.attribute == attribute &&
                                             record.script.GetInstanceID() == script.GetInstanceID();
                                  });
        if (curve == nullptr)
        {
            changed = found != m_FloatCurves.end();
            if (changed)
                m_FloatCurves.erase(found);
        }
        else if (found != m_FloatCurves.end())
            found->curve = *curve;
        else
        {
            FloatCurve record;
            record.path = path;
            record.attribute = attribute;
            record.classID = classID;
            record.script = script;
            record.curve = *curve;
            m_FloatCurves.push_back(std::move(record));
        }
        break;
    }
    }
    // Removing a curve that isn't there leaves the muscle clip and the cache intact.
    if (!changed || !notify)
        return;
    ClipWasModified(true);
    // ClipWasModified has just emptied the cache; this fills it again now instead of at the next
    // query.
    GetRange();
}

// ---- Events ----

namespace
{
// Compared inline: a walk compares every event's name with the last one no script answered,
// and names are short. Names of 4 to 16 bytes compare as two words each, overlapping in the
// middle when the size is not twice the word's; no byte past either name is read.
template<class Word>
[[gnu::always_inline]] inline bool SameEnds(const char* x, const char* y, size_t size)
{
    // memcpy allows reads at unaligned addresses. The size must lie between one and two words:
    // with 6 bytes and a 4-byte word, bytes 0-3 and 2-5 are compared. A longer name would leave
    // its middle unchecked, and a shorter one would make the second offset wrap.
    Word a, b, c, d;
    std::memcpy(&a, x, sizeof(Word));
    std::memcpy(&b, y, sizeof(Word));
    std::memcpy(&c, x + size - sizeof(Word), sizeof(Word));
    std::memcpy(&d, y + size - sizeof(Word), sizeof(Word));
    return ((a ^ b) | (c ^ d)) == 0;
}

[[gnu::always_inline]] inline bool SameEventName(const std::string& a, const std::string& b)
{
    const size_t size = a.size();
    // Equal sizes are a precondition for what follows, since each branch reads both names with the
    // one size.
    if (size != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    if (size > 16)
        return std::memcmp(x, y, size) == 0;
    if (size >= 8)
        return SameEnds<uint64_t>(x, y, size);
    if (size >= 4)
        return SameEnds<uint32_t>(x, y, size);
    for (size_t i = 0; i < size; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}
} // namespace

// Calls the events between two clip times in playing order. Forward from 0.2 to 0.5 fires events
// at 0.3 and 0.5 but not the one at 0.2, which belonged to the step before; backward from 0.5 to
// 0.2 fires 0.3 and then 0.2. When the times run against the playing direction, the clip has
// wrapped and the walk is split in two.
void AnimationClip::FireAnimationEvents(float lastTime, float currentTime, Orvane::Component& target,
                                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo,
                                        bool reverse)
{
    const float a = lastTime;
    const float b = currentTime;
    if (a == b)
        return;
    // Without a script on the object no call can be made, and nothing of the walk is seen.
    if (m_Events.empty() || !HasAnimationEventReceivers(target))
        return;
    // The list's size is read again before every step: a receiver may shorten it (the walk
    // ends at the new end) or add to it (the storage may move; the positions stay the walk's).
    const size_t n = m_Events.size();
    // A name that no script of the object answers to is not looked up again while the walk calls
    // nothing: an event FireEvent would find no method for does nothing, and only a call into a
    // script can change the object's scripts or its active state, so every call forgets the name.
    std::string unanswered;
    // A separate flag, because the string holds nothing to compare with until a look-up has
    // failed.
    bool haveUnanswered = false;
    auto look = [&](size_t i)
    {
        const std::string& name = m_Events[i].functionName;
        if (!HasAnimationEventReceiver(target, name.c_str()))
        {
            unanswered = name;
            haveUnanswered = true;
            return;
        }
        haveUnanswered = false;
        // Fired from a copy: a receiver that adds events may move the storage under the call.
        AnimationEvent event = m_Events[i];
        FireEvent(event, target, nullptr, stateInfo, clipInfo);
    };
    // The test of the name is kept in the walk's loop; the look-up and the call are not.
    auto fire = [&](size_t i) __attribute__((always_inline))
    {
        if (!haveUnanswered || !SameEventName(m_Events[i].functionName, unanswered))
            look(i);
    };
    // Both limits matter: n keeps events added by a receiver out of this walk, and the current
    // size guards against a list that became shorter.
    auto inRange = [this, n](size_t i) { return i < n && i < m_Events.size(); };
    if (!reverse)
    {
        if (a < b)
        {
            for (size_t i = 0; inRange(i); ++i)
            {
                // The time is copied before the call, since a receiver may change or move the
                // events. Ascending order is what allows the break at the first event past the
                // end.
                const float t = m_Events[i].time;
                if (t > b)
                    break;
                if (t > a)
                    fire(i);
            }
            return;
        }
        // Wrapped forward: first the tail after the last time, then the head before the current
        // one. From 0.9 to 0.1 with events at 0.05, 0.5 and 0.95, this fires 0.95, then 0.05, and
        // skips 0.5.
        for (size_t i = 0; inRange(i); ++i)
            if (m_Events[i].time > a)
                fire(i);
        for (size_t i = 0; inRange(i); ++i)
            if (m_Events[i].time < b)
                fire(i);
        return;
    }
    if (b < a)
    {
        // The test reads i before lowering it, so the body sees n-1 down to 0 and the unsigned
        // index never wraps inside it.
        for (size_t i = n; i-- > 0;)
        {
            // Skips rather than stops: after the list has shrunk, lower positions may still be
            // valid.
            if (!inRange(i))
                continue;
            const float t = m_Events[i].time;
            if (t < a && t >= b)
                fire(i);
            if (t <= b)
                break;
        }
        return;
    }
    // Wrapped backward, the mirror of the forward case: from 0.1 to 0.9, events before 0.1 fire in
    // descending order, then those after 0.9, again from the end.
    for (size_t i = n; i-- > 0;)
        if (inRange(i) && m_Events[i].time < a)
            fire(i);
    for (size_t i = n; i-- > 0;)
        if (inRange(i) && m_Events[i].time > b)
            fire(i);
}

void AnimationClip::SetRuntimeEvents(const Events& events)
{
    // GetEvents returns a reference to this very list, so a caller may pass it back; then only the
    // sort and the announcement are needed.
    if (&events != &m_Events)
        m_Events = events;
    // FireAnimationEvents and GetRange depend on this order. std::sort is not stable, so events at
    // equal times may change places.
    std::sort(m_Events.begin(), m_Events.end(),
              [](const AnimationEvent& l, const AnimationEvent& r) { return l.time < r.time; });
    AnnounceChange();
}

void AnimationClip::AddRuntimeEvent(const AnimationEvent& event)
{
    // Finds the first event not earlier than the new one, which keeps the list sorted without a
    // full sort. Added to events at 1, 2 and 3, a second event at 2 goes in front of the existing
    // one.
    auto position = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                                     [](const AnimationEvent& e, float time) { return e.time < time; });
    m_Events.insert(position, event);
    AnnounceChange();
}

// ---- Muscle clip ----

torvik::animation::ClipMuscleConstant* AnimationClip::GetRuntimeAsset()
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

// Keeps pointer and size in step: either both are set or both are empty, whichever argument was
// missing. No change is announced and the allocator is not touched, so a caller that needs
// listeners told must call ClipWasModified without dropping the clip.
void AnimationClip::SetMuscleClip(torvik::animation::ClipMuscleConstant* clip, uint32_t size)
{
    m_MuscleClip = size != 0 ? clip : nullptr;
    m_MuscleClipSize = m_MuscleClip != nullptr ? size : 0;
}

void AnimationClip::GetStats(AnimationClipStats& stats)
{
    // Cleared first, so a clip without a muscle clip reports zeros rather than the caller's old
    // numbers.
    stats = AnimationClipStats{};
    stats.size = int(m_MuscleClipSize);
    if (m_MuscleClip == nullptr || m_MuscleClipSize == 0)
        return;
    // The per-kind counters count bindings, while totalCurves counts the scalar curves behind
    // them. One position, one quaternion and one muscle binding give a total of 3 + 4 + 1 = 8.
    for (const OrvaneEngine::Animation::GenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        if (binding.classID == kTransformClassID)
        {
            switch (binding.attribute)
            {
            case 1:
                stats.positionCurves++;
                stats.totalCurves += 3;
                break;
            case 2:
                stats.quaternionCurves++;
                stats.totalCurves += 4;
                break;
            case 3:
                stats.scaleCurves++;
                stats.totalCurves += 3;
                break;
            case 4:
                stats.eulerCurves++;
                stats.totalCurves += 3;
                break;
            default:
                break;
            }
        }
        else if (binding.isPPtrCurve)
        {
            stats.pptrCurves++;
            stats.totalCurves++;
        }
        else
        {
            (OrvaneEngine::Animation::IsMuscleBinding(binding) ? stats.muscleCurves : stats.genericCurves)++;
            stats.totalCurves++;
        }
    }
    // These counts come from the clip's own storage, split by how the curves are kept, and stay
    // zero when it holds no clip data.
    if (const torvik::animation::Clip* clip = m_MuscleClip->m_Clip.Get())
    {
        stats.constantCurves = int(clip->m_ConstantClip.curveCount);
        stats.denseCurves = int(clip->m_DenseClip.m_CurveCount);
        stats.streamCurves = int(clip->m_StreamedClip.curveCount);
    }
}

// Produces one compressed entry per rotation curve, in the same order; the other curve kinds are
// not part of this. Negative key times are only reported, at most once per call, and the curve is
// still compressed.
void AnimationClip::CompressCurves(std::vector<CompressedAnimationCurve>& out)
{
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // Looking at the first key alone is enough because keys are in time order. The small
        // tolerance lets rounding just below zero pass without a warning.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            DebugStringToFile(Format("Animation Clip %s contains negative time keys. This may cause your animation to "
                                     "look wrong, as negative time keys are not supported in compressed animation "
                                     "clips!",
                                     GetName())
                                  .c_str(),
                              0, "", __LINE__, kLogModeLog, GetInstanceID());
        }
        out[i].CompressQuatCurve(m_RotationCurves[i]);
    }
}

// The counterpart of CompressCurves: the rotation list takes the input's size and each record is
// filled from the entry at its index. Nothing is announced here, so the caller has to see to that
// if the clip is already in use.
void AnimationClip::DecompressCurves(const std::vector<CompressedAnimationCurve>& in)
{
    m_RotationCurves.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i].DecompressQuatCurve(m_RotationCurves[i]);
}
