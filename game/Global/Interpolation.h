// Blends and splines between values and 3-vectors; t is not clamped.
#pragma once

#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

class Interpolation
{
public:
    using Vector2 = OrvaneEngine::Vector2;
    using Vector3 = OrvaneEngine::Vector3;

    static float Lerp(float from, float to, float t);
    static Vector3 Lerp(const Vector3& from, const Vector3& to, float t);
    // Smoothstep: s = 3t² − 2t³.
    static float LerpS(float from, float to, float t);
    static Vector2 LerpS(const Vector2& from, const Vector2& to, float t);
    static Vector3 LerpS(const Vector3& from, const Vector3& to, float t);
    // s = t + t² − t³.
    static float LerpS2(float from, float to, float t);
    static Vector2 LerpS2(const Vector2& from, const Vector2& to, float t);
    static Vector3 LerpS2(const Vector3& from, const Vector3& to, float t);
    // s = 1 − t − t² + t³: to at t = 0, from at t = 1.
    static float LerpS3(float from, float to, float t);
    static Vector2 LerpS3(const Vector2& from, const Vector2& to, float t);
    static Vector3 LerpS3(const Vector3& from, const Vector3& to, float t);
    // s = tⁿ.
    static float LerpExpN(float from, float to, float t, float n);
    // Time t, begin b, change c, duration d.
    static float EaseInOutCubic(float t, float b, float c, float d);
    static Vector3 Cubic(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t);
    // The uniform spline between p1 and p2.
    static Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t);
    // The signed step toward the target: the difference, limited to speed × deltaTime.
    static float InterpolateTowards(float current, float target, float speed, float deltaTime);
};
