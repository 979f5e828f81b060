/*
 * Computes a fixed set of small textures texel by texel and binds them to the device's built-in
 * texture parameters. A builder creates the object, sizes it, runs a generator function over its
 * CPU pixels and uploads the result; the handles land in file-level variables that the getters
 * read. GenerateBuiltinTextures drives this once, guarded by a flag, and ends with
 * ReinitBuiltinTextures, which maps each parameter index to a handle and so must come after the
 * textures exist. CleanupBuiltinTextures puts the handles, defaults, random state and flag back to
 * their starting values, which lets the next generation run in full.
 */
#include "Runtime/Graphics/GeneratedTextures.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace builtintex
{
namespace
{
// Hidden, not saved, kept over scene loads.
constexpr int kBuiltinHideFlags = 61;
constexpr int kBuiltinTexEnvBound = 20;

PPtr<Texture2D> gWhiteTex, gBlackTex, s_RedTex, s_GrayTex, s_GrayRampTex, s_NormalMapTex, s_RandomRotationTex, gHaloTex,
    gAttenuationTex, s_NHxRoughnessTex, gDitherMask2DTex;
PPtr<Cubemap> gBlackCube;
PPtr<Texture2D> s_Default2D;
PPtr<Cubemap> s_DefaultCube;
PPtr<Texture3D> gDitherMask3DTex, s_Default3D;
TextureID gDefaultTextures[6];
Prismel::TexEnv gDefaultTexEnvs[6];
bool texturesGenerated = false;

// xorshift128 expanded from seed 0; nothing else draws from it, so the texture is the same in
// every run.
struct RandomState
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};
RandomState gRandomSeed;

uint8_t Quantize(float value)
{
    // Clamps before the cast, since converting an out-of-range float to uint8_t is undefined;
    // adding 0.5 rounds to nearest, so 0.5 gives 128.
    value = std::max(value, 0.0f);
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// A one-channel value as the format stores it: 16-bit or 8-bit.
void StoreChannel(uint8_t* pixel, TextureFormat format, float value)
{
    // The value must already lie in 0 to 1, because nothing clamps it here; 1.0 gives 65535 or
    // 255.
    if (format == kTexFormatR16)
    {
        const uint16_t stored = static_cast<uint16_t>(value * 65535.0f + 0.5f);
        std::memcpy(pixel, &stored, 2);
    }
    else
        *pixel = static_cast<uint8_t>(value * 255.0f + 0.5f);
}

template<class T>
T* CreateFromCode()
{
    auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemTexture, kCreateObjectDefault));
    object->Reset();
    object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    object->SetHideFlags(kBuiltinHideFlags);
    return object;
}

using PixelGenerator = void (*)(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height);

// Walks the top level row by row with x fastest, so a generator that keeps state, like
// RandomRotation, sees the texels in a fixed order. The data pointer is fetched only after the
// unshare. Without pixel data nothing is written.
void GenerateTexture(Texture2D& texture, PixelGenerator generator)
{
    texture.UnshareTextureData();
    SharedTextureData* data = texture.GetSharedTextureData();
    if (data == nullptr || !data->HasData())
        return;
    const int width = texture.GetGLWidth(), height = texture.GetGLHeight();
    const int bytes = GetBytesFromTextureFormat(data->GetFormat());
    uint8_t* pixel = data->GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bytes)
            generator(texture, pixel, x, y, width, height);
}

