#pragma once
// Random: the scripts' random numbers, all drawn from the engine's one scripting generator
// (GetScriptingRand), seeded from the clock at start-up and by assigning seed.
#include "scripting-api/Color.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
struct Random
{
    // The first state word: the seed only until the next draw. Reading draws nothing.
    static int get_seed();
    static void set_seed(int value);
    // [0, 1], both ends included.
    static float get_value();
    // u·min + (1 − u)·max: both ends can occur, reversed bounds are allowed.
    static float Range(float min, float max);
    // [min, max), or (max, min] for reversed bounds; min itself, without a draw, when equal.
    static int Range(int min, int max);
    static float RandomRange(float min, float max) { return Range(min, max); }
    static int RandomRange(int min, int max) { return Range(min, max); }
    static Vector3 get_insideUnitSphere();
    static Vector3 get_onUnitSphere();
    static Vector2 get_insideUnitCircle();
    // Not uniformly distributed; w is never negative.
    static Quaternion get_rotation();
    static Quaternion get_rotationUniform();

    // Four draws (hue, saturation, value, then alpha) whatever form is called.
    static Color ColorHSV();
    static Color ColorHSV(float hueMin, float hueMax);
    static Color ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax);
    static Color ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                          float valueMax);
    static Color ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                          float valueMax, float alphaMin, float alphaMax);

    static int RandomRangeInt(int min, int max);
    static void INTERNAL_get_insideUnitSphere(Vector3& value);
    static void INTERNAL_get_onUnitSphere(Vector3& value);
    static void GetRandomUnitCircle(Vector2& value);
    static void INTERNAL_get_rotation(Quaternion& value);
    static void INTERNAL_get_rotationUniform(Quaternion& value);
    static void Register();
};
} // namespace OrvaneEngine
