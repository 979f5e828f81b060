#pragma once
// The script value types share their memory layout with the engine's native types, so a
// value crosses between the two as a copy of its bytes (std::bit_cast), never as a reference to
// the other type: the optimiser may drop a store that it sees only through one type when the
// bytes are read through the other. Included by the sources of the bindings only: the native
// headers stay out of the script-facing headers.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/Color.h"
#include "scripting-api/Hash128.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Plane.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Ray.h"
#include "scripting-api/SphericalHarmonicsL2.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace OrvaneEngine
{
#define ORVANE_SAME_LAYOUT(SCRIPT, NATIVE, SPECIFIER)                                                                  \
    static_assert(sizeof(SCRIPT) == sizeof(NATIVE) && alignof(SCRIPT) == alignof(NATIVE),                              \
                  #SCRIPT " must have the layout of " #NATIVE);                                                        \
    static_assert(std::is_standard_layout_v<SCRIPT> && std::is_standard_layout_v<NATIVE>);                             \
    static_assert(std::is_trivially_copyable_v<SCRIPT> && std::is_trivially_copyable_v<NATIVE>,                        \
                  #SCRIPT " and " #NATIVE " must copy as bytes");                                                      \
    SPECIFIER NATIVE ToNative(const SCRIPT& value)                                                                     \
    {                                                                                                                  \
        return std::bit_cast<NATIVE>(value);                                                                           \
    }                                                                                                                  \
    SPECIFIER SCRIPT ToScript(const NATIVE& value)                                                                     \
    {                                                                                                                  \
        return std::bit_cast<SCRIPT>(value);                                                                           \
    }                                                                                                                  \
    template<>                                                                                                         \
    struct NativeLayoutOf<SCRIPT>                                                                                      \
    {                                                                                                                  \
        using Native = NATIVE;                                                                                         \
    };                                                                                                                 \
    template<>                                                                                                         \
    struct ScriptLayoutOf<NATIVE>                                                                                      \
    {                                                                                                                  \
        using Script = SCRIPT;                                                                                         \
    };

// The native type of each script value type and back, for the conversions of whole arrays below.
template<class Script>
struct NativeLayoutOf;
template<class Native>
struct ScriptLayoutOf;

// constexpr where the compiler can copy the bytes in a constant expression, so that a
// conversion is checked at compile time too (see the layout tests).
ORVANE_SAME_LAYOUT(Vector2, Vector2f, constexpr)
ORVANE_SAME_LAYOUT(Vector3, Vector3f, constexpr)
ORVANE_SAME_LAYOUT(Vector4, Vector4f, constexpr)
ORVANE_SAME_LAYOUT(Quaternion, Quaternionf, constexpr)
ORVANE_SAME_LAYOUT(Matrix4x4, Matrix4x4f, constexpr)
ORVANE_SAME_LAYOUT(Color, ColorRGBAf, constexpr)
ORVANE_SAME_LAYOUT(Color32, ColorRGBA32, constexpr)
ORVANE_SAME_LAYOUT(Bounds, AABB, constexpr)
ORVANE_SAME_LAYOUT(Plane, ::Plane, constexpr)
ORVANE_SAME_LAYOUT(Ray, ::Ray, constexpr)
ORVANE_SAME_LAYOUT(Rendering::SphericalHarmonicsL2, ::SphericalHarmonicsL2, constexpr)
// The engine's hash holds a union, which a constant expression cannot copy as bytes.
ORVANE_SAME_LAYOUT(Hash128, ::Hash128, inline)
#undef ORVANE_SAME_LAYOUT

// Whole arrays cross by copy too: a native call that takes or fills an array of native values
// gets an array of that type, and the script side receives a copy of what it filled. Each is the
// bytes ToNative or ToScript gives every value (the layouts are checked to be the same above),
// copied at once: value by value, unoptimised, a camera frame's copy into a texture was most of
// the game's scanner tests. (Both types copy as bytes, checked above, though the native ones have
// constructors of their own: hence the copies' destinations as plain memory.)
template<class Script>
std::vector<typename NativeLayoutOf<Script>::Native> ToNativeArray(const Script* values, size_t count)
{
    std::vector<typename NativeLayoutOf<Script>::Native> native(count);
    if (count != 0)
        std::memcpy(static_cast<void*>(native.data()), values, count * sizeof(Script));
    return native;
}

template<class Script>
std::vector<typename NativeLayoutOf<Script>::Native> ToNativeArray(const std::vector<Script>& values)
{
    return ToNativeArray(values.data(), values.size());
}

template<class Native>
void CopyToScript(const Native* values, size_t count, typename ScriptLayoutOf<Native>::Script* out)
{
    if (count != 0)
        std::memcpy(static_cast<void*>(out), values, count * sizeof(Native));
}

template<class Native>
std::vector<typename ScriptLayoutOf<Native>::Script> ToScriptArray(const std::vector<Native>& values)
{
    std::vector<typename ScriptLayoutOf<Native>::Script> script(values.size());
    CopyToScript(values.data(), values.size(), script.data());
    return script;
}

// Field by field, so that a reordering on either side is caught too.
static_assert(offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(offsetof(Vector4, w) == offsetof(Vector4f, w));
static_assert(offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(offsetof(Color, a) == offsetof(ColorRGBAf, a));
static_assert(offsetof(Color32, a) == offsetof(ColorRGBA32, a));
static_assert(offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));
static_assert(offsetof(Plane, m_Distance) == offsetof(::Plane, distance));
static_assert(offsetof(Ray, m_Direction) == offsetof(::Ray, m_Direction));
static_assert(offsetof(Matrix4x4, m33) == 15 * sizeof(float));
} // namespace OrvaneEngine
