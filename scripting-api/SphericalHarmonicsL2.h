#pragma once
// SphericalHarmonicsL2: third-order lighting for red, green and blue, 27 floats channel-major
// (the layout of the engine's SphericalHarmonicsL2): coefficient i of channel c is 9c + i.
#include "scripting-api/Color.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
namespace Rendering
{
struct SphericalHarmonicsL2
{
    float coefficients[27] = {};

    // Only rgb·9 + coefficient is tested: (0, 12) is green coefficient 3.
    float get_Item(int rgb, int coefficient) const;
    void set_Item(int rgb, int coefficient, float value);

    void Clear() { ClearInternal(*this); }
    // Alpha is ignored.
    void AddAmbientLight(const Color& color) { AddAmbientLightInternal(color, *this); }
    // The direction is taken as given, not normalised.
    void AddDirectionalLight(const Vector3& direction, const Color& color, float intensity);

    int GetHashCode() const;
    bool Equals(const SphericalHarmonicsL2& other) const;

    static void INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2& sh);
    static void INTERNAL_CALL_AddAmbientLightInternal(const Color& color, SphericalHarmonicsL2& sh);
    static void INTERNAL_CALL_AddDirectionalLightInternal(const Vector3& direction, const Color& color,
                                                          SphericalHarmonicsL2& sh);
    static void Register();

private:
    static void ClearInternal(SphericalHarmonicsL2& sh) { INTERNAL_CALL_ClearInternal(sh); }
    static void AddAmbientLightInternal(const Color& color, SphericalHarmonicsL2& sh)
    {
        INTERNAL_CALL_AddAmbientLightInternal(color, sh);
    }
    static void AddDirectionalLightInternal(const Vector3& direction, const Color& color, SphericalHarmonicsL2& sh)
    {
        INTERNAL_CALL_AddDirectionalLightInternal(direction, color, sh);
    }
};

SphericalHarmonicsL2 operator*(const SphericalHarmonicsL2& lhs, float rhs);
SphericalHarmonicsL2 operator*(float lhs, const SphericalHarmonicsL2& rhs);
SphericalHarmonicsL2 operator+(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs);
// Exact float comparison: a NaN coefficient is unequal to everything.
bool operator==(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs);
inline bool operator!=(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs)
{
    return !(lhs == rhs);
}
} // namespace Rendering
} // namespace OrvaneEngine
