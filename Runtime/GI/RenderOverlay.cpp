/*
 * Draws the overlay panel for a GI texture and the world bounds of the selected renderer. The
 * Apply functions fetch a cached debug material, set its properties, bind its first pass and leave
 * the channels in s_LastChannels, where the next draw reads them; a draw is therefore valid only
 * right after an Apply that returned true. DoRenderUVOverlay layers its output in a fixed order:
 * frame, texture, then the object's UVs as wireframe. It changes the viewport and all three
 * matrices, which RestoreVPAndMatrices puts back when it returns.
 */
#include "Runtime/GI/RenderOverlay.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Terrain/Terrain.h"

#include <map>

namespace
{
constexpr int kDebugMaterialHideFlags = 61;

// Each corner serves as both position and texture coordinate, so the quad shows the whole texture
// and fills the viewport under the unit projection set by DoRenderUVOverlay.
void DrawUnitQuad(GfxDevice& device, const ChannelAssigns* channels)
{
    device.ImmediateBegin(kPrimitiveQuads, channels);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
    {
        device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
}

const ChannelAssigns* SetPass(Orvane::Material& material)
{
    return material.SetPassSlow(0, GetDefaultPassContext());
}

// The channels of the pass the last Apply* set, for the draw that follows it.
const ChannelAssigns* s_LastChannels = nullptr;

void DoRenderMeshRendererUVOverlay(GfxDevice& device, int lightmapType, Renderer& renderer)
{
    // Scale 1 and offset 0: the UVs pass unchanged if neither case below supplies a transform, for
    // instance when the renderer has no entry in the scene mapping.
    Vector4f st(1.0f, 1.0f, 0.0f, 0.0f);
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (lightmapType == 1 && settings != nullptr)
    {
        if (const EnlightenRendererInformation* info =
                settings->GetEnlightenSceneMapping().GetRendererInformation(renderer.GetInstanceID()))
            st = EnlightenSceneMapping::GetDynamicLightmapSTInSystem(&renderer, *info);
    }
    else if (lightmapType == 0 && renderer.GetStaticBatchIndex() == 0)
    {
        // Only for static batch index 0; a renderer with another index keeps the unchanged UVs.
        st = renderer.GetLightmapST(kStaticLightmap);
    }
    // Leaving before wireframe is switched on keeps that state from leaking into later draws, and
    // guarantees that s_LastChannels is not null below.
    if (!ApplyUVsAsPositionsShader(OverlayUVColour(), st, lightmapType))
        return;
    device.SetWireframe(true);
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        renderer.Render(renderer.GetSubsetIndex(slot), *s_LastChannels);
    // Wireframe is switched off, not restored to an earlier value, and RestoreVPAndMatrices does
    // not cover it, so callers are expected to arrive with it off.
    device.SetWireframe(false);
}

// The terrain's UVs over its system's texture, through its GI proxy mesh (whose baked and
// realtime UVs are the terrain's coordinates). The GLES device has no wireframe: it fills.
void DoRenderTerrainUVOverlay(GfxDevice& device, int lightmapType, Terrain& terrain)
{
    ITerrainManager* terrains = GetITerrainManager();
    Mesh* proxy = terrains != nullptr ? terrains->GetEnlightenProxyMesh(&terrain) : nullptr;
    if (proxy == nullptr)
        return;
    // The fallback transform; for lightmap type 1 it is replaced by the one stored in the
    // terrain's mapping entry, if there is one.
    Vector4f st = terrain.GetLightmapSTConsideringDynamicUVRect(lightmapType);
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (lightmapType == 1 && settings != nullptr)
        if (const EnlightenRendererInformation* info =
                settings->GetEnlightenSceneMapping().GetRendererInformation(terrain.GetInstanceID()))
            st = info->dynamicLightmapSTInSystem;
    if (!ApplyUVsAsPositionsShader(OverlayUVColour(), st, lightmapType))
        return;
    device.SetWireframe(true);
    DrawUtil::DrawMeshRaw(*s_LastChannels, *proxy, 0);
    device.SetWireframe(false);
}
} // namespace

// Takes its copies on construction, so it must be created before the first change to the viewport
// or matrices, and the device must outlive it.
RestoreVPAndMatrices::RestoreVPAndMatrices(GfxDevice* device)
    : m_Device(device), m_Viewport(device->GetViewport()), m_World(device->GetWorldMatrix()),
      m_View(device->GetViewMatrix()), m_Projection(device->GetProjectionMatrix())
{
}

RestoreVPAndMatrices::~RestoreVPAndMatrices()
{
    m_Device->SetViewport(m_Viewport);
    m_Device->SetProjectionMatrix(m_Projection);
    m_Device->SetViewMatrix(m_View);
    m_Device->SetWorldMatrix(m_World);
}

// Shared by the UV lines and the bounding box; the alpha of 95/255, about 0.37, is meant for a
// blended draw over the picture.
ColorRGBAf OverlayUVColour()
{
    return ColorRGBAf(125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f);
}

Orvane::Material* GetMaterial(const std::string& shaderName)
{
    static std::map<std::string, PPtr<Orvane::Material>> s_Materials;
    // The lookup adds an empty entry for a new name, and the reference to it stays valid because
    // map nodes do not move. If the shader is not found the entry remains empty, so the next call
    // tries again; a material that has since been destroyed is likewise made anew.
    PPtr<Orvane::Material>& cached = s_Materials[shaderName];
    if (Orvane::Material* material = cached)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, kDebugMaterialHideFlags);
    cached = PPtr<Orvane::Material>(material);
    return material;
}

