#pragma once
// The value records through which scripts read and write the animated settings of the particle
// modules: a scalar as a constant, a curve, or a random choice between two of either; a colour
// the same way over gradients; and one timed burst of emission. They are plain records; the
// module structs convert them for the native modules, which keep their own copies.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Color.h"
#include "scripting-api/Gradient.h"

#include <cstddef>
#include <cstdint>
#include <utility>

struct MonoMinMaxCurve;
struct MonoMinMaxGradient;

namespace OrvaneEngine
{
enum class ParticleSystemCurveMode : int
{
    Constant = 0,
    Curve = 1,
    TwoCurves = 2,
    TwoConstants = 3,
};

enum class ParticleSystemGradientMode : int
{
    Color = 0,
    Gradient = 1,
    TwoColors = 2,
    TwoGradients = 3,
};

class MinMaxCurve
{
public:
    // Mode 0 with constant 0.
    MinMaxCurve() = default;
    MinMaxCurve(float constant);
    MinMaxCurve(float multiplier, ScriptRef<AnimationCurve> curve);
    MinMaxCurve(float multiplier, ScriptRef<AnimationCurve> min, ScriptRef<AnimationCurve> max);
    MinMaxCurve(float min, float max);

    ParticleSystemCurveMode get_mode() const { return m_Mode; }
    void set_mode(ParticleSystemCurveMode value) { m_Mode = value; }
    float get_curveScalar() const { return m_CurveScalar; }
    void set_curveScalar(float value) { m_CurveScalar = value; }
    const ScriptRef<AnimationCurve>& get_curveMin() const { return m_CurveMin; }
    void set_curveMin(ScriptRef<AnimationCurve> value) { m_CurveMin = std::move(value); }
    const ScriptRef<AnimationCurve>& get_curveMax() const { return m_CurveMax; }
    void set_curveMax(ScriptRef<AnimationCurve> value) { m_CurveMax = std::move(value); }
    float get_constantMin() const { return m_ConstantMin; }
    void set_constantMin(float value) { m_ConstantMin = value; }
    float get_constantMax() const { return m_ConstantMax; }
    void set_constantMax(float value) { m_ConstantMax = value; }

    // The native form: the curves are the script curves' own (null for a null reference; a
    // finalised curve raises "GetRef"). The record lives no longer than this value.
    MonoMinMaxCurve ToNative() const;
    // Mode and constants; the curves stay null (the native side hands out no curves).
    static MinMaxCurve FromNative(const MonoMinMaxCurve& native);

private:
    ParticleSystemCurveMode m_Mode = ParticleSystemCurveMode::Constant;
    float m_CurveScalar = 0.0f;
    ScriptRef<AnimationCurve> m_CurveMin;
    ScriptRef<AnimationCurve> m_CurveMax;
    float m_ConstantMin = 0.0f;
    float m_ConstantMax = 0.0f;
};

class MinMaxGradient
{
public:
    // Mode 0 with colour (0, 0, 0, 0).
    MinMaxGradient() = default;
    MinMaxGradient(const Color& color);
    MinMaxGradient(ScriptRef<Gradient> gradient);
    MinMaxGradient(const Color& min, const Color& max);
    MinMaxGradient(ScriptRef<Gradient> min, ScriptRef<Gradient> max);

    ParticleSystemGradientMode get_mode() const { return m_Mode; }
    void set_mode(ParticleSystemGradientMode value) { m_Mode = value; }
    const ScriptRef<Gradient>& get_gradientMin() const { return m_GradientMin; }
    void set_gradientMin(ScriptRef<Gradient> value) { m_GradientMin = std::move(value); }
    const ScriptRef<Gradient>& get_gradientMax() const { return m_GradientMax; }
    void set_gradientMax(ScriptRef<Gradient> value) { m_GradientMax = std::move(value); }
    Color get_colorMin() const { return m_ColorMin; }
    void set_colorMin(const Color& value) { m_ColorMin = value; }
    Color get_colorMax() const { return m_ColorMax; }
    void set_colorMax(const Color& value) { m_ColorMax = value; }

    MonoMinMaxGradient ToNative() const;
    static MinMaxGradient FromNative(const MonoMinMaxGradient& native);

private:
    ParticleSystemGradientMode m_Mode = ParticleSystemGradientMode::Color;
    ScriptRef<Gradient> m_GradientMin;
    ScriptRef<Gradient> m_GradientMax;
    Color m_ColorMin{0.0f, 0.0f, 0.0f, 0.0f};
    Color m_ColorMax{0.0f, 0.0f, 0.0f, 0.0f};
};

// One burst: the number of particles (a random count between min and max) emitted when the
// system's cycle passes time. Its layout is the native module's burst record (asserted).
struct Burst
{
    Burst() = default;
    Burst(float time, int16_t count) : m_Time(time), m_MinCount(count), m_MaxCount(count) {}
    Burst(float time, int16_t min, int16_t max) : m_Time(time), m_MinCount(min), m_MaxCount(max) {}

    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    int16_t get_minCount() const { return m_MinCount; }
    void set_minCount(int16_t value) { m_MinCount = value; }
    int16_t get_maxCount() const { return m_MaxCount; }
    void set_maxCount(int16_t value) { m_MaxCount = value; }

    // A script array of n zeroed bursts.
    static ScriptRef<MonoArray> NewArray(size_t count);

    float m_Time = 0.0f;
    int16_t m_MinCount = 0;
    int16_t m_MaxCount = 0;
};

// The burst records of a script array; null for a null or empty array and for an array of
// another element type.
Burst* BurstElements(MonoArray* array);

// The value type "ParticleSystem/Burst" (the curve and colour records hold references and never
// cross as raw memory, so they need no class of their own).
void RegisterMinMaxValues();
} // namespace OrvaneEngine
