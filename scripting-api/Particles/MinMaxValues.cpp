#include "scripting-api/Particles/MinMaxValues.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleBindings.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Gradient.h"

#include <cstddef>
#include <type_traits>

namespace OrvaneEngine
{
// Burst arrays cross as raw memory.
static_assert(std::is_trivially_copyable_v<Burst> && sizeof(Burst) == sizeof(MonoParticleBurst) &&
              offsetof(Burst, m_Time) == offsetof(MonoParticleBurst, time) &&
              offsetof(Burst, m_MinCount) == offsetof(MonoParticleBurst, minCount) &&
              offsetof(Burst, m_MaxCount) == offsetof(MonoParticleBurst, maxCount));

namespace
{
ColorRGBAf ToNativeColor(const Color& c)
{
    return ColorRGBAf(c.r, c.g, c.b, c.a);
}
Color FromNativeColor(const ColorRGBAf& c)
{
    return Color(c.r, c.g, c.b, c.a);
}
} // namespace

MinMaxCurve::MinMaxCurve(float constant) : m_ConstantMax(constant) {}

MinMaxCurve::MinMaxCurve(float multiplier, ScriptRef<AnimationCurve> curve)
    : m_Mode(ParticleSystemCurveMode::Curve), m_CurveScalar(multiplier), m_CurveMax(std::move(curve))
{
}

MinMaxCurve::MinMaxCurve(float multiplier, ScriptRef<AnimationCurve> min, ScriptRef<AnimationCurve> max)
    : m_Mode(ParticleSystemCurveMode::TwoCurves), m_CurveScalar(multiplier), m_CurveMin(std::move(min)),
      m_CurveMax(std::move(max))
{
}

MinMaxCurve::MinMaxCurve(float min, float max)
    : m_Mode(ParticleSystemCurveMode::TwoConstants), m_ConstantMin(min), m_ConstantMax(max)
{
}

MonoMinMaxCurve MinMaxCurve::ToNative() const
{
    MonoMinMaxCurve native;
    native.minMaxState = static_cast<int>(m_Mode);
    native.curveScalar = m_CurveScalar;
    native.minCurve = m_CurveMin ? &m_CurveMin->NativeCurve() : nullptr;
    native.maxCurve = m_CurveMax ? &m_CurveMax->NativeCurve() : nullptr;
    native.minConstant = m_ConstantMin;
    native.maxConstant = m_ConstantMax;
    return native;
}

MinMaxCurve MinMaxCurve::FromNative(const MonoMinMaxCurve& native)
{
    MinMaxCurve value;
    value.m_Mode = static_cast<ParticleSystemCurveMode>(native.minMaxState);
    value.m_CurveScalar = native.curveScalar;
    value.m_ConstantMin = native.minConstant;
    value.m_ConstantMax = native.maxConstant;
    return value;
}

MinMaxGradient::MinMaxGradient(const Color& color)
    : m_ColorMin(0.0f, 0.0f, 0.0f, 1.0f), m_ColorMax(color)
{
}

MinMaxGradient::MinMaxGradient(ScriptRef<Gradient> gradient)
    : m_Mode(ParticleSystemGradientMode::Gradient), m_GradientMax(std::move(gradient)),
      m_ColorMin(0.0f, 0.0f, 0.0f, 1.0f), m_ColorMax(0.0f, 0.0f, 0.0f, 1.0f)
{
}

MinMaxGradient::MinMaxGradient(const Color& min, const Color& max)
    : m_Mode(ParticleSystemGradientMode::TwoColors), m_ColorMin(min), m_ColorMax(max)
{
}

MinMaxGradient::MinMaxGradient(ScriptRef<Gradient> min, ScriptRef<Gradient> max)
    : m_Mode(ParticleSystemGradientMode::TwoGradients), m_GradientMin(std::move(min)),
      m_GradientMax(std::move(max)), m_ColorMin(0.0f, 0.0f, 0.0f, 1.0f), m_ColorMax(0.0f, 0.0f, 0.0f, 1.0f)
{
}

MonoMinMaxGradient MinMaxGradient::ToNative() const
{
    MonoMinMaxGradient native;
    native.minMaxState = static_cast<int>(m_Mode);
    native.minGradient = m_GradientMin ? &m_GradientMin->Native() : nullptr;
    native.maxGradient = m_GradientMax ? &m_GradientMax->Native() : nullptr;
    native.minColor = ToNativeColor(m_ColorMin);
    native.maxColor = ToNativeColor(m_ColorMax);
    return native;
}

MinMaxGradient MinMaxGradient::FromNative(const MonoMinMaxGradient& native)
{
    MinMaxGradient value;
    value.m_Mode = static_cast<ParticleSystemGradientMode>(native.minMaxState);
    value.m_ColorMin = FromNativeColor(native.minColor);
    value.m_ColorMax = FromNativeColor(native.maxColor);
    return value;
}

ScriptRef<MonoArray> Burst::NewArray(size_t count)
{
    return ScriptRef<MonoArray>(mono_array_new(mono_domain_get(), EngineClass("ParticleSystem/Burst"), count));
}

Burst* BurstElements(MonoArray* array)
{
    if (array == nullptr || array->elementSize != static_cast<int>(sizeof(Burst)) || array->holdsReferences ||
        array->length == 0 || array->data == nullptr)
        return nullptr;
    return reinterpret_cast<Burst*>(array->data.get());
}

void RegisterMinMaxValues()
{
    EngineClassBuilder("OrvaneEngine", "ParticleSystem/Burst").ValueType(sizeof(Burst)).Sealed().CppType<Burst>();
}
} // namespace OrvaneEngine
