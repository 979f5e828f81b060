/*
 * Puts a script-visible wrapper over the engine's render texture and forwards nearly every call to
 * it, keeping no copy of size, format or dimension. Instance members reach the engine object
 * through NativeRT. The static members take or return wrappers that may be null, so they translate
 * with NativeOrNull on the way in and From on the way out. A texture built here has to be
 * produced, woken and bound before its description can be set, and its surfaces follow later,
 * through Create or the first request for a buffer.
 */
#include "scripting-api/RenderTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine
{
namespace
{
// A power of two has a single bit set, so clearing its lowest bit leaves 0: 256 & 255 is 0, while
// 320 & 319 is 256. The test for side > 0 is needed because 0 would pass the bit test too.
bool IsPowerOfTwoSide(int side)
{
    return side > 0 && (side & (side - 1)) == 0;
}
} // namespace

// ---- Creation and lookup ----

RenderTexture::RenderTexture(int width, int height, int depth, int format, RenderTextureReadWrite readWrite)
{
    auto* native = static_cast<::RenderTexture*>(
        ::Object::Produce(::RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    native->SetCreatedFromScript(true);
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Must precede the setters below, since each of them finds the native texture through this
    // wrapper.
    Bind(*native);
    // A virtual call inside a constructor resolves to this class's own override, so the size goes
    // to the render texture's setter.
    set_width(width);
    set_height(height);
    set_depth(depth);
    set_format(format);
    // Resolved once, here: Default gives sRGB only if the active colour space is linear at this
    // moment, and a later change of colour space does not revisit the texture. Linear gives false
    // in either space.
    const bool srgb = readWrite == RenderTextureReadWrite::sRGB ||
                      (readWrite == RenderTextureReadWrite::Default && GetActiveColorSpace() == kLinearColorSpace);
    native->SetSRGBReadWrite(srgb);
}

// The dynamic_cast yields null when the wrapper found is not a RenderTexture, so callers must be
// ready for null even when they pass a native texture.
RenderTexture* RenderTexture::From(::RenderTexture* native)
{
    if (native == nullptr)
        return nullptr;
    return dynamic_cast<RenderTexture*>(static_cast<MonoObject*>(::Scripting::ScriptingWrapperFor(native)));
}

::RenderTexture* RenderTexture::NativeOrNull(const RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    // Absence is reported as null here, whereas NativeRT returns a reference and cannot express
    // it. That is why the static members that accept a missing texture come this way.
    return static_cast<::RenderTexture*>(texture->m_CachedPtr.load(std::memory_order_acquire));
}

::RenderTexture& RenderTexture::NativeRT() const
{
    return static_cast<::RenderTexture&>(NativeTexture());
}

// ---- The pool ----

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth, int format,
                                           RenderTextureReadWrite readWrite, int antiAliasing)
{
    ::RenderTexture* native = GetRenderBufferManager().GetTempBuffer(
        width, height, static_cast<DepthBufferFormat>(DepthFormatOf(depth)), static_cast<RenderTextureFormat>(format),
        0, static_cast<::RenderTextureReadWrite>(readWrite), antiAliasing);
    // Depth bits were turned into a format first (24 becomes 2), but the read-write mode went to
    // the pool as given, so Default is not resolved here as it is in the constructor.
    return From(native);
}

// A null or destroyed wrapper reaches the pool as a null pointer.
void RenderTexture::ReleaseTemporary(RenderTexture* texture)
{
    GetRenderBufferManager().ReleaseTempBuffer(NativeOrNull(texture));
}

// ---- Description ----

int RenderTexture::get_width() const
{
    return NativeRT().GetWidth();
}

int RenderTexture::get_height() const
{
    return NativeRT().GetHeight();
}

void RenderTexture::set_width(int value)
{
    NativeRT().SetWidth(value);
}

void RenderTexture::set_height(int value)
{
    NativeRT().SetHeight(value);
}

int RenderTexture::get_depth() const
{
    // Indexed by the stored depth format, the inverse of DepthFormatOf; a format outside 0 to 2
    // reads as 0 bits.
    static constexpr int kBits[] = {0, 16, 24};
    const int format = NativeRT().GetDepthFormat();
    return format >= 0 && format < 3 ? kBits[format] : 0;
}

// The value read back may differ from the one set, because only the format is stored: 8 reads back
// as 16, and 32 as 24.
void RenderTexture::set_depth(int bits) const
{
    NativeRT().SetDepthFormat(static_cast<DepthBufferFormat>(DepthFormatOf(bits)));
}

// Worked out from the current sides on each call, and both must qualify: 256 by 320 is false. The
// setter in the class does nothing, so only a change of size alters the answer.
bool RenderTexture::get_isPowerOfTwo() const
{
    const ::RenderTexture& native = NativeRT();
    return IsPowerOfTwoSide(native.GetWidth()) && IsPowerOfTwoSide(native.GetHeight());
}

bool RenderTexture::get_sRGB() const
{
    return NativeRT().GetSRGBReadWrite();
}

int RenderTexture::get_format() const
{
    return static_cast<int>(NativeRT().GetColorFormat());
}

void RenderTexture::set_format(int format) const
{
    NativeRT().SetColorFormat(static_cast<RenderTextureFormat>(format));
}

bool RenderTexture::get_useMipMap() const
{
    return NativeRT().GetMipMap();
}

void RenderTexture::set_useMipMap(bool value) const
{
    NativeRT().SetMipMap(value);
}

bool RenderTexture::get_generateMips() const
{
    return NativeRT().GetGenerateMips();
}

void RenderTexture::set_generateMips(bool value) const
{
    NativeRT().SetGenerateMips(value);
}

int RenderTexture::get_volumeDepth() const
{
    return NativeRT().GetVolumeDepth();
}

void RenderTexture::set_volumeDepth(int value) const
{
    NativeRT().SetVolumeDepth(value);
}

int RenderTexture::get_antiAliasing() const
{
    return NativeRT().GetAntiAliasing();
}

void RenderTexture::set_antiAliasing(int value) const
{
    NativeRT().SetAntiAliasing(value);
}

bool RenderTexture::get_enableRandomWrite() const
{
    return NativeRT().GetEnableRandomWrite();
}

void RenderTexture::set_enableRandomWrite(bool value) const
{
    NativeRT().SetEnableRandomWrite(value);
}

bool RenderTexture::get_isCubemap() const
{
    return NativeRT().GetDimension() == kTexDimCUBE;
}

// Cube and volume share the single dimension field, so the last setter wins. Passing false selects
// 2D whatever was there before, which also turns a volume into a 2D texture.
void RenderTexture::set_isCubemap(bool value) const
{
    NativeRT().SetDimension(value ? kTexDimCUBE : kTexDim2D);
}

bool RenderTexture::get_isVolume() const
{
    return NativeRT().GetDimension() == kTexDim3D;
}

// Shares the field with set_isCubemap: true replaces a cube, and false leaves a 2D texture even if
// it was a cube.
void RenderTexture::set_isVolume(bool value) const
{
    NativeRT().SetDimension(value ? kTexDim3D : kTexDim2D);
}

// ---- Surfaces ----

bool RenderTexture::Create() const
{
    return NativeRT().Create();
}

void RenderTexture::Release() const
{
    NativeRT().Release();
}

bool RenderTexture::IsCreated() const
{
    return NativeRT().IsCreated();
}

void RenderTexture::DiscardContents() const
{
    NativeRT().DiscardContents();
}

void RenderTexture::DiscardContents(bool color, bool depth) const
{
    NativeRT().DiscardContents(color, depth);
}

void RenderTexture::MarkRestoreExpected() const
{
    NativeRT().MarkRestoreExpected();
}

RenderBuffer RenderTexture::get_colorBuffer() const
{
    ::RenderTexture& native = NativeRT();
    // Surfaces are made on demand, so this has to come before the surface is asked for. Reading
    // the property can therefore allocate the texture.
    native.Create();
    return RenderBuffer::Of(&native, native.GetColorSurface());
}

RenderBuffer RenderTexture::get_depthBuffer() const
{
    ::RenderTexture& native = NativeRT();
    native.Create();
    return RenderBuffer::Of(&native, native.GetDepthSurface());
}

// The property is written to the default pass context's sheet, not to a material.
void RenderTexture::SetGlobalShaderProperty(const std::string& propertyName) const
{
    NativeRT().SetGlobalProperty(Prismel::FastPropertyName(propertyName.c_str()), GetDefaultPassContext().properties);
}

// Half a texel on devices whose capabilities ask for it, zero on the rest, so callers can add the
// result without testing the device. With a texel size of 1/256, or 0.00390625, the offset is
// 0.001953125.
Vector2 RenderTexture::GetTexelOffset() const
{
    const Vector2 texel = get_texelSize();
    if (!GetGraphicsCaps().usesHalfTexelOffset)
        return Vector2(0.0f, 0.0f);
    return Vector2(texel.x * 0.5f, texel.y * 0.5f);
}

// ---- The active target ----

RenderTexture* RenderTexture::get_active()
{
    return From(::RenderTexture::GetActive(0));
}

// A destroyed texture becomes null on the way through NativeOrNull, so making one active selects
// the screen.
void RenderTexture::set_active(RenderTexture* texture)
{
    ::RenderTexture::SetActive(NativeOrNull(texture), 0, -1, 0);
}

bool RenderTexture::get_enabled()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

bool RenderTexture::SupportsStencil(RenderTexture* texture)
{
    return RenderTextureSupportsStencil(NativeOrNull(texture));
}

// Tying the script class to this C++ type is what lets the dynamic_cast in From succeed on
// wrappers of the class.
void RenderTexture::Register()
{
    EngineClassBuilder("OrvaneEngine", "RenderTexture")
        .Parent(EngineClass("Texture"))
        .Sealed()
        .CppType<RenderTexture>();
}
} // namespace OrvaneEngine
