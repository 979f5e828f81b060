#pragma once
// Keyframe and AnimationCurve (script side): a float curve usable anywhere, over the engine's
// curve, which keeps its keys sorted by time. A curve whose native curve is gone raises the
// null-reference error "GetRef"; an index outside the keys raises the out-of-range error named
// after the member.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <optional>
#include <vector>

template<class T>
class AnimationCurveTpl;

namespace OrvaneEngine
{
// Four floats in the native key's order, so arrays of them copy as they stand.
struct Keyframe
{
    Keyframe() = default;
    Keyframe(float time, float value) : m_Time(time), m_Value(value) {}
    Keyframe(float time, float value, float inTangent, float outTangent)
        : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent)
    {
    }

    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() const { return m_Value; }
    void set_value(float value) { m_Value = value; }
    float get_inTangent() const { return m_InTangent; }
    void set_inTangent(float value) { m_InTangent = value; }
    float get_outTangent() const { return m_OutTangent; }
    void set_outTangent(float value) { m_OutTangent = value; }
    // Tangent modes are an authoring notion the runtime never stores.
    int get_tangentMode() const { return 0; }
    void set_tangentMode(int) {}

    float m_Time = 0.0f;
    float m_Value = 0.0f;
    float m_InTangent = 0.0f;
    float m_OutTangent = 0.0f;
};

class AnimationCurve : public MonoObject
{
public:
    AnimationCurve();
    explicit AnimationCurve(const std::vector<Keyframe>& keys);
    ~AnimationCurve() override;
    AnimationCurve(const AnimationCurve&) = delete;
    AnimationCurve& operator=(const AnimationCurve&) = delete;

    float Evaluate(float time) const;
    std::vector<Keyframe> get_keys() const;
    // Sorted by time; keys whose time or value is not finite are dropped. Null clears nothing.
    void set_keys(const std::optional<std::vector<Keyframe>>& keys) const;
    // The new key's index, or -1 when a key has that time already.
    int AddKey(float time, float value) const;
    int AddKey(const Keyframe& key) const;
    int MoveKey(int index, const Keyframe& key) const;
    void RemoveKey(int index) const;
    Keyframe get_Item(int index) const;
    int get_length() const;
    void SmoothTangents(int index, float weight) const;
    int get_preWrapMode() const;
    void set_preWrapMode(int value) const;
    int get_postWrapMode() const;
    void set_postWrapMode(int value) const;

    static ScriptRef<AnimationCurve> Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static ScriptRef<AnimationCurve> EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // The native curve (raises "GetRef" when it is gone); clips and particle values read it.
    // Inline, so that a binding's call reaches the curve without a second call; the raise is
    // out of line.
    AnimationCurveTpl<float>& NativeCurve() const
    {
        if (m_Ptr == nullptr)
            RaiseGone();
        return *m_Ptr;
    }
    // The finaliser's work; a later call raises "GetRef".
    void Cleanup();

    static void Register();

private:
    [[noreturn]] static void RaiseGone();

    AnimationCurveTpl<float>* m_Ptr = nullptr;
};
} // namespace OrvaneEngine
