/*
 * Keeps the script-side lighting coefficients and does the light maths through the engine's own
 * type. Indexers, scaling, addition, comparison and hashing work directly on the float array.
 * Clearing and adding lights convert the struct to its native form, change that, and copy the
 * result back over the caller's struct.
 */
#include "scripting-api/SphericalHarmonicsL2.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ScriptFloat.h"

namespace OrvaneEngine
{
namespace Rendering
{
float SphericalHarmonicsL2::get_Item(int rgb, int coefficient) const
{
    // Red starts at 0, green at 9 and blue at 18, so (2, 8) gives 26, the last valid slot.
    const int index = CombinedScriptIndex(rgb, 9, coefficient);
    // The unsigned cast folds both bounds into one test: -1 becomes a huge value and fails just as
    // 27 does.
    if (static_cast<unsigned>(index) > 26u)
        ThrowScriptIndexOutOfRange("Invalid index!");
    return coefficients[index];
}

void SphericalHarmonicsL2::set_Item(int rgb, int coefficient, float value)
{
    const int index = CombinedScriptIndex(rgb, 9, coefficient);
    if (static_cast<unsigned>(index) > 26u)
        ThrowScriptIndexOutOfRange("Invalid index!");
    coefficients[index] = value;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3& direction, const Color& color, float intensity)
{
    // The colour is scaled by twice the intensity before the native call, so an intensity of 0.5
    // passes it on at its own strength.
    AddDirectionalLightInternal(direction, color * (2.0f * intensity), *this);
}

int SphericalHarmonicsL2::GetHashCode() const
{
    // Unsigned arithmetic lets the running product wrap, where a signed overflow would be
    // undefined. The multiplication makes the order of coefficients count.
    uint32_t h = 17u;
    for (float c : coefficients)
        h = h * 23u + static_cast<uint32_t>(FloatHashBits(c));
    return static_cast<int>(h);
}

bool SphericalHarmonicsL2::Equals(const SphericalHarmonicsL2& other) const
{
    return *this == other;
}

SphericalHarmonicsL2 operator*(const SphericalHarmonicsL2& lhs, float rhs)
{
    SphericalHarmonicsL2 r;
    for (int i = 0; i < 27; ++i)
        r.coefficients[i] = lhs.coefficients[i] * rhs;
    return r;
}

SphericalHarmonicsL2 operator*(float lhs, const SphericalHarmonicsL2& rhs)
{
    return rhs * lhs;
}

SphericalHarmonicsL2 operator+(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs)
{
    SphericalHarmonicsL2 r;
    for (int i = 0; i < 27; ++i)
        r.coefficients[i] = lhs.coefficients[i] + rhs.coefficients[i];
    return r;
}

bool operator==(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs)
{
    for (int i = 0; i < 27; ++i)
    {
        if (lhs.coefficients[i] != rhs.coefficients[i])
            return false;
    }
    return true;
}

void SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2& sh)
{
    ::SphericalHarmonicsL2 native = ToNative(sh);
    // The native object is a local copy, so nothing reaches the caller until the assignment below.
    native.SetZero();
    sh = ToScript(native);
}

void SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal(const Color& color, SphericalHarmonicsL2& sh)
{
    ::SphericalHarmonicsL2 native = ToNative(sh);
    native.AddAmbientLight(ToNative(color));
    sh = ToScript(native);
}

void SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal(const Vector3& direction, const Color& color,
                                                                     SphericalHarmonicsL2& sh)
{
    ::SphericalHarmonicsL2 native = ToNative(sh);
    native.AddDirectionalLight(ToNative(direction), ToNative(color));
    sh = ToScript(native);
}

void SphericalHarmonicsL2::Register()
{
    InternalCallBinder<void>("OrvaneEngine.Rendering.SphericalHarmonicsL2")
        .Static<&INTERNAL_CALL_ClearInternal>("INTERNAL_CALL_ClearInternal")
        .Static<&INTERNAL_CALL_AddAmbientLightInternal>("INTERNAL_CALL_AddAmbientLightInternal")
        .Static<&INTERNAL_CALL_AddDirectionalLightInternal>("INTERNAL_CALL_AddDirectionalLightInternal");
}
} // namespace Rendering
} // namespace OrvaneEngine