// On a missing material s_LastChannels still holds the previous pass's channels, so callers must
// go by the return value and not by that pointer.
bool ApplyColoredShader(const ColorRGBAf& colour)
{
    Orvane::Material* material = GetMaterial("Unlit/Color");
    if (material == nullptr)
        return false;
    material->SetColor(Prismel::FastPropertyName("_Color"), colour);
    s_LastChannels = SetPass(*material);
    return s_LastChannels != nullptr;
}

bool ApplyTextureUVShader(Texture* texture, int textureType, const Vector4f& st)
{
    Orvane::Material* material = GetMaterial("Hidden/GIDebug/TextureUV");
    if (material == nullptr)
        return false;
    material->SetTexture(Prismel::FastPropertyName("_MainTex"), texture);
    // Texture types and lightmap types are separate numberings: this flag is set for texture types
    // 5 and 6 here, but for lightmap type 0 in ApplyUVsAsPositionsShader.
    material->SetFloat(Prismel::FastPropertyName("_StaticUV1"), textureType == 5 || textureType == 6 ? 1.0f : 0.0f);
    const float range = textureType == 2 ? 97.0f : (textureType == 3 || textureType == 5) ? 5.0f : -1.0f;
    material->SetColor(Prismel::FastPropertyName("_Decode_HDR"), ColorRGBAf(range, 1.0f, 0.0f, 0.0f));
    // Only types 2 and 3 are converted, and only in gamma space. Type 3, the manager's default,
    // then gets a range of 5 with conversion, while type 5 gets the same range without it.
    const bool toLinear = (textureType == 2 || textureType == 3) && GetActiveColorSpace() == kGammaColorSpace;
    material->SetFloat(Prismel::FastPropertyName("_ConvertToLinearSpace"), toLinear ? 1.0f : 0.0f);
    SetStaticAndDynamicLightmapScaleAndOffset(st);
    // Comes last, so that the bound pass sees the properties and vectors set above.
    s_LastChannels = SetPass(*material);
    return s_LastChannels != nullptr;
}

bool ApplyUVsAsPositionsShader(const ColorRGBAf& colour, const Vector4f& st, int lightmapType)
{
    // Type -1 stands for no lightmap; it is refused before any state changes, and the callers then
    // skip their mesh draw.
    if (lightmapType == -1)
        return false;
    Orvane::Material* material = GetMaterial("Hidden/GIDebug/UV1sAsPositions");
    if (material == nullptr)
        return false;
    material->SetColor(Prismel::FastPropertyName("_Color"), colour);
    material->SetFloat(Prismel::FastPropertyName("_StaticUV1"), lightmapType == 0 ? 1.0f : 0.0f);
    SetStaticAndDynamicLightmapScaleAndOffset(st);
    s_LastChannels = SetPass(*material);
    return s_LastChannels != nullptr;
}

// Both vectors get the same value, so the transform applies whichever of the two UV sets the
// shader reads.
void SetStaticAndDynamicLightmapScaleAndOffset(const Vector4f& st)
{
    GfxDevice& device = GetGfxDevice();
    SetBuiltinVector(device, "orvane_LightmapST", st);
    SetBuiltinVector(device, "orvane_DynamicLightmapST", st);
}

