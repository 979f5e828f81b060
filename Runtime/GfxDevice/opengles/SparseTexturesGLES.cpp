/*
 * Keeps a table from texture id to tile size, format and sparse level count, and uses it to
 * commit, fill or release single tiles of 2D textures. An entry is written only once the GL
 * storage exists, so finding an id in the table is what tells an upload that it has a sparse
 * texture to work on. Uploads turn tile coordinates into texels with the recorded page size and
 * separate levels with committable pages from the resident tail. Calls into GL go through gGL, and
 * the creating and uploading paths give up when it is null.
 */
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <map>

namespace
{
std::map<TextureID, SparseTextureInfoGLES> s_SparseTexturesGLES;

// The table lives from start-up to shutdown of the runtime.
RegisterRuntimeInitializeAndCleanup s_SparseTexturesGLESCallbacks([](void*) { InitializeSparseTexturesGLES(); },
                                                                  [](void*) { DestroySparseTexturesGLES(); });

// Bytes of one pixel as GL reads it from client memory; 0 when not a plain layout.
size_t PixelBytes(const gl::FormatDesc& desc)
{
    // The size is components times bytes per component: GL_RGBA with GL_HALF_FLOAT gives 4 * 2 =
    // 8.
    int components = 0;
    switch (desc.externalFormat)
    {
    case GL_RED:
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_RED_INTEGER:
        components = 1;
        break;
    case GL_RG:
    case GL_LUMINANCE_ALPHA:
    case GL_RG_INTEGER:
        components = 2;
        break;
    case GL_RGB:
    case GL_RGB_INTEGER:
        components = 3;
        break;
    case GL_RGBA:
    case GL_BGRA_EXT:
    case GL_RGBA_INTEGER:
        components = 4;
        break;
    default:
        return 0;
    }
    switch (desc.type)
    {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return components;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
    case GL_HALF_FLOAT_OES:
        return components * 2u;
    case GL_FLOAT:
    case GL_INT:
    case GL_UNSIGNED_INT:
        return components * 4u;
    // A packed type holds the whole pixel in one value, so the component count must not multiply
    // it; GL_RGB with 5_6_5 is 2 bytes, not 6.
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    case GL_UNSIGNED_INT_2_10_10_10_REV:
        return 4;
    default:
        return 0;
    }
}
} // namespace

SparseTileSizeGLES CreateSparseTextureGLES(TextureID id, int width, int height, gl::TexFormat format, int mipCount)
{
    SparseTileSizeGLES tile;
    // Dropped before anything can fail, so an id whose re-creation fails does not keep the sizes
    // of its former texture.
    s_SparseTexturesGLES.erase(id);
    // Without the extension there is no page commitment to call.
    if (!GetGraphicsCaps().sparseTextures)
        return tile;
    GLESTexture* record = gles::QueryOrCreateTexture(id, kTexDim2D);
    if (!record || !gGL)
        return tile;
    // The sparse level query below reads whatever is bound to GL_TEXTURE_2D, so it depends on this
    // binding.
    gles::BindTextureOnUnitZero(*gGL, record->texture, kTexDim2D);
    if (!gGL->CreateSparseTexture(record->texture, format, mipCount, width, height))
        return tile;
    SparseTextureInfoGLES info;
    info.width = width;
    info.height = height;
    GLint pageWidth = 0, pageHeight = 0, sparseLevels = 0;
    const gl::FormatDesc& desc = gGL->translate.GetFormatDesc(format);
    gGL->glGetInternalformativ(GL_TEXTURE_2D, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &pageWidth);
    gGL->glGetInternalformativ(GL_TEXTURE_2D, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &pageHeight);
    // Unlike the page size, which belongs to the format, the level count belongs to the texture
    // and is known only after its storage is allocated.
    gGL->glGetTexParameteriv(GL_TEXTURE_2D, GL_NUM_SPARSE_LEVELS_EXT, &sparseLevels);
    info.tileWidth = pageWidth;
    info.tileHeight = pageHeight;
    info.sparseMipLevels = sparseLevels;
    info.format = format;
    s_SparseTexturesGLES[id] = info;
    tile.width = pageWidth;
    tile.height = pageHeight;
    return tile;
}

void UploadSparseTextureTileGLES(TextureID id, int tileX, int tileY, int mipLevel, const void* data, size_t dataSize,
                                 int bytesPerRow)
{
    const auto found = s_SparseTexturesGLES.find(id);
    // A level above 31 would make the shifts below undefined for a 32-bit int.
    if (found == s_SparseTexturesGLES.end() || !gGL || tileX < 0 || tileY < 0 || mipLevel < 0 || mipLevel > 31)
        return;
    const SparseTextureInfoGLES& info = found->second;
    GLESTexture* record = gles::QueryOrCreateTexture(id, kTexDim2D);
    if (!record)
        return;
    const int x = tileX * info.tileWidth, y = tileY * info.tileHeight;
    // Small levels can be narrower than a tile: a 1024-wide texture with 128-wide tiles uploads
    // 128 texels at level 0 but 64 at level 4.
    const int width = std::min(info.tileWidth, std::max(1, info.width >> mipLevel));
    const int height = std::min(info.tileHeight, std::max(1, info.height >> mipLevel));
    const gl::FormatDesc& desc = gGL->translate.GetFormatDesc(info.format);
    const size_t needed = PixelBytes(desc) * static_cast<size_t>(width) * static_cast<size_t>(height);
    // A zero size means PixelBytes does not know the layout, so data is refused because its length
    // cannot be checked. Null data skips the test, since releasing a tile reads no memory.
    if (data && (needed == 0 || dataSize < needed))
    {
        // GL would read the whole tile from the data given.
        ErrorString(
            Format("Sparse texture tile data is too short: %zu bytes given, %zu needed", dataSize, needed).c_str());
        return;
    }
    gles::BindTextureOnUnitZero(*gGL, record->texture, kTexDim2D);
    // Pages must be committed before the upload, as texels written to uncommitted pages are not
    // kept. Tail levels skip this step, so null data for them changes nothing.
    if (mipLevel < info.sparseMipLevels)
        gGL->CommitSparseTexturePages(record->texture, mipLevel, x, y, info.tileWidth, info.tileHeight,
                                      data != nullptr);
    if (data)
        gGL->TextureSubImage(record->texture, kTexDim2D, 0, info.format, mipLevel, x, y, width, height, needed, data);
}

void DeleteSparseTextureGLES(TextureID id)
{
    s_SparseTexturesGLES.erase(id);
}

const SparseTextureInfoGLES* FindSparseTextureGLES(TextureID id)
{
    // The returned pointer refers into the map: adding other ids leaves it valid, but deleting or
    // re-creating this id, or clearing the table, ends its life.
    const auto found = s_SparseTexturesGLES.find(id);
    return found != s_SparseTexturesGLES.end() ? &found->second : nullptr;
}

void InitializeSparseTexturesGLES() {}

void DestroySparseTexturesGLES()
{
    s_SparseTexturesGLES.clear();
}
