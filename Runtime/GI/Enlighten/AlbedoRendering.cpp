/*
 * Draws a system's renderers and terrain chunks flat into a lightmap layout and turns the pixels
 * read back into the albedo or emission texels for realtime GI. RenderAlbedo and RenderEmissive
 * share one path: RenderInto calls RenderObjects, which sets up a pooled target, draws the meta
 * passes and reads the result into an image, and Postprocess then copies or shrinks that image
 * into the caller's output. The shader-wide inputs are set once per render in the default pass
 * context, before any draw, and the UV placement once per object. GetTerrainChunkAlbedoObject
 * builds the object that stands for a terrain chunk.
 */
#include "Runtime/GI/Enlighten/AlbedoRendering.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/GI/GITextureOperations.h"
#include "Runtime/GI/GIUtils.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The device state a render changes, put back on every exit.
class SavedAlbedoRenderState
{
public:
    explicit SavedAlbedoRenderState(GfxDevice& device)
        : m_Device(device), m_Target(RenderTexture::GetActive()), m_Viewport(device.GetViewport()),
          m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
    {
    }
    ~SavedAlbedoRenderState()
    {
        RenderTexture::SetActive(m_Target, 0, -1, 0);
        m_Device.SetViewport(m_Viewport);
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
    }
    SavedAlbedoRenderState(const SavedAlbedoRenderState&) = delete;
    SavedAlbedoRenderState& operator=(const SavedAlbedoRenderState&) = delete;

private:
    GfxDevice& m_Device;
    RenderTexture* m_Target;
    RectInt m_Viewport;
    Matrix4x4f m_World, m_View, m_Projection;
};

// The configured albedo boost, kept finite and above zero because SetMetaGlobals divides by it.
// Missing settings count as 1; a setting of 0, -2 or NaN also becomes 1, with a single warning for
// the life of the process so that repeated renders do not flood the console.
float AlbedoBoost()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    if (!std::isfinite(boost) || boost <= 0.0f)
    {
        static bool s_Reported = false;
        if (!s_Reported)
            WarningString("GI: the albedo boost is not a positive number; 1 is used.");
        s_Reported = true;
        return 1.0f;
    }
    return boost;
}

// Kept across renders: interning the texts again on every render was a measurable part of one.
const Prismel::KeptPropertyName kMetaVertexControl("orvane_MetaVertexControl");
const Prismel::KeptPropertyName kMetaFragmentControl("orvane_MetaFragmentControl");
const Prismel::KeptPropertyName kOneOverOutputBoost("orvane_OneOverOutputBoost");
const Prismel::KeptPropertyName kMaxOutputValue("orvane_MaxOutputValue");
const Prismel::KeptPropertyName kUseLinearSpace("orvane_UseLinearSpace");

void SetMetaGlobals(int renderType, eRenderTextureType type)
{
    ShaderPassContext& context = GetDefaultPassContext();
    const bool vertexControl = (renderType & kGIRenderVertexControl) != 0;
    // x selects the baked lightmap UVs and y the realtime ones, so exactly one of the two is 1.
    context.properties.SetVector(kMetaVertexControl.Get(), vertexControl ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0));
    // An albedo render outputs albedo whether or not its bit is set, while emission follows the
    // bits alone. An emissive render with kGIRenderEmissiveBaked gives (0, 1, 0, 0); an albedo
    // render with the same bit gives (1, 1, 0, 0).
    const bool albedo = type == kAlbedoRenderTexture || (renderType & kGIRenderAlbedo) != 0;
    const bool emissive = (renderType & (kGIRenderEmissiveRealtime | kGIRenderEmissiveBaked)) != 0;
    context.properties.SetVector(kMetaFragmentControl.Get(),
                                 Vector4f(albedo ? 1.0f : 0.0f, emissive ? 1.0f : 0.0f, 0.0f, 0.0f));
    // The shader gets the reciprocal: a boost of 2 is passed as 0.5.
    context.properties.SetFloat(kOneOverOutputBoost.Get(), 1.0f / AlbedoBoost());
    context.properties.SetFloat(kMaxOutputValue.Get(), 0.97f);
    context.properties.SetFloat(kUseLinearSpace.Get(), GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
}