// Sizing comes before the generator, which needs pixel storage to write into, and the upload comes
// last because it sends those pixels. The generator fills only the top level, with or without mip
// maps.
Texture2D* BuildTexture(const char* name, int width, int height, TextureFormat format, PixelGenerator generator,
                        TextureColorSpace colorSpace, bool mipMaps)
{
    Texture2D* texture = CreateFromCode<Texture2D>();
    texture->InitTexture(width, height, format, mipMaps ? Texture2D::kInitMipMaps : 0, 1, -1, 0);
    texture->SetStoredColorSpaceNoDirtyNoApply(colorSpace);
    texture->SetName(name);
    texture->SetAnisoLevel(0);
    GenerateTexture(*texture, generator);
    if (mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// Face f's directions: the remapped components with their signs.
constexpr int kCubeXRemap[6] = {2, 2, 0, 0, 0, 0};
// Per face, the three remaps name different components, so together they set the whole direction.
// Face 0 sends X to component 2, Y to 1 and Z to 0 with signs -1, -1 and +1: columns run along -z,
// rows along -y and x stays at 1, which makes it the +X face. The faces follow in the order +X,
// -X, +Y, -Y, +Z, -Z.
constexpr int kCubeYRemap[6] = {1, 1, 2, 2, 1, 1};
constexpr int kCubeZRemap[6] = {0, 0, 1, 1, 2, 2};
constexpr float kCubeXSign[6] = {-1, 1, 1, 1, 1, -1};
constexpr float kCubeYSign[6] = {-1, -1, 1, -1, -1, -1};
constexpr float kCubeZSign[6] = {1, -1, 1, -1, 1, -1};

using CubeGenerator = void (*)(uint8_t* pixel, const Vector3f& direction);

void GenerateCubeTexture(Cubemap& cubemap, CubeGenerator generator)
{
    cubemap.UnshareTextureData();
    SharedTextureData* data = cubemap.GetSharedTextureData();
    if (data == nullptr || !data->HasData() || data->GetImageCount() != 6)
        return;
    const int width = data->GetWidth(), height = data->GetHeight();
    const int bytes = GetBytesFromTextureFormat(data->GetFormat());
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* pixel = data->GetMipData(face, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += bytes)
            {
                float direction[3];
                // Maps the column to the range from -1 to 1: at width 4, x = 3 gives 0.5, which
                // face 0 stores as z = -0.5. The direction is not normalised.
                direction[kCubeXRemap[face]] = kCubeXSign[face] * (static_cast<float>(x) / width * 2.0f - 1.0f);
                direction[kCubeYRemap[face]] = kCubeYSign[face] * (static_cast<float>(y) / height * 2.0f - 1.0f);
                direction[kCubeZRemap[face]] = kCubeZSign[face];
                generator(pixel, Vector3f(direction[0], direction[1], direction[2]));
            }
    }
}

Cubemap* BuildCubeTexture(const char* name, int size, TextureFormat format, CubeGenerator generator,
                          TextureColorSpace colorSpace)
{
    Cubemap* cubemap = CreateFromCode<Cubemap>();
    cubemap->InitTexture(size, size, format, 0, 6, -1, 0);
    cubemap->SetStoredColorSpaceNoDirtyNoApply(colorSpace);
    cubemap->SetName(name);
    GenerateCubeTexture(*cubemap, generator);
    cubemap->UpdateImageDataDontTouchMipmap();
    cubemap->SetFilterAndWrapMode(cubemap->GetFilterMode(), kTexWrapClamp);
    cubemap->ApplySettings();
    return cubemap;
}

using VolumeGenerator = void (*)(uint8_t* pixel, int x, int y, int z, int width, int height, int depth);

void Generate3DTexture(Texture3D& texture, VolumeGenerator generator)
{
    uint8_t* pixel = texture.GetData();
    if (pixel == nullptr)
        return;
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight(), depth = texture.GetDepth();
    const int bytes = GetBytesFromTextureFormat(texture.GetTextureFormat());
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += bytes)
                generator(pixel, x, y, z, width, height, depth);
}

Texture3D* Build3DTexture(const char* name, int width, int height, int depth, TextureFormat format,
                          VolumeGenerator generator, TextureColorSpace colorSpace)
{
    Texture3D* texture = CreateFromCode<Texture3D>();
    texture->InitTexture(width, height, depth, format, false);
    texture->SetStoredColorSpaceNoDirtyNoApply(colorSpace);
    texture->SetName(name);
    Generate3DTexture(*texture, generator);
    texture->UpdateImageData(false);
    return texture;
}

template<uint8_t V>
void SolidVolume(uint8_t* pixel, int, int, int, int, int, int)
{
    pixel[0] = pixel[1] = pixel[2] = pixel[3] = V;
}

// The colour is a template argument, so each colour becomes its own function that fits the plain
// PixelGenerator pointer. Four bytes are written per texel, so the format must be four bytes wide,
// as RGBA32 is.
template<uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void SolidColor(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    pixel[0] = R, pixel[1] = G, pixel[2] = B, pixel[3] = A;
}

template<uint8_t V>
void SolidCube(uint8_t* pixel, const Vector3f&)
{
    pixel[0] = pixel[1] = pixel[2] = pixel[3] = V;
}

void GrayRamp(Texture2D&, uint8_t* pixel, int x, int, int, int)
{
    // Exact for the 256-wide ramp, where x runs from 0 to 255; column 256 of a wider texture would
    // wrap to 0.
    pixel[0] = pixel[1] = pixel[2] = pixel[3] = static_cast<uint8_t>(x);
}

