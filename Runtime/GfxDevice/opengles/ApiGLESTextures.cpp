// The call layer's textures and samplers.
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLESInternal.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

// Puts the active unit's texture back when the operation that bound another one ends.
class ApiGLES::ScopedTextureBinding
{
public:
    explicit ScopedTextureBinding(ApiGLES& api)
        : m_Api(api), m_Unit(api.activeTextureUnit < kMaxTextureUnits ? api.activeTextureUnit : 0),
          m_Texture(api.textureBinding[m_Unit]), m_Dimension(api.textureTarget[m_Unit])
    {
    }
    ~ScopedTextureBinding() { m_Api.BindTexture(m_Texture, m_Dimension); }

private:
    ApiGLES& m_Api;
    uint32_t m_Unit;
    uint32_t m_Texture;
    TextureDimension m_Dimension;
};

// ---- Textures and samplers ----

void ApiGLES::ActiveTextureUnit(uint32_t unit)
{
    if (cacheValid && activeTextureUnit == unit)
        return;
    activeTextureUnit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void ApiGLES::BindTexture(uint32_t texture, TextureDimension dimension)
{
    const uint32_t unit = activeTextureUnit < kMaxTextureUnits ? activeTextureUnit : 0;
    if (cacheValid && textureBinding[unit] == texture)
        return;
    textureBinding[unit] = texture;
    textureTarget[unit] = dimension;
    glBindTexture(translate.GetTextureTarget(dimension), texture);
}

void ApiGLES::BindTexture(uint32_t unit, uint32_t texture, TextureDimension dimension)
{
    ActiveTextureUnit(unit);
    BindTexture(texture, dimension);
}

uint32_t ApiGLES::GenTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

namespace
{
// The smallest level edge of a format's blocks: smaller levels are not allocated.
int MinimumBlockSize(gl::TexFormat format, TextureDimension dimension, const gl::FormatDesc& desc)
{
    switch (format)
    {
    case gl::kTexFormatPVRTCRGB2:
    case gl::kTexFormatSPVRTCRGB2:
    case gl::kTexFormatPVRTCRGBA2:
    case gl::kTexFormatSPVRTCRGBA2:
        return 16;
    case gl::kTexFormatPVRTCRGB4:
    case gl::kTexFormatSPVRTCRGB4:
    case gl::kTexFormatPVRTCRGBA4:
    case gl::kTexFormatSPVRTCRGBA4:
        return dimension == kTexDim2D ? 8 : 16;
    default:
        return (desc.flags & gl::kTexFormatFlagBlock4x4) ? 4 : 1;
    }
}

int MipCountOfSize(int size)
{
    int count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}
} // namespace

int ApiGLES::CreateTexture(uint32_t texture, TextureDimension dimension, gl::TexFormat format, int mipCount, int width,
                           int height, int depth)
{
    const GraphicsCapsGLES& gles = gles_internal::CapsGLES();
    const gl::FormatDesc& desc = translate.GetFormatDesc(format);
    const GLenum target = translate.GetTextureTarget(dimension);

    // 1. Levels below the format's block are not allocated.
    if (mipCount > 1)
    {
        const int blockMips = MipCountOfSize(MinimumBlockSize(format, dimension, desc));
        mipCount = mipCount < blockMips ? 1 : mipCount - (blockMips - 1);
    }
    if (mipCount < 1)
        mipCount = 1;

    // 2. Remember the active unit's binding.
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, dimension);

    // 3. Immutable storage that already exists is kept.
    bool allocated = false;
    if (gles.hasTextureStorage)
    {
        GLint immutable = 0;
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        allocated = immutable != 0;
    }
    if (!allocated)
    {
        // 4. Sampling parameters that make the texture complete whatever its levels.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (gles.hasTextureBaseLevel)
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        if (GetGraphicsCaps().hasMipMaxLevel)
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, mipCount - 1);

        // 5. Storage.
        const bool es2 = IsGfxLevelES2(gles.level);
        const GLenum internal = es2 ? desc.externalFormat : desc.internalFormat;
        if (desc.flags & gl::kTexFormatFlagImmutable)
        {
            if (dimension == kTexDim3D)
                glTexStorage3D(target, mipCount, desc.internalFormat, width, height, depth);
            else
                glTexStorage2D(target, mipCount, desc.internalFormat, width, height);
        }
        else
        {
            const bool compressedFormat = (desc.flags & gl::kTexFormatFlagCompressed) != 0;
            const GLenum compressedInternal = desc.internalFormat;
            auto allocate = [&](GLenum imageTarget)
            {
                if (compressedFormat)
                    glCompressedTexImage2D(imageTarget, 0, compressedInternal, width, height, 0, 0, nullptr);
                else
                    glTexImage2D(imageTarget, 0, internal, width, height, 0, desc.externalFormat, desc.type, nullptr);
            };
            if (dimension == kTexDim3D)
                glTexImage3D(target, 0, internal, width, height, depth, 0, desc.externalFormat, desc.type, nullptr);
            else if (dimension == kTexDimCUBE)
                for (int face = 0; face < 6; ++face)
                    allocate(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
            else
                allocate(target);
            if (mipCount > 1)
                glGenerateMipmap(target);
        }
    }

    // 6. The remembered binding comes back as `restore` ends.
    return mipCount;
}