// The object's scale-offset for its lightmap UVs, by the built-in's fixed number (no lookup by
// text per object).
void SetDynamicLightmapST(GfxDevice& device, const Vector4f& scaleOffset)
{
    device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecDynamicLightmapST) = scaleOffset;
}

// Emission passes only for materials that emit as the render type asks.
bool EmitsAsAsked(Orvane::Material& material, int renderType)
{
    // Each requested kind is tested on its own and one match is enough: with both bits set, a
    // material with only baked emission still draws. With neither bit set the answer is false.
    return ((renderType & kGIRenderEmissiveRealtime) != 0 && gi::HasRealtimeEmissive(material)) ||
           ((renderType & kGIRenderEmissiveBaked) != 0 && gi::HasBakedEmissive(material));
}

// The material whose meta pass draws: the material's own, else the default diffuse material's;
// null, with the console line, when neither has one.
Orvane::Material* MetaMaterial(Orvane::Material& material, int& passIndex)
{
    // `pass` staying null is the sign that no meta pass was found. passIndex belongs to the
    // material returned, which may be the fallback, so callers must replace their pointer and use
    // the two together.
    const Prismel::Pass* pass = nullptr;
    GetMetaShaderPass(material, pass, passIndex);
    if (pass != nullptr)
        return &material;
    Orvane::Material* fallback = Orvane::Material::GetDefaultDiffuseMaterial();
    if (fallback != nullptr)
        GetMetaShaderPass(*fallback, pass, passIndex);
    if (pass != nullptr)
        return fallback;
    printf_console("GI: material does not have Meta pass, and could not find default material. "
                   "Object will not be affecting GI.\n");
    return nullptr;
}

// A terrain through the terrain manager: its splat base material's meta pass over its proxy
// mesh, whose realtime UVs the scale-offset places in the system.
void RenderTerrain(GfxDevice& device, int renderType, const AlbedoRendererObject& object, eRenderTextureType type,
                   ShaderPassContext& context)
{
    ITerrainManager* terrains = GetITerrainManager();
    Orvane::Material* material = terrains != nullptr ? terrains->TryGetSplatBaseMaterial(object.terrain) : nullptr;
    if (material == nullptr)
        return;
    // Asked of the terrain's own material, before MetaMaterial can swap in the default one, whose
    // emission says nothing about this terrain.
    if (type == kEmissiveRenderTexture && !EmitsAsAsked(*material, renderType))
        return;
    int passIndex = -1;
    material = MetaMaterial(*material, passIndex);
    if (material == nullptr)
        return;
    SetDynamicLightmapST(device, object.scaleOffset);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (const ChannelAssigns* channels = material->SetPassSlow(passIndex, context))
        terrains->DrawEnlightenMeta(object.terrain, *channels);
}

// Draws into the target already bound, material slot by material slot. A null object, an empty
// slot or a material without the requested emission is skipped and adds nothing to the cleared
// zeros, which read as black.
void RenderAllTheObjects(GfxDevice& device, int renderType, const std::vector<AlbedoRendererObject>& objects,
                         eRenderTextureType type)
{
    SetMetaGlobals(renderType, type);
    ShaderPassContext& context = GetDefaultPassContext();
    for (const AlbedoRendererObject& object : objects)
    {
        // A terrain takes precedence: if both pointers are set, the renderer is ignored.
        if (object.terrain != nullptr)
        {
            RenderTerrain(device, renderType, object, type, context);
            continue;
        }
        BaseRenderer* renderer = object.renderer;
        if (renderer == nullptr)
            continue;
        SetDynamicLightmapST(device, object.scaleOffset);
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Orvane::Material* material = renderer->GetMaterial(slot);
            if (material == nullptr)
                continue;
            if (type == kEmissiveRenderTexture && !EmitsAsAsked(*material, renderType))
                continue;
            int passIndex = -1;
            material = MetaMaterial(*material, passIndex);
            if (material == nullptr)
                continue;
            device.SetWorldMatrix(Matrix4x4f::identity);
            const ChannelAssigns* channels = material->SetPassSlow(passIndex, context);
            if (channels != nullptr)
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
        }
    }
}

