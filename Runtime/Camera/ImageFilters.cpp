#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
PPtr<Orvane::Material> s_BlitCopyMaterial;
} // namespace

namespace ImageFilters
{
void SetBlitCopyMaterial(Orvane::Material* material)
{
    s_BlitCopyMaterial = material;
}

void Blit(Texture* source, RenderTexture* destination)
{
    Orvane::Material* material = s_BlitCopyMaterial;
    if (material)
        Blit(source, destination, material, -1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void Blit(Texture* source, RenderTexture* destination, Orvane::Material* material, int pass, bool setRT, int cubeFace,
          const Vector2f& scale, const Vector2f& offset)
{
    if (!material)
        return;
    static const Prismel::FastPropertyName kMainTex("_MainTex");
    material->SetTexture(kMainTex, source);
    material->SetTextureScaleAndOffset(kMainTex, scale, offset);
    if (setRT)
        RenderTexture::SetActive(destination, 0, cubeFace, 0);
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    ShaderPassContext& context = GetDefaultPassContext();
    const int first = pass < 0 ? 0 : pass;
    const int last = pass < 0 ? material->GetPassCount() : pass + 1;
    for (int p = first; p < last; ++p)
    {
        const ChannelAssigns* channels = material->SetPassSlow(p, context);
        if (channels)
            GraphicsHelper::DrawQuad(device, channels, false, 1.0f, 1.0f);
    }
}
} // namespace ImageFilters