void DoRenderUVOverlay(Texture2D* texture, int lightmapType, Object* object, int textureType, float scale)
{
    if (texture == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Declared ahead of the early returns, so each way out of the function restores the device.
    RestoreVPAndMatrices restore(&device);
    // Without a screen manager the size is 0, and at scale 1 ComputeLayout gets -9 for both limits
    // and returns an empty layout, which ends the draw below.
    const int screenWidth = GetScreenManagerPtr() != nullptr ? GetScreenManager().GetWidth() : 0;
    const int screenHeight = GetScreenManagerPtr() != nullptr ? GetScreenManager().GetHeight() : 0;
    const OverlayManager::Layout layout = OverlayManager::ComputeLayout(
        screenWidth, screenHeight, texture->GetDataWidth(), texture->GetDataHeight(), scale);
    if (layout.width < 1 || layout.height < 1)
        return;
    Matrix4x4f projection;
    // Bottom is 1 and top is 0, so y runs downwards and the quad's (0, 0) corner is the top left
    // of the viewport.
    projection.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The top-left corner of the screen: the device's viewports count from the bottom.
    const auto viewport = [&](int x, int y, int w, int h)
    { device.SetViewport(RectInt(x, screenHeight - y - h, w, h)); };
    if (ApplyColoredShader(layout.frameColour))
    {
        // The frame is a filled quad that the texture then covers except for a one-texel border.
        // On a screen 1080 high, a frame of height 957 at y = 4 starts at 1080 - 4 - 957 = 119
        // from the bottom, and the texture inside it at 1080 - 5 - 955 = 120.
        viewport(layout.frameX, layout.frameY, layout.frameWidth, layout.frameHeight);
        DrawUnitQuad(device, s_LastChannels);
    }
    // This viewport stays set for the UV draw, so the lines share the texture's rectangle.
    viewport(layout.frameX + 1, layout.frameY + 1, layout.width, layout.height);
    const bool drawn = ApplyTextureUVShader(texture, textureType, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    if (drawn)
        DrawUnitQuad(device, s_LastChannels);
    // At a scale of zero or less the texture is shown pixel for pixel without UVs, and they are
    // also left out if the texture could not be drawn beneath them.
    if (object == nullptr || !(scale > 0.0f) || !drawn)
        return;
    if (Renderer* renderer = GetRendererFromInstanceId(object->GetInstanceID()))
        DoRenderMeshRendererUVOverlay(device, lightmapType, *renderer);
    else if (auto* terrain = dynamic_object_cast<Terrain>(object))
        DoRenderTerrainUVOverlay(device, lightmapType, *terrain);
}

void RenderBoundingBox(GfxDevice& device, const AABB& box)
{
    const Vector3f mn = box.GetMin();
    const Vector3f mx = box.GetMax();
    // Corners 0 to 3 go round the face at minimum z, and 4 to 7 repeat that order at maximum z.
    // The edge table relies on this: four edges per face, then four joining corner i to i + 4.
    const Vector3f corners[8] = {Vector3f(mn.x, mn.y, mn.z), Vector3f(mx.x, mn.y, mn.z), Vector3f(mx.x, mx.y, mn.z),
                                 Vector3f(mn.x, mx.y, mn.z), Vector3f(mn.x, mn.y, mx.z), Vector3f(mx.x, mn.y, mx.z),
                                 Vector3f(mx.x, mx.y, mx.z), Vector3f(mn.x, mx.y, mx.z)};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // Six batches of two edges.
    for (int batch = 0; batch < 6; ++batch)
    {
        device.ImmediateBegin(kPrimitiveLines, s_LastChannels);
        // Batch 1, for example, takes edges 2 and 3, which gives the corners 2, 3, 3, 0: two lines
        // from four vertices.
        for (int e = batch * 2; e < batch * 2 + 2; ++e)
            for (int end = 0; end < 2; ++end)
            {
                const Vector3f& p = corners[edges[e][end]];
                device.ImmediateVertex(p.x, p.y, p.z);
            }
        device.ImmediateEnd();
    }
}

void DoRenderBoundingBox(const AABB& box)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The box is already in world coordinates, so only the world matrix is replaced; it is put
    // back even if the shader could not be applied.
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (ApplyColoredShader(OverlayUVColour()))
        RenderBoundingBox(device, box);
    device.SetWorldMatrix(world);
}