void RandomRotation(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    const uint32_t r = gRandomSeed.Next();
    // The low 23 bits times about 2^-23 give a fraction from 0 to 1, scaled to a full turn.
    const float angle = static_cast<float>(r & 0x7FFFFFu) * 1.1920930e-07f * 6.2831855f;
    const float c = std::cos(angle), s = std::sin(angle);
    // The four channels hold the 2 x 2 rotation matrix (c, -s, s, c), moved from -1..1 to 0..1;
    // angle 0 stores 255, 128, 128, 255.
    pixel[0] = Quantize(0.5f + 0.5f * c);
    pixel[1] = Quantize(0.5f - 0.5f * s);
    pixel[2] = Quantize(0.5f + 0.5f * s);
    pixel[3] = Quantize(0.5f + 0.5f * c);
}

void Halo(Texture2D&, uint8_t* pixel, int x, int y, int width, int height)
{
    const int halfWidth = width / 2, halfHeight = height / 2;
    const float hx = (static_cast<float>(x - halfWidth) + 0.5f) / static_cast<float>(halfWidth);
    const float hy = (static_cast<float>(y - halfHeight) + 0.5f) / static_cast<float>(halfHeight);
    // The squared distance is used as it is, so brightness falls as 1 - d and reaches 0 on the
    // inscribed circle; the corners, with d near 1.94 at 64 x 64, are cut to 0.
    const float d = hx * hx + hy * hy;
    *pixel = d > 1.0f ? 0 : static_cast<uint8_t>((1.0f - d) * 255.0f + 0.5f);
}

void Attenuation(Texture2D& texture, uint8_t* pixel, int x, int, int, int)
{
    // 1024 is the width the texture is built with; the two must change together.
    StoreChannel(pixel, texture.GetTextureFormatCurrent(), LightAttenuateNormalized(static_cast<float>(x) / 1024.0f));
}

void NHxRoughness(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height)
{
    const float nh = static_cast<float>(x) / static_cast<float>(width - 1);
    const float r = static_cast<float>(y) / (static_cast<float>(height) - 0.5f);
    // For 64 rows t stays between about 0.038 and 0.998, so its logarithm is never 0 and the
    // division below is finite. Squaring drops the sign: n runs from about 3 million in row 0 to
    // about 1.1 in the last row.
    const float t = (1.0f - r) * 0.968f + 0.03f;
    const float root = 10.0f / std::log2(t);
    const float n = 0.25f * root * root;
    // A cosine-power lobe with its usual (n + 2) / 2 pi factor, scaled down and then clamped,
    // since a small r drives the peak far above 1.
    float v = std::pow(std::pow(nh, 0.25f), n) * (n + 2.0f) / 6.2831855f / 445.72195f;
    v = std::clamp(v, 0.0f, 1.0f);
    v = LinearToGammaSpace(v);
    // Only the last column in rows 0 to 3 of 64 is affected: r / 0.05 fades the peak to 0 in row 0
    // and to about 0.94 of its value in row 3.
    if (x >= width - 1 && r <= 0.05f)
        v = v * r / 0.05f;
    StoreChannel(pixel, texture.GetTextureFormatCurrent(), v);
}

void ClampAndApply(Texture2D* texture)
{
    texture->SetFilterAndWrapMode(texture->GetFilterMode(), kTexWrapClamp);
    texture->ApplySettings();
}

// The 64 rows hold 16 patterns of 4 x 4 texels, ordered from empty to full coverage; nearest
// filtering keeps the texels of neighbouring patterns apart.
void GenerateDitherTextures()
{
    Texture2D* mask = CreateFromCode<Texture2D>();
    mask->InitTexture(4, 64, kTexFormatAlpha8, 0, 1, -1, 0);
    mask->SetName("OrvaneDitherMask2D");
    mask->SetFilterAndWrapMode(kTexFilterNearest, mask->GetWrapMode());
    mask->SetAnisoLevel(0);
    mask->ApplySettings();
    mask->UnshareTextureData();
    uint8_t* bytes = mask->GetSharedTextureData()->GetData();
    // 0 to 7 appear once each and 9 eight times; 9 is above every i in the loop, so those texels
    // are off in patterns 0 to 7 and on in 8 to 15.
    static constexpr uint8_t kMask[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            // Pattern i has i texels on and pattern 15 - i is its inverse, with 16 - i on: pattern
            // 3 has 3, pattern 12 has 13. Pattern 7 has 7 and pattern 8 has 9, so a count of 8
            // does not occur.
            bytes[16 * i + j] = kMask[j] < i ? 255 : 0;
            bytes[16 * (15 - i) + j] = kMask[j] < i ? 0 : 255;
        }
    if (GetGraphicsCaps().has3DTexture)
    {
        // The same 16 layers as 4 x 4 slices.
        Texture3D* volume = CreateFromCode<Texture3D>();
        volume->InitTexture(4, 4, 16, kTexFormatAlpha8, false);
        volume->SetName("OrvaneDitherMask3D");
        volume->SetFilterAndWrapMode(kTexFilterNearest, volume->GetWrapMode());
        volume->SetAnisoLevel(0);
        volume->ApplySettings();
        if (volume->GetData() != nullptr)
            std::memcpy(volume->GetData(), bytes, 256);
        volume->UpdateImageData(false);
        gDitherMask3DTex = volume;
    }
    mask->UpdateImageData();
    gDitherMask2DTex = mask;
}

