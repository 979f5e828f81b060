#pragma once
// MinMaxGradient: a particle colour as one colour, a gradient over normalised time, a random
// blend of two colours or of two gradients. Randomness enters as an integer weight 0..255.
// It keeps no derived state: users build an OptimizedMinMaxGradient when they need one.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>

enum MinMaxGradientState : int16_t
{
    kGradientStateColor = 0,
    kGradientStateGradient = 1,
    kGradientStateTwoColors = 2,
    kGradientStateTwoGradients = 3,
};

// How the colour modules' per-particle loops evaluate a gradient.
enum MinMaxGradientEvalMode : int
{
    kGradientEvalGradient = 0,     // state 1: the optimised max gradient
    kGradientEvalTwoGradients = 1, // state 3: both optimised gradients
    kGradientEvalGeneral = 2,      // states 0 and 2: Evaluate
};

// Per channel a + (((b - a) * w) >> 8), two channels per 32-bit lane.
inline ColorRGBA32 Lerp(const ColorRGBA32& a, const ColorRGBA32& b, uint32_t w)
{
    return BlendGradientColors(a, b, w);
}

struct OptimizedMinMaxGradient
{
    OptimizedGradient max;
    OptimizedGradient min;

    ColorRGBA32 EvaluateMax(float t) const { return max.Evaluate(t); }
    ColorRGBA32 EvaluateRandom(float t, uint32_t w) const { return Lerp(min.Evaluate(t), max.Evaluate(t), w); }
};

class MinMaxGradient
{
public:
    DECLARE_SERIALIZE_NO_PPTR(MinMaxGradient)

    // Default gradients, opaque white colours, state 0.
    MinMaxGradient();

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;

    MinMaxGradientEvalMode GetEvalMode() const;
    // max always; min only in state 3 (otherwise left as it was).
    void InitializeOptimized(OptimizedMinMaxGradient& out) const;
};

template<class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
}

// The colour at normalised time t for the weight w in 0..255.
ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint32_t w);
// The state-3 case: both gradients at t, blended by w.
ColorRGBA32 EvaluateRandomGradient(const MinMaxGradient& gradient, float t, uint32_t w);

// The script side's value; the gradients are the script gradient objects' native gradients
// (null when the script passed none). Reading fills only the mode and the colours.
struct MonoMinMaxGradient
{
    int minMaxState = 0;
    const GradientNEW* minGradient = nullptr;
    const GradientNEW* maxGradient = nullptr;
    ColorRGBAf minColor{0.0f, 0.0f, 0.0f, 0.0f};
    ColorRGBAf maxColor{0.0f, 0.0f, 0.0f, 0.0f};
};

// A missing script gradient leaves that gradient as it was.
void WriteMinMaxGradient(const MonoMinMaxGradient& in, MinMaxGradient& gradient);
// Gradient modes log an error and fill only the mode.
void ReadMinMaxGradient(const MinMaxGradient& gradient, MonoMinMaxGradient& out);
