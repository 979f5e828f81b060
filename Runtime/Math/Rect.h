/*
 * Stores a rectangle as a corner and a size, working out the far edges on request, and provides
 * float and int forms. Transfer passes the four fields under fixed names, which stored data
 * depends on.
 */
#pragma once
// RectT<T>: an axis-aligned rectangle given by its corner (x, y) and its width and height.
#include "Runtime/Serialize/SerializeUtility.h"

template<typename T>
struct RectT
{
    T x;
    T y;
    T width;
    T height;

    // "x", "y", "width", "height", version 2.
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }

    constexpr RectT() : x(0), y(0), width(0), height(0) {}
    constexpr RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    // Nothing keeps the size positive: x = 10 with width = -4 gives 6, left of x.
    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }
    // Exact comparison without tolerance; a float rectangle holding a NaN does not equal even
    // itself.
    bool operator==(const RectT& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectT& r) const { return !(*this == r); }
};

using Rectf = RectT<float>;
using RectInt = RectT<int>;
