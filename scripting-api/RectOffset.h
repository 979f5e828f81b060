#pragma once
// RectOffset: four integer edges (a layout group's padding). A reference type: groups compare
// offsets by identity, so assigning a new offset with the same values is still a change.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <string>

namespace OrvaneEngine
{
struct RectOffset : MonoObject
{
    RectOffset() = default;
    RectOffset(int inLeft, int inRight, int inTop, int inBottom)
        : left(inLeft), right(inRight), top(inTop), bottom(inBottom)
    {
    }

    int get_horizontal() const { return left + right; }
    int get_vertical() const { return top + bottom; }
    std::string ToString() const;
    // The script class "OrvaneEngine.RectOffset".
    static void Register();

    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
} // namespace OrvaneEngine
