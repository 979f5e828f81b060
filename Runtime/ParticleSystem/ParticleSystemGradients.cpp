/*
 * Evaluates, stores and reads back a particle colour in four modes: one colour, one gradient, or a
 * random blend of two colours or two gradients. The stored state picks the branch in each
 * function, and fields the state doesn't use keep whatever they held. The script-side pair below
 * converts between this form and the float colours scripts use.
 */
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    // Maps 0..255 to 0..1 per channel: 255 gives 1.0 and 51 gives 0.2.
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
} // namespace

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kGradientStateColor)
{
}

MinMaxGradientEvalMode MinMaxGradient::GetEvalMode() const
{
    if (minMaxState == kGradientStateGradient)
        return kGradientEvalGradient;
    if (minMaxState == kGradientStateTwoGradients)
        return kGradientEvalTwoGradients;
    // Plain colours need no optimised gradient, so they go through Evaluate.
    return kGradientEvalGeneral;
}

void MinMaxGradient::InitializeOptimized(OptimizedMinMaxGradient& out) const
{
    maxGradient.InitializeOptimized(out.max);
    if (minMaxState == kGradientStateTwoGradients)
        minGradient.InitializeOptimized(out.min);
}

ColorRGBA32 EvaluateRandomGradient(const MinMaxGradient& gradient, float t, uint32_t w)
{
    // The weight counts in 256ths, so w = 0 gives the min gradient's colour and w = 255 stops just
    // short of the max one: from 0 to 255 it gives 65025 >> 8 = 254.
    return Lerp(gradient.minGradient.Evaluate(t), gradient.maxGradient.Evaluate(t), w);
}

ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint32_t w)
{
    switch (gradient.minMaxState)
    {
    case kGradientStateGradient:
        return gradient.maxGradient.Evaluate(t);
    case kGradientStateTwoColors:
        return Lerp(gradient.minColor, gradient.maxColor, w);
    case kGradientStateTwoGradients:
        return EvaluateRandomGradient(gradient, t, w);
    default:
        // State 0, and any state a stored file may carry beyond the four.
        return gradient.maxColor;
    }
}

void WriteMinMaxGradient(const MonoMinMaxGradient& in, MinMaxGradient& gradient)
{
    gradient.minMaxState = static_cast<int16_t>(in.minMaxState);
    switch (in.minMaxState)
    {
    case kGradientStateColor:
        // The single colour lives in maxColor, which is also what Evaluate returns for state 0;
        // minColor is left alone.
        gradient.maxColor.Set(in.maxColor);
        break;
    case kGradientStateGradient:
        if (in.maxGradient != nullptr)
            gradient.maxGradient = *in.maxGradient;
        break;
    case kGradientStateTwoColors:
        gradient.minColor.Set(in.minColor);
        gradient.maxColor.Set(in.maxColor);
        break;
    case kGradientStateTwoGradients:
        if (in.minGradient != nullptr)
            gradient.minGradient = *in.minGradient;
        if (in.maxGradient != nullptr)
            gradient.maxGradient = *in.maxGradient;
        break;
    default:
        break;
    }
}

void ReadMinMaxGradient(const MinMaxGradient& gradient, MonoMinMaxGradient& out)
{
    out.minMaxState = gradient.minMaxState;
    switch (gradient.minMaxState)
    {
    case kGradientStateColor:
        out.maxColor = ToFloat(gradient.maxColor);
        break;
    case kGradientStateTwoColors:
        out.minColor = ToFloat(gradient.minColor);
        out.maxColor = ToFloat(gradient.maxColor);
        break;
    default:
        ErrorString("Reading particle gradients from script is unsupported unless they are in constant mode");
        break;
    }
}
