/*
 * Implements the script-side animation curve as an owner of one native float curve, created with
 * the object and freed by Cleanup or the destructor. Script calls arrive at the small Curve_
 * functions, which forward to the methods of AnimationCurve; those fetch the native curve, check
 * any key index and then do the work. Keys are converted field by field at this border. Once the
 * native curve is freed, the methods that need it raise the null-reference error.
 */
#include "scripting-api/Animation/AnimationCurve.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/CurveUtility.h"
#include "scripting-api/EngineClassRegistration.h"

#include <algorithm>
#include <cstddef>

namespace OrvaneEngine
{
// Script keys and native keys are one layout: arrays cross by copy.
static_assert(sizeof(Keyframe) == sizeof(KeyframeTpl<float>));
// Equal size alone would still pass if two floats changed places, so each offset is pinned too;
// this is also where the script's tangents are matched to the native slopes.
static_assert(offsetof(Keyframe, m_Time) == offsetof(KeyframeTpl<float>, time));
static_assert(offsetof(Keyframe, m_Value) == offsetof(KeyframeTpl<float>, value));
static_assert(offsetof(Keyframe, m_InTangent) == offsetof(KeyframeTpl<float>, inSlope));
static_assert(offsetof(Keyframe, m_OutTangent) == offsetof(KeyframeTpl<float>, outSlope));

namespace
{
KeyframeTpl<float> NativeKey(const Keyframe& key)
{
    KeyframeTpl<float> native;
    native.time = key.m_Time;
    native.value = key.m_Value;
    native.inSlope = key.m_InTangent;
    native.outSlope = key.m_OutTangent;
    return native;
}

Keyframe ScriptKey(const KeyframeTpl<float>& key)
{
    return Keyframe(key.time, key.value, key.inSlope, key.outSlope);
}

// Valid indices run from 0 to the key count less one: with three keys, 0 to 2 pass while -1 and 3
// raise. An empty curve refuses every index. The member text names the failing call in the error.
void CheckKeyIndex(const AnimationCurveTpl<float>& curve, int index, const char* member)
{
    if (index < 0 || index >= curve.GetKeyCount())
        throw System::IndexOutOfRangeException(member);
}

// --- internal calls ------------------------------------------------------------------------

float Curve_Evaluate(AnimationCurve* self, float time)
{
    return self->Evaluate(time);
}

int Curve_AddKey(AnimationCurve* self, float time, float value)
{
    return self->AddKey(time, value);
}

int Curve_AddKeyInternal(AnimationCurve* self, const Keyframe& key)
{
    return self->AddKey(key);
}

int Curve_MoveKey(AnimationCurve* self, int index, const Keyframe& key)
{
    return self->MoveKey(index, key);
}

void Curve_RemoveKey(AnimationCurve* self, int index)
{
    self->RemoveKey(index);
}

// A Keyframe travels by reference in these calls, so the key is written into the caller's storage
// instead of being returned.
void Curve_GetKeyInternal(AnimationCurve* self, int index, Keyframe& key)
{
    key = self->get_Item(index);
}

int Curve_GetLength(AnimationCurve* self)
{
    return self->get_length();
}

void Curve_SmoothTangents(AnimationCurve* self, int index, float weight)
{
    self->SmoothTangents(index, weight);
}

int Curve_GetPreWrapMode(AnimationCurve* self)
{
    return self->get_preWrapMode();
}

void Curve_SetPreWrapMode(AnimationCurve* self, int value)
{
    self->set_preWrapMode(value);
}

int Curve_GetPostWrapMode(AnimationCurve* self)
{
    return self->get_postWrapMode();
}

void Curve_SetPostWrapMode(AnimationCurve* self, int value)
{
    self->set_postWrapMode(value);
}

void Curve_Cleanup(AnimationCurve* self)
{
    self->Cleanup();
}
} // namespace

AnimationCurve::AnimationCurve() : m_Ptr(new AnimationCurveTpl<float>()) {}

// Delegating to the default constructor gives set_keys a native curve to fill. It also means the
// destructor runs and frees that curve if set_keys throws.
AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) : AnimationCurve()
{
    set_keys(keys);
}

AnimationCurve::~AnimationCurve()
{
    Cleanup();
}

// Clearing the pointer is what makes a second call harmless, which matters because the destructor
// calls this again after a script's own Cleanup.
void AnimationCurve::Cleanup()
{
    delete m_Ptr;
    m_Ptr = nullptr;
}

void AnimationCurve::RaiseGone()
{
    throw System::NullReferenceException("GetRef");
}

float AnimationCurve::Evaluate(float time) const
{
    return NativeCurve().Evaluate(time);
}

std::vector<Keyframe> AnimationCurve::get_keys() const
{
    const AnimationCurveTpl<float>& curve = NativeCurve();
    std::vector<Keyframe> keys;
    keys.reserve(static_cast<std::size_t>(curve.GetKeyCount()));
    for (const KeyframeTpl<float>& key : curve.GetKeys())
        keys.push_back(ScriptKey(key));
    return keys;
}