void Postprocess(const Image& image, ColorRGBA32* output, int outputWidth, int outputHeight, bool dilate,
                 const ChartMask* chartMask)
{
    if (output == nullptr || outputWidth <= 0 || outputHeight <= 0)
        return;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (!dilate)
    {
        // Rows beyond the output are dropped and a smaller image leaves the rest as it was.
        const int rows = std::min(height, outputHeight);
        // Rows are copied one at a time because the two widths may differ. A 64 x 64 image into a
        // 32 x 32 output copies 32 rows of 128 bytes, which is one corner of it and not a reduced
        // picture.
        const size_t bytes = static_cast<size_t>(std::min(width, outputWidth)) * 4u;
        for (int y = 0; y < rows; ++y)
            std::memcpy(output + static_cast<size_t>(y) * static_cast<size_t>(outputWidth), image.GetRowPtr(y), bytes);
        return;
    }
    // The render is the output size times a power of two; each step halves it.
    int steps = 0;
    // For 256 x 128 into 64 x 32 the sizes go to 128 x 64, then 64 x 32, so steps is 2. The loop
    // stops once either side has reached its output size, and the cap of 16 keeps the shift within
    // the width of an int.
    while ((width >> steps) > outputWidth && (height >> steps) > outputHeight && steps < 16)
        ++steps;
    // Both sides must arrive together: 256 x 64 into 64 x 32 stops after one step at 128 x 32, and
    // the output is left as it was.
    if ((width >> steps) != outputWidth || (height >> steps) != outputHeight)
        return;
    // The loaded mask, seen as the post-processing reads one; one of another size is not used.
    gi::ChartMask view;
    // The mask is compared with the rendered size, not the output size, since the image handed on
    // is still at full resolution. Without a usable mask the dilation still runs, with a null one.
    const bool masked =
        chartMask != nullptr && chartMask->data != nullptr && chartMask->width == width && chartMask->height == height;
    if (masked)
    {
        view.values = chartMask->data;
        view.width = width;
        view.height = height;
    }
    gi::DilateAndDownsample(image, 2, steps, output, masked ? &view : nullptr);
}

bool RenderInto(eRenderTextureType type, int width, int height, const std::vector<AlbedoRendererObject>& objects,
                ColorRGBA32* output, int outputWidth, int outputHeight, int renderType, bool dilate,
                const ChartMask* chartMask)
{
    Image image(1, 1, kTexFormatRGBA32);
    if (!RenderObjects(type, width, height, objects, renderType, image))
        return false;
    Postprocess(image, output, outputWidth, outputHeight, dilate, chartMask);
    return true;
}
} // namespace

bool GetTerrainChunkAlbedoObject(const EnlightenSceneMapping& mapping, int systemId, AlbedoRendererObject& out)
{
    if (systemId < 0 || systemId >= mapping.GetNumSystems())
        return false;
    for (const EnlightenTerrainChunksInformation& chunks : mapping.GetTerrainChunks())
    {
        // A table owns a half-open run of ids: a first system of 10 with 3 x 2 chunks covers 10 to
        // 15. Once the owner is found, any failure below ends the search instead of trying the
        // next table.
        if (systemId < chunks.firstSystemId ||
            systemId >= chunks.firstSystemId + chunks.numChunksInX * chunks.numChunksInY)
            continue;
        const EnlightenRendererInformation* main = mapping.GetRenderersBegin(chunks.firstSystemId);
        if (main == nullptr || mapping.GetRenderersSize(chunks.firstSystemId) < 1)
            return false;
        const int terrainID = main->renderer.GetInstanceID();
        auto* terrain = dynamic_object_cast<Terrain>(Object::IDToPointer(terrainID));
        Vector4f st;
        // The order matters: GetTerrainChunkUVST fills st before its scales are tested. The
        // negated comparisons also turn away NaN, so the divisions below get positive scales.
        if (terrain == nullptr ||
            !mapping.GetTerrainChunkUVST(st, terrainID,
                                         mapping.GetSystems()[static_cast<size_t>(systemId)].inputSystemHash) ||
            !(st.x > 0.0f) || !(st.y > 0.0f))
            return false;
        out = AlbedoRendererObject();
        out.instanceID = terrainID;
        out.terrain = terrain;
        // Inverts terrainUV = chunkUV * scale + offset. A scale of 0.25 with an offset of 0.5
        // gives 4 and -2, so the chunk's terrain range of 0.5 to 0.75 maps to 0 to 1.
        out.scaleOffset = Vector4f(1.0f / st.x, 1.0f / st.y, -st.z / st.x, -st.w / st.y);
        return true;
    }
    return false;
}

