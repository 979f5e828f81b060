#pragma once
// Euler axis orders, named by the axes in the order their rotations apply.
namespace math
{
enum RotationOrder : int
{
    kOrderXYZ = 0, // x, then y, then z
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4, // the engine's default
    kOrderZYX = 5,
    kRotationOrderLast = kOrderZYX,
    kOrderDefault = kOrderZXY,
};
} // namespace math
