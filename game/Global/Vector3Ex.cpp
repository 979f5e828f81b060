/*
 * Measures, eases and converts vectors one component at a time, with the horizontal lengths
 * leaving y out.
 */
#include "game/Global/Vector3Ex.h"

#include "game/Global/MathfEx.h"
#include "game/Global/PlatformNumbers.h"
#include "game/Global/TextSplit.h"
#include "scripting-api/CompositeFormat.h"

#include <cmath>
#include <vector>

float Vector3Ex::XZMagnitude(const Vector3& v)
{
    // Squaring in double keeps large floats from overflowing before the root: 1e30 squared does
    // not fit a float. (3, 9, 4) gives 5.
    return static_cast<float>(std::sqrt(double(v.x) * v.x + double(v.z) * v.z));
}

float Vector3Ex::XZSqrtMagnitude(const Vector3& v)
{
    // No root is taken, so (3, 9, 4) gives 25; compare it with squared distances.
    return static_cast<float>(double(v.x) * v.x + double(v.z) * v.z);
}

Vector3Ex::Vector3 Vector3Ex::EaseOutSine(const Vector3& start, const Vector3& end, float t)
{
    return Vector3(MathfEx::EaseOutSine(start.x, end.x, t), MathfEx::EaseOutSine(start.y, end.y, t),
                   MathfEx::EaseOutSine(start.z, end.z, t));
}

Vector3Ex::Vector3 Vector3Ex::StringToVector3(const std::string& text)
{
    const std::vector<std::string> parts = SplitText(text, ',');
    // Empty parts count: "1,2" has two parts and gives zero, while "1,,3" has three and hands its
    // empty middle to the parser.
    if (parts.size() != 3)
        return Vector3(0, 0, 0);
    return Vector3(ParsePlatformSingle(parts[0]), ParsePlatformSingle(parts[1]), ParsePlatformSingle(parts[2]));
}

std::string Vector3Ex::Vector3ToString(const Vector3& v)
{
    const OrvaneEngine::FormatArgument args[] = {v.x, v.y, v.z};
    return OrvaneEngine::FormatComposite("{0},{1},{2}", args, 3);
}
