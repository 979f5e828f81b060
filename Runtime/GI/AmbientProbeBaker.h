#pragma once
// The ambient probe from the sky: each cube face of the sky as seen from the origin, read back
// as an image, is integrated against the nine order-2 spherical-harmonics basis functions with a
// solid-angle weight; every face carries one sixth of the sphere.
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

class ImageReference;
namespace Orvane
{
class Material;
}

namespace gi
{
// Per cube face the three unit vectors (right, up, and the negated view direction).
extern const Vector3f kCubemapOrthoBases[6][3];

// Adds one read-back face to the target probe. Images of format 5 (bytes A, R, G, B) and 6
// (floats A, R, G, B) are integrated; any other format adds nothing. The intensity is applied
// in gamma space before the colour is linearised.
class CalculateAmbientFaceProcessor
{
public:
    CalculateAmbientFaceProcessor(SphericalHarmonicsL2& target, float intensity)
        : m_Target(target), m_Intensity(intensity)
    {
    }
    void operator()(const ImageReference& image, int face, const Vector3f& right, const Vector3f& up,
                    const Vector3f& forward) const;

private:
    // A float channel in linear space, as the integration weighs it.
    float FloatToLinear(float value, bool linear) const;

    SphericalHarmonicsL2& m_Target;
    float m_Intensity;
};

// Renders the sky material into a size x size target once per cube face (+X, −X, +Y, −Y, +Z,
// −Z; half float where the device can, else 8 bits) and hands each read-back face (format 6 or
// 5) to `face` with its basis. False without a material, render-texture support, a valid device
// or a target.
using SkyboxFaceCallback = void (*)(const ImageReference& image, int face, const Vector3f& right, const Vector3f& up,
                                    const Vector3f& forward, void* data);
bool RenderSkyboxFaces(Orvane::Material* skybox, int size, SkyboxFaceCallback face, void* data);

// Renders the sky material into a 128 x 128 target once per cube face (half float where the
// device can, else 8 bits), reads each face back and integrates it. `result` is zeroed first;
// false (a black probe) without a material, render-texture support, a valid device or a target.
bool BakeAmbientProbe(Orvane::Material* skybox, SphericalHarmonicsL2& result, float intensity);
} // namespace gi
