#pragma once
// The plane geometry the host's views are laid out in: points as floats, origin top-left,
// and the 2D affine transforms a view is rotated with ([a b 0; c d 0; tx ty 1], row vectors).
struct CGPoint
{
    float x = 0;
    float y = 0;
};

struct CGSize
{
    float width = 0;
    float height = 0;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
};

struct CGAffineTransform
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

constexpr CGAffineTransform CGAffineTransformIdentity{};
CGAffineTransform CGAffineTransformMakeRotation(float angle);
// t1 then t2.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2);
// The identity for a transform that cannot be inverted.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);
