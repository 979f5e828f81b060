#pragma once
// Improved gradient noise on the plane z = 0, mirrored at both axes (Noise(-x, y) equals
// Noise(x, y)), with the fade input clamped. Stateless.
class PerlinNoise
{
public:
    static float Noise(float x, float y);
};

// The form every user takes: the raw value moved and scaled to roughly 0..1.
inline float NoiseInUnitRange(float x, float y)
{
    return (PerlinNoise::Noise(x, y) + 0.69f) / 1.483f;
}