uint32_t ApiGLES::CreateTexture(TextureDimension dimension, gl::TexFormat format, int mipCount, int width, int height,
                                int depth)
{
    const uint32_t texture = GenTexture();
    CreateTexture(texture, dimension, format, mipCount, width, height, depth);
    return texture;
}

bool ApiGLES::CreateSparseTexture(uint32_t texture, gl::TexFormat format, int mipCount, int width, int height)
{
    const gl::FormatDesc& desc = translate.GetFormatDesc(format);
    GLint pageWidth = 0, pageHeight = 0;
    glGetInternalformativ(GL_TEXTURE_2D, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &pageWidth);
    glGetInternalformativ(GL_TEXTURE_2D, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &pageHeight);
    if (pageWidth <= 0 || pageHeight <= 0 || width % pageWidth != 0 || height % pageHeight != 0)
    {
        ErrorString(
            Format("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
                   "trying to create texture of size %ix%i",
                   pageWidth, pageHeight, width, height)
                .c_str());
        return false;
    }
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, kTexDim2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SPARSE_EXT, GL_TRUE);
    glTexStorage2D(GL_TEXTURE_2D, mipCount, desc.internalFormat, width, height);
    GLint sparseLevels = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_NUM_SPARSE_LEVELS_EXT, &sparseLevels);
    // The levels below the sparse ones (the mip tail) are committed whole, at once.
    if (mipCount > sparseLevels)
    {
        const int level = sparseLevels;
        glTexPageCommitment(GL_TEXTURE_2D, level, 0, 0, 0, std::max(1, width >> level), std::max(1, height >> level), 1,
                            GL_TRUE);
    }
    return true;
}

void ApiGLES::CommitSparseTexturePages(uint32_t texture, int mipLevel, int x, int y, int width, int height, bool commit)
{
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, kTexDim2D);
    glTexPageCommitment(GL_TEXTURE_2D, mipLevel, x, y, 0, width, height, 1, commit ? GL_TRUE : GL_FALSE);
}

void ApiGLES::DeleteTexture(uint32_t& texture)
{
    if (texture == 0 || texture == gl::kInvalidName)
        return;
    const uint32_t previousUnit = activeTextureUnit;
    const int units = std::min(GetGraphicsCaps().maxTexImageUnits, static_cast<int>(kMaxTextureUnits));
    for (int unit = 0; unit < units; ++unit)
    {
        if (textureBinding[unit] == texture)
            BindTexture(unit, 0, textureTarget[unit]);
    }
    if (previousUnit != gl::kInvalidName)
        ActiveTextureUnit(previousUnit);
    glDeleteTextures(1, &texture);
    texture = gl::kInvalidName;
}

void ApiGLES::TextureSampler(uint32_t texture, TextureDimension dimension, TextureFilterMode filter,
                             TextureWrapMode wrap, int anisotropy, float mipBias, bool hasMipMap,
                             ShadowSamplingMode shadow, gl::TextureSrgbDecode decode)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    // The parameters go to the texture named, not to whatever the active unit holds (a texture
    // just created has the previous binding back); the unit keeps its binding.
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, dimension);
    const GLenum target = translate.GetTextureTarget(dimension);
    const GLint glWrap = translate.Wrap(wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, glWrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.has3DTexture)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, glWrap);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, translate.FilterMag(filter));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, translate.FilterMin(filter, hasMipMap));
    if (caps.hasAnisoFilter && anisotropy > 0)
        glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisoLevel));
    if (caps.hasMipLevelBias)
        glTexParameterf(target, ORVANE_GL_TEXTURE_LOD_BIAS, mipBias);
    if (caps.hasNativeShadow)
    {
        if (shadow == kShadowSamplingCompareDepths)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (shadow == kShadowSamplingRawDepth)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        }
    }
    if (gles.hasSRGBDecode)
        glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT,
                        decode == gl::kTextureSrgbDecode ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

