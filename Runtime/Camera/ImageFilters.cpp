#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Held by reference: a material destroyed with the scene's objects is made again.
PPtr<Orvane::Material> s_BlitMaterial;
// The copy material is never saved nor shown.
constexpr int kBlitMaterialHideFlags = 61;

Shader* FindBlitCopyShader()
{
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        if (Shader* shader = mapper->FindShader("Hidden/BlitCopy"))
            return shader;
    return dynamic_object_cast<Shader>(
        GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-BlitCopy.shader"));
}

RegisterRuntimeInitializeAndCleanup s_ImageFilterCallbacks(
    nullptr, [](void*) { ImageFilters::CleanupImageFilterGlobals(); }, 0);
} // namespace

namespace ImageFilters
{
Orvane::Material* GetBlitCopyMaterial()
{
    if (Orvane::Material* material = s_BlitMaterial)
        return material;
    Shader* shader = FindBlitCopyShader();
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, kBlitMaterialHideFlags);
    s_BlitMaterial = material;
    return material;
}

void CleanupImageFilterGlobals()
{
    s_BlitMaterial = nullptr;
}

void Blit(Texture* source, RenderTexture* destination)
{
    if (Orvane::Material* material = GetBlitCopyMaterial())
        Blit(source, destination, material, -1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void Blit(Texture* source, RenderTexture* destination, Orvane::Material* material, int pass, bool setRT, int cubeFace,
          const Vector2f& scale, const Vector2f& offset)
{
    if (!material)
        return;
    // Looked up per blit: the name table starts over when the shader system is cleaned up.
    const Prismel::FastPropertyName kMainTex("_MainTex");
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
