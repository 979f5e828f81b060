/*
 * Creates native 2D textures for scripts and moves pixels between script arrays and native memory.
 * A constructor produces, initialises and awakens the native object before binding it to the
 * wrapper. Later calls reach it through NativeRef(), or through Readable() where the pixels must
 * be accessible, so a destroyed or unreadable texture raises before the native work starts. Colour
 * arrays are converted at this boundary, while bad mip levels and array sizes caught here are
 * logged and the call gives up without an exception.
 */
#include "scripting-api/Texture2D.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Graphics/TexturePacking.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/ScriptFloat.h"

#include <algorithm>
#include <cstdint>

namespace OrvaneEngine
{
namespace
{
// Halves the side once per level and never goes below 1: 256 gives 32 at level 3, and 1 at level
// 10 where the shift alone would give 0. Levels outside 0 to 30 also give 1, which keeps the shift
// count valid; refusing such a level is left to the caller or the native call.
int MipSide(int side, int mip)
{
    return mip >= 0 && mip < 31 ? std::max(1, side >> mip) : 1;
}

Texture2D* WrapperOf(::Texture2D* native)
{
    if (native == nullptr)
        return nullptr;
    // The dynamic cast gives null when the wrapper is of another class, so callers get either a
    // real Texture2D or null.
    return dynamic_cast<Texture2D*>(static_cast<MonoObject*>(Scripting::ScriptingWrapperFor(native)));
}

// Logs "<what> failed: invalid miplevel, ..." for a level the texture does not have.
bool MipInRange(const ::Texture2D& native, int mip, const char* what)
{
    const int mips = native.CountDataMipmaps();
    if (mip >= 0 && mip < mips)
        return true;
    LogTextureError(Format("%s failed: invalid miplevel, must be between 0 and %d", what, mips),
                    native.GetInstanceID());
    return false;
}

// Keeps a failed encode apart from an encode that produced no bytes: the first is an empty
// optional, the second an empty vector.
std::optional<std::vector<uint8_t>> Bytes(bool encoded, const dynamic_array<uint8_t>& bytes)
{
    if (!encoded)
        return std::nullopt;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace

// ---- Creation ----

Texture2D::Texture2D(int width, int height) : Texture2D(width, height, kTextureFormatARGB32, true) {}

// The order matters: produce, initialise, set the colour space, awaken, bind. Binding comes last,
// so neither failure path has a wrapper link to undo.
Texture2D::Texture2D(int width, int height, int format, bool mipmap, bool linear, intptr_t nativeTexture)
{
    auto* native =
        static_cast<::Texture2D*>(::Object::Produce(::Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (native == nullptr)
        throw OrvaneException("Failed to create texture because of invalid parameters.");
    const int flags = mipmap ? ::Texture2D::kInitMipMaps : 0;
    if (!native->InitTexture(width, height, static_cast<TextureFormat>(format), flags, 1, -1, nativeTexture))
    {
        // The native object is held by a raw pointer here and no wrapper refers to it yet, so it
        // must be destroyed before the throw or it would stay behind.
        DestroySingleObject(native);
        throw OrvaneException("Failed to create texture because of invalid parameters.");
    }
    // Set before AwakeFromLoad so that the object already carries its colour space when it
    // awakens.
    native->SetStoredColorSpaceNoDirtyNoApply(linear ? kTexColorSpaceLinear : kTexColorSpaceSRGB);
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Bind(*native);
}

ScriptRef<Texture2D> Texture2D::CreateExternalTexture(int width, int height, int format, bool mipmap, bool linear,
                                                      intptr_t nativeTexture)
{
    // Creation and failure are those of the constructor, so invalid parameters raise the same
    // exception here.
    return Scripting::New<Texture2D>(width, height, format, mipmap, linear, nativeTexture);
}

void Texture2D::UpdateExternalTexture(intptr_t nativeTexture) const
{
    ::Texture2D& native = NativeRef();
    // Registers the new handle under the texture ID already in use, so users of that ID need no
    // change. The size and format recorded in the native object are not touched here, so the new
    // texture should agree with them.
    GetGfxDevice().RegisterNativeTexture(native.GetTextureID(), nativeTexture, kTexDim2D);
}

::Texture2D& Texture2D::NativeRef() const
{
    return static_cast<::Texture2D&>(NativeTexture());
}

::Texture2D* Texture2D::Native()
{
    // Reads the cached pointer directly instead of calling NativeRef(), because drawing code wants
    // null for a destroyed texture and not an exception. The acquire load makes writes done before
    // a matching release store of the pointer visible to this thread.
    auto* native = static_cast<::Texture2D*>(m_CachedPtr.load(std::memory_order_acquire));
    // Uploading waits for the first use that has a graphics device. Without a device the texture
    // is returned as it is, and a later call can still upload it.
    if (native != nullptr && !native->IsUploaded() && IsGfxDevice())
        native->UpdateImageDataDontTouchMipmap();
    return native;
}

::Texture2D& Texture2D::Readable() const
{
    // NativeRef() runs first, so a destroyed texture raises the null-reference exception and only
    // a live one can raise the readable message.
    return ReadableOrRaise(NativeRef());
}

::Texture2D& Texture2D::ReadableOrRaise(::Texture2D& native)
{
    if (!native.IsReadable())
        throw OrvaneException(Format("Texture '%s' is not readable, the texture memory can not be accessed from "
                                     "scripts. You can make the texture readable in the Texture Import Settings.",
                                     native.GetName()));
    return native;
}

int Texture2D::get_format() const
{
    return static_cast<int>(NativeRef().GetTextureFormatCurrent());
}

int Texture2D::get_mipmapCount() const
{
    return NativeRef().CountDataMipmaps();
}

Texture2D* Texture2D::get_whiteTexture()
{
    // Generated on the first request that finds a device. With no device and nothing generated,
    // the null passes through WrapperOf() to the caller.
    if (builtintex::GetWhiteTexture() == nullptr && IsGfxDevice())
        builtintex::GenerateBuiltinTextures();
    return WrapperOf(builtintex::GetWhiteTexture());
}

Texture2D* Texture2D::get_blackTexture()
{
    // Shares its generator with get_whiteTexture(), so whichever getter first finds its texture
    // missing runs it.
    if (builtintex::GetBlackTexture() == nullptr && IsGfxDevice())
        builtintex::GenerateBuiltinTextures();
    return WrapperOf(builtintex::GetBlackTexture());
}

// ---- Pixels ----

Color Texture2D::GetPixel(int x, int y) const
{
    const ColorRGBAf c = Readable().GetPixel(0, x, y);
    return Color(c.r, c.g, c.b, c.a);
}

void Texture2D::SetPixel(int x, int y, const Color& color) const
{
    // The four components are handed over as they are; nothing is clamped or converted to another
    // colour space on this side.
    Readable().SetPixel(0, x, y, ColorRGBAf(color.r, color.g, color.b, color.a));
}

Color Texture2D::GetPixelBilinear(float u, float v) const
{
    const ColorRGBAf c = Readable().GetPixelBilinear(0, u, v);
    return Color(c.r, c.g, c.b, c.a);
}

void Texture2D::SetPixels(const std::vector<Color>& colors, int miplevel) const
{
    // Only sizes are read here, so NativeRef() is enough; the overload called below makes the
    // readable check. A 256x64 texture at level 7 becomes a 2x1 block, since 64 >> 7 is 0 and is
    // raised to 1.
    const ::Texture2D& native = NativeRef();
    SetPixels(0, 0, MipSide(native.GetDataWidth(), miplevel), MipSide(native.GetDataHeight(), miplevel), colors,
              miplevel);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors,
                          int miplevel) const
{
    // The array is converted before the readable check, so an unreadable texture still raises
    // without being written. No length check is made on this side; the native call is given the
    // element count together with the block.
    const std::vector<ColorRGBAf> native = ToNativeArray(colors);
    Readable().SetPixels(x, y, blockWidth, blockHeight, static_cast<int>(native.size()), native.data(), miplevel, 0);
}

std::vector<Color> Texture2D::GetPixels(int miplevel) const
{
    const ::Texture2D& native = NativeRef();
    return GetPixels(0, 0, MipSide(native.GetDataWidth(), miplevel), MipSide(native.GetDataHeight(), miplevel),
                     miplevel);
}

std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int miplevel) const
{
    const ::Texture2D& native = Readable();
    // Negative sides count as 0, so a block of -4 by 8 needs no memory. The product is taken in 64
    // bits because 65536 by 65536 would overflow an int.
    const int64_t count = static_cast<int64_t>(std::max(blockWidth, 0)) * std::max(blockHeight, 0);
    // The limit is the size of level 0 whatever level is asked for. On a 64x64 texture it is 4096
    // colours, so a 100x100 request stops here before 10000 are allocated.
    if (count > static_cast<int64_t>(native.GetDataWidth()) * std::max(native.GetDataHeight(), 1))
    {
        // Larger than the whole texture: the native read refuses it, so take no memory for it.
        LogTextureError("Texture rectangle is out of bounds", native.GetInstanceID());
        return {};
    }
    std::vector<ColorRGBAf> colors(static_cast<size_t>(count));
    // The original sides are passed, not the ones clamped for the count, so the native read still
    // sees a negative size as given.
    native.GetPixels(x, y, blockWidth, blockHeight, miplevel, colors.data(), 0);
    return ToScriptArray(colors);
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors, int miplevel) const
{
    ::Texture2D& native = Readable();
    if (!MipInRange(native, miplevel, "SetPixels32"))
        return;
    // The array must match the level exactly. A 64x16 texture at level 5 is 2x1, because 16 >> 5
    // is 0 and becomes 1, so exactly two colours are accepted.
    const int w = MipSide(native.GetDataWidth(), miplevel);
    const int h = MipSide(native.GetDataHeight(), miplevel);
    // A whole mip of the wrong size is refused aloud: a silent no-op left scans blank.
    if (colors.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
    {
        LogTextureError(Format("SetPixels32 failed: array of size %d cannot contain %dx%d area",
                               static_cast<int>(colors.size()), w, h),
                        native.GetInstanceID());
        return;
    }
    const std::vector<ColorRGBA32> pixels = ToNativeArray(colors);
    native.SetPixels32(miplevel, pixels.data(), static_cast<int>(pixels.size()));
}

void Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight, const std::vector<Color32>& colors,
                            int miplevel) const
{
    ::Texture2D& native = Readable();
    if (!MipInRange(native, miplevel, "SetPixels32"))
        return;
    // Widened before multiplying so that a large block cannot wrap round to a small area. Unlike
    // the whole-level overload, this one accepts a longer array: a 4x4 block takes 16 colours or
    // more.
    const int64_t area = static_cast<int64_t>(blockWidth) * blockHeight;
    if (area > INT32_MAX || static_cast<int64_t>(colors.size()) < area)
    {
        LogTextureError(Format("SetPixels32 failed: array of size %d cannot contain %dx%d area",
                               static_cast<int>(colors.size()), blockWidth, blockHeight),
                        native.GetInstanceID());
        return;
    }
    const std::vector<ColorRGBA32> pixels = ToNativeArray(colors);
    native.SetPixels32(x, y, blockWidth, blockHeight, miplevel, pixels.data());
}

std::optional<std::vector<Color32>> Texture2D::GetPixels32(int miplevel) const
{
    const ::Texture2D& native = Readable();
    if (!MipInRange(native, miplevel, "GetPixels32"))
        return std::nullopt;
    // Some formats have a smallest mip side above 1, and the buffer has to cover it. With a
    // minimum of 4, a side of 16 at level 3 shifts to 2 and is raised to 4, so the result can hold
    // more colours than MipSide() would suggest.
    const int minimum = GetMinimumTextureMipSizeForFormat(native.GetTextureFormatCurrent());
    // The shift needs no guard of its own because MipInRange() has already limited the level to
    // those the texture has.
    const int w = std::max(minimum, native.GetDataWidth() >> miplevel);
    const int h = std::max(minimum, native.GetDataHeight() >> miplevel);
    std::vector<ColorRGBA32> colors(static_cast<size_t>(w) * static_cast<size_t>(h));
    native.GetPixels32(miplevel, colors.data(), static_cast<int>(colors.size()));
    return ToScriptArray(colors);
}

// ---- Whole data ----

bool Texture2D::LoadImage(const std::vector<uint8_t>& data, bool markNonReadable) const
{
    ::Texture2D& native = NativeRef();
    // Too large to ever decode: refused, the texture as it was (not the error picture).
    if (IsImageOverSizeCap(data.data(), data.size()))
    {
        LogTextureError("LoadImage: the image is larger than any texture can be", native.GetInstanceID());
        return false;
    }
    // The format is read before the load because the choice depends on what the texture held until
    // now. Formats 10 to 12 pass compression 1, and any other, such as 5, passes
    // kLoadImageUncompressed. No readable check is made on this path.
    const int format = static_cast<int>(native.GetTextureFormatCurrent());
    const int compression = format >= 10 && format <= 12 ? 1 : kLoadImageUncompressed;
    return LoadMemoryBufferIntoTexture(native, data.data(), data.size(), compression, markNonReadable);
}

void Texture2D::LoadRawTextureData(const std::vector<uint8_t>& data) const
{
    // An empty vector has size 0, so the pointer overload logs it as missing data.
    LoadRawTextureData(data.data(), static_cast<int>(data.size()));
}

void Texture2D::LoadRawTextureData(const void* data, int size) const
{
    ::Texture2D& native = Readable();
    // Missing data is logged and ignored, whereas too little data throws below. Stopping sizes of
    // 0 or less here also keeps a negative int from becoming a huge size_t in the native call.
    if (data == nullptr || size <= 0)
    {
        LogTextureError("No texture data provided to LoadRawTextureData", native.GetInstanceID());
        return;
    }
    if (!native.LoadRawTextureData(data, static_cast<size_t>(size)))
        throw OrvaneException("LoadRawTextureData: not enough data provided (will result in overread).");
}

std::vector<uint8_t> Texture2D::GetRawTextureData() const
{
    const ::Texture2D& native = NativeRef();
    // Bound by reference and copied on return, so the caller's array is independent of the
    // texture. An unreadable texture does not raise here: bytes it still holds are returned, and
    // the error is logged only when there are none.
    const std::vector<uint8_t>& bytes = native.GetPixelData();
    if (bytes.empty() && !native.IsReadable())
        LogTextureError("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player",
                        native.GetInstanceID());
    return bytes;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) const
{
    // The readable check covers both arguments' uses, so an unreadable texture raises here even
    // when only an upload is wanted.
    Readable().Apply(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D::Resize(int width, int height) const
{
    ::Texture2D& native = Readable();
    // Keeps the current format and the presence or absence of mips; only the size changes.
    return native.ResizeWithFormat(width, height, native.GetTextureFormatCurrent(),
                                   native.HasMipMap() ? ::Texture2D::kInitMipMaps : 0);
}

bool Texture2D::Resize(int width, int height, int format, bool hasMipMap) const
{
    // Goes through NativeRef(), so unlike the two-argument overload it does not demand a readable
    // texture.
    return NativeRef().ResizeWithFormat(width, height, static_cast<TextureFormat>(format),
                                        hasMipMap ? ::Texture2D::kInitMipMaps : 0);
}

void Texture2D::Compress(bool highQuality) const
{
    NativeRef().Compress(highQuality);
}

std::optional<std::vector<uint8_t>> Texture2D::EncodeToPNG() const
{
    dynamic_array<uint8_t> bytes;
    // An unreadable texture raises, while an encoder that fails gives an empty optional, so
    // callers have two outcomes to handle.
    const bool encoded = Readable().EncodeToPNG(bytes);
    return Bytes(encoded, bytes);
}

std::optional<std::vector<uint8_t>> Texture2D::EncodeToJPG(int quality) const
{
    dynamic_array<uint8_t> bytes;
    // The quality is clamped before it reaches the encoder: 150 becomes 100 and -5 becomes 0.
    const bool encoded = Readable().EncodeToJPG(bytes, std::clamp(quality, 0, 100));
    return Bytes(encoded, bytes);
}

std::optional<std::vector<Rect>> Texture2D::PackTextures(const std::vector<Texture2D*>& textures, int padding,
                                                         int maximumAtlasSize, bool makeNoLongerReadable) const
{
    ::Texture2D& atlas = NativeRef();
    // Runs parallel to the input, with null left in skipped slots so that positions never shift.
    // If the second of three textures is destroyed, the packer still gets three entries and the
    // third rectangle still belongs to the third texture.
    std::vector<::Texture2D*> natives(textures.size(), nullptr);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        Texture2D* texture = textures[i];
        // Tested before NativeRef(), which would raise for a destroyed texture and abandon the
        // whole atlas.
        if (texture == nullptr || !ObjectRefBase::IsNativeObjectAlive(texture))
            continue;
        ::Texture2D& native = texture->NativeRef();
        if (!native.IsReadable())
        {
            // One unreadable input is logged and left out instead of raising, so the others can
            // still be packed.
            ErrorString("Texture atlas needs textures to have Readable flag set!");
            continue;
        }
        natives[i] = &native;
    }
    std::vector<Rectf> placed(textures.size());
    if (!PackTextureAtlasSimple(&atlas, maximumAtlasSize, static_cast<int>(natives.size()), natives.data(),
                                placed.data(), padding, true, makeNoLongerReadable))
        return std::nullopt;
    std::vector<Rect> rects;
    rects.reserve(placed.size());
    for (const Rectf& r : placed)
        rects.emplace_back(r.x, r.y, r.width, r.height);
    return rects;
}

// Pixels are written into this texture's own data, hence the readable check first. Without a
// graphics device the flip test stops before GetGfxDevice() is called.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps) const
{
    ::Texture2D& native = Readable();
    // A device that renders textures upside down reads them that way too.
    const bool flipped = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // Saturated: a NaN or far-off rectangle from a script must not be undefined behaviour; the
    // native read then refuses or clips it like any other rectangle.
    native.ReadPixels(0, SaturatingToInt(source.get_x()), SaturatingToInt(source.get_y()),
                      SaturatingToInt(source.get_width()), SaturatingToInt(source.get_height()), destX, destY, flipped,
                      recalculateMipMaps);
}

void Texture2D::ResetForTests()
{
    // The next request for a built-in texture then generates a new set when a device exists.
    builtintex::CleanupBuiltinTextures();
}

void Texture2D::Register()
{
    // Sealed, so script classes cannot derive from it.
    EngineClassBuilder("OrvaneEngine", "Texture2D").Parent(EngineClass("Texture")).Sealed().CppType<Texture2D>();
}
} // namespace OrvaneEngine
