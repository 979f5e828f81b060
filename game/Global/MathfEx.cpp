/*
 * Evaluates easing curves that lead from start to end as value goes from 0 to 1, working in double
 * precision until Single rounds the result. The usual pattern scales a unit curve by the distance
 * end - start; the Opt forms receive that distance directly. Except for the sine, the InOut forms
 * double value and join an In shape and an Out shape at the midpoint. The bounce curves all derive
 * from OutBounce. Clerp blends angles linearly, and only Spring clamps value.
 */
#include "game/Global/MathfEx.h"

#include "scripting-api/Mathf.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kBackOvershoot = 1.70158;
constexpr double kElasticPeriod = 0.3;

float Single(double value)
{
    return static_cast<float>(value);
}

// Four parabolas of equal steepness, 7.5625 = 2.75 squared, which makes the first one reach the
// full change exactly at v = 1 / 2.75. The later ones are hops that touch the full change at both
// edges and dip in the middle to 0.75, 0.9375 and 0.984375 of it.
double OutBounce(double start, double change, double v)
{
    if (v < 1 / 2.75)
        return change * (7.5625 * v * v) + start;
    if (v < 2 / 2.75)
    {
        // Moves the origin to the middle of the hop, so the square is smallest there: v = 0.5
        // becomes -0.125 / 2.75 and gives 0.015625 + 0.75 = 0.765625 of the change.
        v -= 1.5 / 2.75;
        return change * (7.5625 * v * v + 0.75) + start;
    }
    if (v < 2.5 / 2.75)
    {
        v -= 2.25 / 2.75;
        return change * (7.5625 * v * v + 0.9375) + start;
    }
    v -= 2.625 / 2.75;
    return change * (7.5625 * v * v + 0.984375) + start;
}

double InBounce(double start, double change, double v)
{
    // The Out curve run backward and turned upside down. It is called with start 0 so that start
    // is added only once.
    return change - OutBounce(0, change, 1 - v) + start;
}
} // namespace

float MathfEx::EaseInQuad(float start, float end, float value)
{
    // The distance is rounded to float here, because the Opt form takes a float; the cubic and
    // later curves form it in double.
    return EaseInQuadOpt(start, end - start, value);
}

float MathfEx::EaseOutQuad(float start, float end, float value)
{
    return EaseOutQuadOpt(start, end - start, value);
}

float MathfEx::EaseInOutQuad(float start, float end, float value)
{
    return EaseInOutQuadOpt(start, end - start, value);
}

float MathfEx::EaseInQuadOpt(float start, float change, float value)
{
    const double v = value;
    return Single(change * v * v + start);
}

float MathfEx::EaseOutQuadOpt(float start, float change, float value)
{
    const double v = value;
    // At value 0.5 this is -0.5 * -1.5 = 0.75 of the change.
    return Single(-change * v * (v - 2) + start);
}

float MathfEx::EaseInOutQuadOpt(float start, float change, float value)
{
    double v = value / 0.5;
    if (v < 1)
        return Single(change / 2.0 * v * v + start);
    // Shifted by 1, not by 2 as in the higher powers, because the second formula measures from the
    // midpoint: value 0.75 gives v = 0.5 and 0.875 of the change.
    --v;
    return Single(-change / 2.0 * (v * (v - 2) - 1) + start);
}

float MathfEx::EaseInCubic(float start, float end, float value)
{
    const double change = double(end) - start, v = value;
    return Single(change * v * v * v + start);
}

float MathfEx::EaseOutCubic(float start, float end, float value)
{
    // v runs from -1 to 0, so the cube plus 1 rises from 0 to 1; value 0.5 gives 0.875.
    const double change = double(end) - start, v = value - 1.0;
    return Single(change * (v * v * v + 1) + start);
}

float MathfEx::EaseInOutCubic(float start, float end, float value)
{
    const double change = double(end) - start;
    double v = value / 0.5;
    if (v < 1)
        return Single(change / 2 * v * v * v + start);
    // Puts the end at v = 0. The bracket then runs from 1 to 2, which continues the first half at
    // change / 2 without a jump.
    v -= 2;
    return Single(change / 2 * (v * v * v + 2) + start);
}

float MathfEx::EaseInQuart(float start, float end, float value)
{
    const double change = double(end) - start, v = value;
    return Single(change * v * v * v * v + start);
}