void ApiGLES::TextureSwizzle(uint32_t texture, TextureDimension dimension, gl::TextureSwizzleFunc swizzle)
{
    const GLenum target = translate.GetTextureTarget(dimension);
    const uint32_t* sources = translate.GetTextureSwizzle(swizzle);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, sources[0]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, sources[1]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, sources[2]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, sources[3]);
}

void ApiGLES::UploadTextureLevel(bool sub, uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format,
                                 int mipLevel, int x, int y, int width, int height, int depth, size_t size,
                                 const void* data)
{
    const gl::FormatDesc& desc = translate.GetFormatDesc(format);
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, dimension);
    const GLenum target =
        dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : translate.GetTextureTarget(dimension);
    const bool compressedFormat = (desc.flags & gl::kTexFormatFlagCompressed) != 0;
    // Immutable storage was allocated at creation: only sub-image uploads are allowed.
    const bool useSub = sub || (desc.flags & gl::kTexFormatFlagImmutable);
    const GLenum internal = IsGfxLevelES2(gles_internal::CapsGLES().level) ? desc.externalFormat : desc.internalFormat;
    const GLsizei bytes = static_cast<GLsizei>(size);
    if (dimension == kTexDim3D)
    {
        if (useSub)
            glTexSubImage3D(target, mipLevel, x, y, 0, width, height, depth, desc.externalFormat, desc.type, data);
        else
            glTexImage3D(target, mipLevel, internal, width, height, depth, 0, desc.externalFormat, desc.type, data);
    }
    else if (compressedFormat)
    {
        if (useSub)
            glCompressedTexSubImage2D(target, mipLevel, x, y, width, height, desc.internalFormat, bytes, data);
        else
            glCompressedTexImage2D(target, mipLevel, desc.internalFormat, width, height, 0, bytes, data);
    }
    else
    {
        if (useSub)
            glTexSubImage2D(target, mipLevel, x, y, width, height, desc.externalFormat, desc.type, data);
        else
            glTexImage2D(target, mipLevel, internal, width, height, 0, desc.externalFormat, desc.type, data);
    }
}

void ApiGLES::TextureImage(uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format, int mipLevel,
                           int width, int height, int depth, size_t size, const void* data)
{
    UploadTextureLevel(false, texture, dimension, face, format, mipLevel, 0, 0, width, height, depth, size, data);
}

void ApiGLES::TextureSubImage(uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format,
                              int mipLevel, int x, int y, int width, int height, size_t size, const void* data)
{
    UploadTextureLevel(true, texture, dimension, face, format, mipLevel, x, y, width, height, 1, size, data);
}

void ApiGLES::GenerateMipmap(uint32_t texture, TextureDimension dimension)
{
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, dimension);
    glGenerateMipmap(translate.GetTextureTarget(dimension));
}

uint32_t ApiGLES::CreateSampler(TextureFilterMode filter, TextureWrapMode wrap, int anisotropy)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    const GLint glWrap = translate.Wrap(wrap);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glWrap);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.has3DTexture)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glWrap);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, translate.FilterMag(filter));
    // A sampler object counts as sampling a texture without mip maps.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, translate.FilterMin(filter, false));
    if (caps.hasAnisoFilter && anisotropy > 0)
        glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisoLevel));
    return sampler;
}

void ApiGLES::DeleteSampler(uint32_t& sampler)
{
    if (sampler == 0 || sampler == gl::kInvalidName)
        return;
    for (uint32_t& binding : samplerBinding)
    {
        if (binding == sampler)
            binding = gl::kInvalidName;
    }
    glDeleteSamplers(1, &sampler);
    sampler = gl::kInvalidName;
}

void ApiGLES::BindSampler(uint32_t unit, uint32_t sampler)
{
    if (unit >= kMaxTextureUnits)
        return;
    if (cacheValid && samplerBinding[unit] == sampler)
        return;
    samplerBinding[unit] = sampler;
    glBindSampler(unit, sampler);
}