bool RenderObjects(eRenderTextureType type, int width, int height, const std::vector<AlbedoRendererObject>& objects,
                   int renderType, Image& image)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (width <= 0 || height <= 0 || width > caps.maxRenderTextureSize || height > caps.maxRenderTextureSize)
    {
        ErrorString(Format("GI: an albedo render of %d x %d texels is refused.", width, height).c_str());
        return false;
    }
    if (!IsGfxDevice())
        return false;
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    if (buffers == nullptr)
        return false;
    image.SetImage(width, height, kTexFormatARGB32, false);
    const RenderTextureReadWrite readWrite = type == kEmissiveRenderTexture ? kRTReadWriteLinear : kRTReadWriteDefault;
    RenderTexture* target = buffers->GetTempBuffer(width, height, kDepthFormatNone, kRTFormatARGB32, 0, readWrite, 1);
    if (target == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    // The frame is balanced by hand at the end: a return added between here and EndFrame would
    // leave it open and keep the pooled target from being released.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    bool read = false;
    {
        SavedAlbedoRenderState saved(device);
        RenderTexture::SetActive(target, 0, -1, 0);
        device.SetViewport(RectInt(0, 0, width, height));
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        Matrix4x4f projection;
        // The unit square fills the target, so geometry placed by its UVs lands on the matching
        // texels: u = 0.5 at a width of 64 falls at column 32.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        RenderAllTheObjects(device, renderType, objects, type);
        // The kit's buffers take R, G, B, A: read as A, R, G, B and turned by gi::Swizzle, each
        // texel ends where it starts, so the target's bytes are read in that order straight
        // into the ARGB32 image, without the two rotations.
        ImageReference kitOrder(width, height, image.GetRowBytes(), kTexFormatRGBA32, image.GetImageData());
        // kitOrder views the memory of `image`, so the bytes land there although `image` is still
        // labelled ARGB32. Postprocess relies on that order when it copies rows straight into
        // ColorRGBA32.
        read = device.ReadbackImage(kitOrder, 0, 0, width, height, 0, 0);
    }
    if (beganFrame)
        device.EndFrame();
    buffers->ReleaseTempBuffer(target);
    return read;
}

bool RenderAlbedo(int width, int height, const std::vector<AlbedoRendererObject>& objects, ColorRGBA32* output,
                  int outputWidth, int outputHeight, int renderType, bool dilate, const ChartMask* chartMask)
{
    // The null renderer is a device that draws nothing, so a readback from it would hold no
    // albedo.
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderInto(kAlbedoRenderTexture, width, height, objects, output, outputWidth, outputHeight, renderType,
                      dilate, chartMask);
}

bool RenderEmissive(int width, int height, const std::vector<AlbedoRendererObject>& objects, ColorRGBA32* output,
                    int outputWidth, int outputHeight, int renderType, bool dilate, const ChartMask* chartMask)
{
    // Differs from albedo in its linear target and in drawing only materials that pass
    // EmitsAsAsked.
    return RenderInto(kEmissiveRenderTexture, width, height, objects, output, outputWidth, outputHeight, renderType,
                      dilate, chartMask);
}

void PostprocessAlbedo(const Image& image, ColorRGBA32* output, int outputWidth, int outputHeight, bool dilate,
                       const ChartMask* chartMask)
{
    // Lets a caller that already has an image from RenderObjects run the last step alone; albedo
    // and emission are treated alike.
    Postprocess(image, output, outputWidth, outputHeight, dilate, chartMask);
}

void PostprocessEmissive(const Image& image, ColorRGBA32* output, int outputWidth, int outputHeight, bool dilate,
                         const ChartMask* chartMask)
{
    Postprocess(image, output, outputWidth, outputHeight, dilate, chartMask);
}
