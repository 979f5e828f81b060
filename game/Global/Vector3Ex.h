// Horizontal lengths, easing and text forms of 3-vectors.
#pragma once

#include "scripting-api/Vector3.h"

#include <string>

class Vector3Ex
{
public:
    using Vector3 = OrvaneEngine::Vector3;

    static float XZMagnitude(const Vector3& v);
    // The squared horizontal length.
    static float XZSqrtMagnitude(const Vector3& v);
    static Vector3 EaseOutSine(const Vector3& start, const Vector3& end, float t);
    // "x,y,z"; any other number of parts gives (0, 0, 0); a part that is no number raises
    // System::FormatException.
    static Vector3 StringToVector3(const std::string& text);
    static std::string Vector3ToString(const Vector3& v);
};