float MathfEx::EaseOutQuart(float start, float end, float value)
{
    const double change = double(end) - start, v = value - 1.0;
    // An even power loses the sign of v, so the curve is formed as v to the fourth minus 1 and
    // negated; the odd powers add 1 instead.
    return Single(-change * (v * v * v * v - 1) + start);
}

float MathfEx::EaseInOutQuart(float start, float end, float value)
{
    const double change = double(end) - start;
    double v = value / 0.5;
    if (v < 1)
        return Single(change / 2 * v * v * v * v + start);
    v -= 2;
    return Single(-change / 2 * (v * v * v * v - 2) + start);
}

float MathfEx::EaseInQuint(float start, float end, float value)
{
    const double change = double(end) - start, v = value;
    return Single(change * v * v * v * v * v + start);
}

float MathfEx::EaseOutQuint(float start, float end, float value)
{
    const double change = double(end) - start, v = value - 1.0;
    return Single(change * (v * v * v * v * v + 1) + start);
}

float MathfEx::EaseInOutQuint(float start, float end, float value)
{
    const double change = double(end) - start;
    double v = value / 0.5;
    if (v < 1)
        return Single(change / 2 * v * v * v * v * v + start);
    v -= 2;
    return Single(change / 2 * (v * v * v * v * v + 2) + start);
}

float MathfEx::EaseInSine(float start, float end, float value)
{
    const double change = double(end) - start;
    // The cosine falls from 1 to 0, so the added change cancels the first term at value 0.
    return Single(-change * std::cos(value * (kPi / 2)) + change + start);
}

float MathfEx::EaseOutSine(float start, float end, float value)
{
    const double change = double(end) - start;
    return Single(change * std::sin(value * (kPi / 2)) + start);
}

float MathfEx::EaseInOutSine(float start, float end, float value)
{
    const double change = double(end) - start;
    // One cosine half-wave, from 1 to -1, covers both halves, so no branch is needed.
    return Single(-change / 2 * (std::cos(kPi * value) - 1) + start);
}

float MathfEx::EaseInExpo(float start, float end, float value)
{
    const double change = double(end) - start;
    // Value 1 gives end, but value 0 gives 2 to the power -10: from 0 to 1024 the curve begins at
    // 1.
    return Single(change * std::pow(2.0, 10 * (value - 1.0)) + start);
}

float MathfEx::EaseOutExpo(float start, float end, float value)
{
    const double change = double(end) - start;
    // The mirror case: exact at value 0, and 1/1024 of the change short of end at value 1.
    return Single(change * (-std::pow(2.0, -10.0 * value) + 1) + start);
}

float MathfEx::EaseInOutExpo(float start, float end, float value)
{
    const double change = double(end) - start;
    double v = value / 0.5;
    if (v < 1)
        return Single(change / 2 * std::pow(2.0, 10 * (v - 1)) + start);
    --v;
    return Single(change / 2 * (-std::pow(2.0, -10 * v) + 2) + start);
}

float MathfEx::EaseInCirc(float start, float end, float value)
{
    const double change = double(end) - start, v = value;
    // A quarter circle: value 0.6 gives 1 - 0.8 = 0.2 of the change. A value beyond 1 makes the
    // root's argument negative and the result NaN.
    return Single(-change * (std::sqrt(1 - v * v) - 1) + start);
}

float MathfEx::EaseOutCirc(float start, float end, float value)
{
    const double change = double(end) - start, v = value - 1.0;
    return Single(change * std::sqrt(1 - v * v) + start);
}

float MathfEx::EaseInOutCirc(float start, float end, float value)
{
    const double change = double(end) - start;
    double v = value / 0.5;
    if (v < 1)
        return Single(-change / 2 * (std::sqrt(1 - v * v) - 1) + start);
    v -= 2;
    return Single(change / 2 * (std::sqrt(1 - v * v) + 1) + start);
}

float MathfEx::EaseInBounce(float start, float end, float value)
{
    return Single(InBounce(start, double(end) - start, value));
}

float MathfEx::EaseOutBounce(float start, float end, float value)
{
    return Single(OutBounce(start, double(end) - start, value));
}

float MathfEx::EaseInOutBounce(float start, float end, float value)
{
    const double change = double(end) - start;
    // Each half is computed from 0 and halved before start is added; passing start in would halve
    // it as well.
    if (value < 0.5f)
        return Single(InBounce(0, change, value * 2.0) * 0.5 + start);
    return Single(OutBounce(0, change, value * 2.0 - 1) * 0.5 + change * 0.5 + start);
}

