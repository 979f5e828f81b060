/*
 * Finds the pass a material's shader marks with the meta light mode, and builds the blank RGBA32
 * textures that receive GI output. Both texture builders follow the same path: produce a hidden
 * object, give it storage, set its name and colour handling, then clear the pixels and upload
 * them. If producing the object or its storage fails, the caller gets null and has nothing to
 * release.
 */
#include "Runtime/GI/GIUtils.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

#include <algorithm>
#include <cstdint>

void GetMetaShaderPass(const Orvane::Material& material, const Prismel::Pass*& pass, int& passIndex)
{
    // Both outputs are set before the first early return, so a caller's old values never survive a
    // search that finds nothing.
    pass = nullptr;
    passIndex = -1;
    const Shader* shader = material.GetShader();
    if (shader == nullptr || shader->GetPrismelShader() == nullptr)
        return;
    const Prismel::SubShader* subShader = shader->GetPrismelShader()->GetActiveSubShaderPtr();
    if (subShader == nullptr)
        return;
    // From the last: a shader that adds its own meta pass after an inherited one means its own.
    for (int i = subShader->GetPassCount() - 1; i >= 0; --i)
    {
        const Prismel::Pass* candidate = subShader->GetPass(i);
        if (candidate != nullptr && candidate->GetLightMode() == Prismel::kPassMeta)
        {
            pass = candidate;
            passIndex = i;
            return;
        }
    }
}

int GetMetaShaderPassIndex(const Orvane::Material& material)
{
    const Prismel::Pass* pass = nullptr;
    int index = -1;
    GetMetaShaderPass(material, pass, index);
    return index;
}

namespace GIUtilsDetail
{
constexpr int kHiddenNeverSaved = 61;

template<class T>
T* MakeHiddenTexture()
{
    auto* texture = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(kHiddenNeverSaved);
    return texture;
}

void ZeroAndUpload(Texture2D& texture)
{
    // Unsharing has to come before the data pointer is fetched, so that the zeros go into this
    // texture's own pixels and not into data shared with another one.
    texture.UnshareTextureData();
    // The size is used as a byte count, so alpha is cleared along with the colour channels.
    if (SharedTextureData* data = texture.GetSharedTextureData(); data != nullptr && data->HasData())
        std::fill_n(data->GetData(), data->GetDataSize(), uint8_t(0));
    texture.UpdateImageData();
}
} // namespace GIUtilsDetail

Texture2D* BuildSystemTexture(int width, int height, GITextureType type, const char* name)
{
    Texture2D* texture = GIUtilsDetail::MakeHiddenTexture<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0))
    {
        // The object already exists when its storage is refused, so it has to be destroyed here or
        // it would leak.
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(name != nullptr ? name : "");
    // kGITextureLinearData, for example, gets usage mode 2 and colour space 0, while
    // kGITextureAlbedo gets 0 and 1.
    const bool linearData = type == kGITextureLinearData || type == kGITextureLinearDirectional;
    texture->SetUsageMode(linearData ? 2 : 0);
    texture->SetStoredColorSpaceNoDirtyNoApply(static_cast<TextureColorSpace>(linearData ? 0 : 1));
    GIUtilsDetail::ZeroAndUpload(*texture);
    // The other four types (linear directional, albedo, emissive and transparency) keep the filter
    // mode the texture already has.
    if (type == kGITextureIrradiance || type == kGITextureDirectionality || type == kGITextureLinearData ||
        type == kGITextureDebug)
        texture->SetFilterMode(0);
    return texture;
}

Cubemap* BuildSystemTexture(int size, bool mipmaps)
{
    Cubemap* cubemap = GIUtilsDetail::MakeHiddenTexture<Cubemap>();
    if (cubemap == nullptr)
        return nullptr;
    // One size serves as width and height because cube faces are square; the 6 is the face count.
    if (!cubemap->InitTexture(size, size, kTexFormatRGBA32, mipmaps ? Texture2D::kInitMipMaps : 0, 6, -1, 0))
    {
        DestroySingleObject(cubemap);
        return nullptr;
    }
    cubemap->SetFilterMode(2);
    cubemap->SetName("Orvane GI cubemap");
    cubemap->SetUsageMode(2);
    cubemap->SetStoredColorSpaceNoDirtyNoApply(static_cast<TextureColorSpace>(0));
    GIUtilsDetail::ZeroAndUpload(*cubemap);
    return cubemap;
}