// Const because only the native curve changes, not the pointer to it. The old keys are replaced as
// a whole, so keys missing from the new list are gone.
void AnimationCurve::set_keys(const std::optional<std::vector<Keyframe>>& keys) const
{
    AnimationCurveTpl<float>& curve = NativeCurve();
    std::vector<KeyframeTpl<float>> native;
    if (keys)
    {
        native.reserve(keys->size());
        for (const Keyframe& key : *keys)
            native.push_back(NativeKey(key));
    }
    // Stable, so keys of equal time keep the script's order; Assign strips and empties caches.
    std::stable_sort(native.begin(), native.end(),
                     [](const KeyframeTpl<float>& a, const KeyframeTpl<float>& b) { return a.time < b.time; });
    // The range is half open, with the end pointer one past the last key, and native may go away
    // afterwards because its lifetime ends with this call.
    curve.Assign(native.data(), native.data() + native.size());
}

// A bare time and value carry no slopes, so this goes through the helper that smooths tangents;
// the Keyframe overload hands over the key's own slopes instead.
int AnimationCurve::AddKey(float time, float value) const
{
    return AddKeySmoothTangents(NativeCurve(), time, value);
}

int AnimationCurve::AddKey(const Keyframe& key) const
{
    return NativeCurve().AddKey(NativeKey(key));
}

// Keys are kept in time order, so a key given a new time can land in another place. Callers should
// go on with the returned index, not the one they passed.
int AnimationCurve::MoveKey(int index, const Keyframe& key) const
{
    AnimationCurveTpl<float>& curve = NativeCurve();
    CheckKeyIndex(curve, index, "MoveKey");
    return MoveCurveKey(curve, index, NativeKey(key));
}

void AnimationCurve::RemoveKey(int index) const
{
    AnimationCurveTpl<float>& curve = NativeCurve();
    CheckKeyIndex(curve, index, "RemoveKey");
    // The end index is excluded: removing key 2 asks for the range 2 to 3 and takes out that one
    // key.
    curve.RemoveKeys(index, index + 1);
}

Keyframe AnimationCurve::get_Item(int index) const
{
    const AnimationCurveTpl<float>& curve = NativeCurve();
    CheckKeyIndex(curve, index, "GetKey");
    return ScriptKey(curve.GetKey(index));
}

int AnimationCurve::get_length() const
{
    return NativeCurve().GetKeyCount();
}

void AnimationCurve::SmoothTangents(int index, float weight) const
{
    AnimationCurveTpl<float>& curve = NativeCurve();
    CheckKeyIndex(curve, index, "SmoothTangents");
    // Changes the slopes of an existing key only after the index check, since the helper is handed
    // the index as it stands.
    RecalculateSplineSlope(curve, index, weight);
}

int AnimationCurve::get_preWrapMode() const
{
    return NativeCurve().GetPreInfinity();
}

void AnimationCurve::set_preWrapMode(int value) const
{
    NativeCurve().SetPreInfinity(value);
}

int AnimationCurve::get_postWrapMode() const
{
    return NativeCurve().GetPostInfinity();
}

void AnimationCurve::set_postWrapMode(int value) const
{
    NativeCurve().SetPostInfinity(value);
}

// Both keys get the slope of the straight line between them on the sides that face each other.
// From (0, 1) to (2, 5) the tangent is (5 - 1) / (2 - 0) = 2, used as the first key's out tangent
// and the last key's in tangent; the outer sides stay 0. The division is done in double and
// rounded once at the end.
ScriptRef<AnimationCurve> AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    const float tangent = static_cast<float>((static_cast<double>(valueEnd) - static_cast<double>(valueStart)) /
                                             (static_cast<double>(timeEnd) - static_cast<double>(timeStart)));
    return Scripting::New<AnimationCurve>(
        std::vector<Keyframe>{{timeStart, valueStart, 0.0f, tangent}, {timeEnd, valueEnd, tangent, 0.0f}});
}

// All slopes are zero, so the curve leaves the first key flat and arrives flat at the last.
ScriptRef<AnimationCurve> AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    return Scripting::New<AnimationCurve>(
        std::vector<Keyframe>{{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}});
}

void AnimationCurve::Register()
{
    EngineClassBuilder("OrvaneEngine", "AnimationCurve").Sealed().Serializable().CppType<AnimationCurve>();
    // The names starting with INTERNAL_CALL_ belong to the calls that pass a Keyframe by
    // reference; the plain names take simple values.
    InternalCallBinder<AnimationCurve*>("OrvaneEngine.AnimationCurve")
        .Instance<&Curve_Cleanup>("Cleanup")
        .Instance<&Curve_Evaluate>("Evaluate")
        .Instance<&Curve_AddKey>("AddKey")
        .Instance<&Curve_AddKeyInternal>("INTERNAL_CALL_AddKey_Internal")
        .Instance<&Curve_MoveKey>("INTERNAL_CALL_MoveKey")
        .Instance<&Curve_RemoveKey>("RemoveKey")
        .Instance<&Curve_GetKeyInternal>("INTERNAL_CALL_GetKey_Internal")
        .Instance<&Curve_GetLength>("get_length")
        .Instance<&Curve_SmoothTangents>("SmoothTangents")
        .Instance<&Curve_GetPreWrapMode>("get_preWrapMode")
        .Instance<&Curve_SetPreWrapMode>("set_preWrapMode")
        .Instance<&Curve_GetPostWrapMode>("get_postWrapMode")
        .Instance<&Curve_SetPostWrapMode>("set_postWrapMode");
}
} // namespace OrvaneEngine
