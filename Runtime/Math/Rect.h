#pragma once
// RectT<T>: an axis-aligned rectangle given by its corner (x, y) and its width and height.
template<typename T>
struct RectT
{
    T x;
    T y;
    T width;
    T height;

    constexpr RectT() : x(0), y(0), width(0), height(0) {}
    constexpr RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }
    bool operator==(const RectT& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectT& r) const { return !(*this == r); }
};

using Rectf = RectT<float>;
using RectInt = RectT<int>;