float MathfEx::EaseInBack(float start, float end, float value)
{
    const double change = double(end) - start, v = value, s = kBackOvershoot;
    // The bracket is negative until v reaches s / (s + 1), about 0.63, so the curve first moves
    // behind start: value 0.5 gives about -0.088 of the change.
    return Single(change * v * v * ((s + 1) * v - s) + start);
}

float MathfEx::EaseOutBack(float start, float end, float value)
{
    const double change = double(end) - start, v = value - 1.0, s = kBackOvershoot;
    // The same shape mirrored, passing end before settling: value 0.5 gives about 1.088 of the
    // change.
    return Single(change * (v * v * ((s + 1) * v + s) + 1) + start);
}

float MathfEx::EaseInOutBack(float start, float end, float value)
{
    // Each half covers only half the distance, so the larger s keeps the swing near a tenth of the
    // full change, as in EaseInBack.
    const double change = double(end) - start, s = kBackOvershoot * 1.525;
    double v = value / 0.5;
    if (v < 1)
        return Single(change / 2 * (v * v * ((s + 1) * v - s)) + start);
    v -= 2;
    return Single(change / 2 * (v * v * ((s + 1) * v + s) + 2) + start);
}

float MathfEx::EaseInElastic(float start, float end, float value)
{
    const double change = double(end) - start;
    // Without this test the formula would begin at start - change / 2048, since the swing has not
    // fully faded there.
    if (value == 0)
        return start;
    if (value == 1)
        return Single(start + change);
    // A quarter period of shift makes the sine -1 at v = 0, which the leading minus turns into the
    // full change.
    const double p = kElasticPeriod, s = p / 4, v = value - 1.0;
    return Single(-(change * std::pow(2.0, 10 * v) * std::sin((v - s) * (2 * kPi) / p)) + start);
}

float MathfEx::EaseOutElastic(float start, float end, float value)
{
    const double change = double(end) - start;
    if (value == 0)
        return start;
    // The formula alone would stop at end + change / 2048.
    if (value == 1)
        return Single(start + change);
    const double p = kElasticPeriod, s = p / 4, v = value;
    return Single(change * std::pow(2.0, -10 * v) * std::sin((v - s) * (2 * kPi) / p) + change + start);
}

float MathfEx::EaseInOutElastic(float start, float end, float value)
{
    const double change = double(end) - start;
    const double epsilon = OrvaneEngine::Mathf::Epsilon;
    if (std::fabs(value) < epsilon)
        return start;
    double v = value / 0.5;
    if (std::fabs(v - 2) < epsilon)
        return Single(start + change);
    const double p = kElasticPeriod;
    // The amplitude starts at 0 and so always becomes the change, with the quarter phase.
    const double amplitude = change;
    const double s = p / 4;
    // v now runs from -1 to 1 and its sign picks the half. Both formulas give change / 2 at v = 0,
    // so they join there.
    v -= 1;
    if (v < 0)
        return Single(-0.5 * (amplitude * std::pow(2.0, 10 * v) * std::sin((v - s) * (2 * kPi) / p)) + start);
    return Single(amplitude * std::pow(2.0, -10 * v) * std::sin((v - s) * (2 * kPi) / p) * 0.5 + change + start);
}

float MathfEx::Clerp(float start, float end, float value)
{
    const double min = 0, max = 360, half = std::fabs((max - min) / 2);
    const double difference = double(end) - start;
    // Takes the shorter way across the 0/360 seam for angles in that range: 350 to 10 differs by
    // -340, so the path is 350 + 20 * value, which passes 360 halfway and ends at 370. The result
    // is not wrapped back.
    if (difference < -half)
        return Single(start + ((max - start) + end) * value);
    // The opposite crossing: 10 to 350 runs downward and ends at -10.
    if (difference > half)
        return Single(start - ((max - end) + start) * value);
    return Single(start + difference * value);
}

float MathfEx::Spring(float start, float end, float value)
{
    // The clamp also keeps 1 - v from going negative, where the fractional power below would give
    // NaN.
    const double v = value < 0 ? 0.0 : value > 1 ? 1.0 : value;
    const double shaped =
        (std::sin(v * kPi * (0.2 + 2.5 * v * v * v)) * std::pow(1 - v, 2.2) + v) * (1 + 1.2 * (1 - v));
    // shaped is 0 at v = 0 and 1 at v = 1 but may exceed 1 between them: v = 0.5 gives about 1.05,
    // a slight overshoot.
    return Single(start + (double(end) - start) * shaped);
}