// The case numbers are the device's built-in parameter indices, so they must stay in step with
// them. Case 15 yields null when the 3D mask was not made.
Texture* TextureOfBuiltin(int index)
{
    switch (index)
    {
    case 0:
        return gWhiteTex;
    case 1:
        return gBlackTex;
    case 2:
        return s_RedTex;
    case 3:
    case 4:
        return s_GrayTex;
    case 5:
    case 6:
        return s_GrayRampTex;
    case 7:
        return s_NormalMapTex;
    case 8:
    case 19:
        return gBlackCube;
    case 15:
        return gDitherMask3DTex;
    case 16:
        return gDitherMask2DTex;
    case 17:
        return s_RandomRotationTex;
    case 18:
        return s_NHxRoughnessTex;
    default: // the light maps
        return gBlackTex;
    }
}
} // namespace

void GenerateBuiltinTextures()
{
    if (texturesGenerated)
        return;
    texturesGenerated = true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Only the two lookup curves use this; without 16-bit support they drop to 8 bits, which their
    // generators notice by asking the texture for its format.
    const TextureFormat oneChannel16 = caps.supportsTextureFormat[kTexFormatR16] ? kTexFormatR16 : kTexFormatAlpha8;

    // Linear because the bytes are a vector, not a colour: 127 decodes to about 0 and 255 to 1, a
    // normal pointing straight out.
    s_NormalMapTex = BuildTexture("OrvaneNormalMap", 4, 4, kTexFormatRGBA32, &SolidColor<127, 127, 255, 127>,
                                  kTexColorSpaceLinear, false);
    gWhiteTex =
        BuildTexture("OrvaneWhite", 4, 4, kTexFormatRGBA32, &SolidColor<255, 255, 255, 255>, kTexColorSpaceSRGB, false);
    gBlackTex = BuildTexture("OrvaneBlack", 4, 4, kTexFormatRGBA32, &SolidColor<0, 0, 0, 0>, kTexColorSpaceSRGB, false);
    s_RandomRotationTex =
        BuildTexture("OrvaneRandomRotation", 16, 16, kTexFormatRGBA32, &RandomRotation, kTexColorSpaceLinear, false);
    s_RedTex = BuildTexture("OrvaneRed", 4, 4, kTexFormatRGBA32, &SolidColor<255, 0, 0, 0>, kTexColorSpaceSRGB, true);
    s_GrayTex =
        BuildTexture("OrvaneGrey", 4, 4, kTexFormatRGBA32, &SolidColor<127, 127, 127, 127>, kTexColorSpaceSRGB, false);
    s_GrayRampTex =
        BuildTexture("OrvaneGrayscaleRamp", 256, 2, kTexFormatRGBA32, &GrayRamp, kTexColorSpaceLinear, false);
    gHaloTex = BuildTexture("OrvaneHalo", 64, 64, kTexFormatAlpha8, &Halo, kTexColorSpaceLinear, false);
    gAttenuationTex =
        BuildTexture("OrvaneAttenuation", 1024, 1, oneChannel16, &Attenuation, kTexColorSpaceLinear, false);
    ClampAndApply(s_GrayRampTex);
    ClampAndApply(gHaloTex);
    ClampAndApply(gAttenuationTex);

    gBlackCube = BuildCubeTexture("OrvaneBlackCube", 1, kTexFormatRGBA32, &SolidCube<0>, kTexColorSpaceSRGB);
    s_Default2D = BuildTexture("OrvaneDefault2D", 16, 16, kTexFormatRGBA32, &SolidColor<128, 128, 128, 128>,
                               kTexColorSpaceSRGB, false);
    gDefaultTextures[kTexDim2D] = s_Default2D->GetTextureID();
    // Without 3D textures there is no 3D default: its entry stays 0.
    if (caps.has3DTexture)
    {
        s_Default3D =
            Build3DTexture("OrvaneDefault3D", 1, 1, 1, kTexFormatRGBA32, &SolidVolume<128>, kTexColorSpaceSRGB);
        gDefaultTextures[kTexDim3D] = s_Default3D->GetTextureID();
    }
    s_DefaultCube = BuildCubeTexture("OrvaneDefaultCube", 1, kTexFormatRGBA32, &SolidCube<128>, kTexColorSpaceSRGB);
    gDefaultTextures[kTexDimCUBE] = s_DefaultCube->GetTextureID();
    const Prismel::FastPropertyName defaultName("default TexEnvs");
    for (int d = 0; d < 6; ++d)
        gDefaultTexEnvs[d].SetTextureInfo(gDefaultTextures[d], static_cast<TextureDimension>(d), defaultName);

    GenerateDitherTextures();
    s_NHxRoughnessTex =
        BuildTexture("OrvaneNHxRoughness", 256, 64, oneChannel16, &NHxRoughness, kTexColorSpaceLinear, false);
    ClampAndApply(s_NHxRoughnessTex);
    // The loop above saw this entry still empty, so both the id and its TexEnv are filled here
    // from the 2D default.
    gDefaultTextures[kTexDimAny] = gDefaultTextures[kTexDim2D];
    gDefaultTexEnvs[kTexDimAny].SetTextureInfo(gDefaultTextures[kTexDimAny], kTexDimAny, defaultName);
    // Last, because it reads the handles; a texture made after it would stay unbound.
    ReinitBuiltinTextures();
}

void ReinitBuiltinTextures()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int k = 0; k < kBuiltinTexEnvBound; ++k)
    {
        // A texture that is absent is bound as id 0 with no dimension, which also replaces an old
        // id left in the parameter.
        const Texture* texture = TextureOfBuiltin(k);
        Prismel::FastPropertyName name;
        name.index = static_cast<int>(Prismel::kBuiltinTexEnvBits | static_cast<uint32_t>(k));
        values.GetWritableTexEnvParam(k).SetTextureInfo(texture ? texture->GetTextureID() : TextureID(),
                                                        texture ? texture->GetDimension() : kTexDimNone, name);
    }
}

Texture2D* GetWhiteTexture()
{
    return gWhiteTex;
}

Texture2D* GetBlackTexture()
{
    return gBlackTex;
}

Texture2D* GetAttenuationTexture()
{
    return gAttenuationTex;
}

Texture2D* GetHaloTexture()
{
    return gHaloTex;
}

Cubemap* GetBlackCube()
{
    return gBlackCube;
}

TextureID GetBlackTextureID()
{
    const Texture2D* texture = gBlackTex;
    return texture ? texture->GetTextureID() : TextureID();
}

TextureID GetBlackCubeTextureID()
{
    const Cubemap* cubemap = gBlackCube;
    return cubemap ? cubemap->GetTextureID() : TextureID();
}

TextureID GetDefaultTexture(TextureDimension dimension)
{
    return dimension >= 0 && dimension < 6 ? gDefaultTextures[dimension] : TextureID();
}

Prismel::TexEnv GetDefaultTexEnv(TextureDimension dimension)
{
    if (texturesGenerated && dimension >= 0 && dimension < 6)
        return gDefaultTexEnvs[dimension];
    // Before generation a texture set nowhere binds nothing of the wanted dimension.
    Prismel::TexEnv texEnv;
    texEnv.m_TexDim = dimension;
    return texEnv;
}

void CleanupBuiltinTextures()
{
    // A new handle must be cleared here too, or it would outlive the texture it names.
    for (PPtr<Texture2D>* texture :
         {&gWhiteTex, &gBlackTex, &s_RedTex, &s_GrayTex, &s_GrayRampTex, &s_NormalMapTex, &s_RandomRotationTex,
          &gHaloTex, &gAttenuationTex, &s_NHxRoughnessTex, &gDitherMask2DTex, &s_Default2D})
        *texture = nullptr;
    gBlackCube = nullptr;
    s_DefaultCube = nullptr;
    gDitherMask3DTex = nullptr;
    s_Default3D = nullptr;
    for (int d = 0; d < 6; ++d)
    {
        gDefaultTextures[d] = TextureID();
        gDefaultTexEnvs[d] = Prismel::TexEnv();
    }
    // Restarts the sequence, so the next RandomRotation texture equals the first.
    gRandomSeed = RandomState();
    texturesGenerated = false;
}
} // namespace builtintex
