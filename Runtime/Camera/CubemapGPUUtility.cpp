/*
 * Blends cube textures and blurs a cube's mip chain by drawing quads. The convolution has two
 * halves: a planner lists the draws from sizes and flags without touching the device, and
 * CubemapGPUConvolution runs that list in order, since later draws read what earlier ones wrote.
 * Both GPU entry points fetch their materials first and leave before drawing if one is missing.
 * They then pass each face through RenderFace with a MaterialStateCache, whose property sheet is
 * emptied on every draw, and finally unset the active target while a saved-state object restores
 * the matrices.
 */
#include "Runtime/Camera/CubemapGPUUtility.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>

namespace
{
// ---- Shared state ----

struct CubemapGPUProperties
{
    Prismel::FastPropertyName mainTex{"_MainTex"};
    Prismel::FastPropertyName texel{"_Texel"};
    Prismel::FastPropertyName level{"_Level"};
    Prismel::FastPropertyName scale{"_Scale"};
    Prismel::FastPropertyName radius{"_Radius"};
    Prismel::FastPropertyName texA{"_TexA"};
    Prismel::FastPropertyName texB{"_TexB"};
    Prismel::FastPropertyName value{"_value"};
};

// Looked up on each call: an index kept from an earlier property table (one cleaned up and made
// again, as between test runs) would name another property.
CubemapGPUProperties Properties()
{
    return CubemapGPUProperties();
}

constexpr int kCubeMaterialHideFlags = 61;
// A power of two, so 1 - n / 65536 is exact in a float and repeated steps add no rounding error.
constexpr float kDepthStep = 1.0f / 65536.0f;

// Kept by instance ID: a material destroyed with its scene is made again on next use.
struct CubeMaterial
{
    const char* shaderName;
    // The built-in resource holding the shader where no name registry lists it (the player).
    const char* resourceName;
    int instanceID = 0;

    // Looks the shader up on each call and reuses the earlier material only if its ID still leads
    // to a material of that shader. Gives null when there is no shader or the material cannot be
    // made, so callers must test the result.
    Orvane::Material* Get()
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
        if (shader == nullptr)
            shader =
                dynamic_object_cast<Shader>(GetBuiltinResourceManager().GetResource(Shader::kClassID, resourceName));
        if (shader == nullptr)
            return nullptr;
        // An instance ID may be taken again by another object once the first is gone: only a
        // material of this shader is the one made here.
        if (auto* material = dynamic_cast<Orvane::Material*>(Object::IDToPointer(instanceID)))
            if (material->GetShader() == shader)
                return material;
        Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, kCubeMaterialHideFlags);
        // After a failed creation the ID goes back to 0, and the next call tries again.
        instanceID = material != nullptr ? material->GetInstanceID() : 0;
        return material;
    }
};

CubeMaterial gBlendMaterial{"Hidden/CubeBlend", "Internal-CubeBlend.shader"};
CubeMaterial gBlurMaterial{"Hidden/CubeBlur", "Internal-CubeBlur.shader"};
CubeMaterial gCopyMaterial{"Hidden/CubeCopy", "Internal-CubeCopy.shader"};

// The directions of each face's quad corners (0, 0), (1, 0), (1, 1), (0, 1).
constexpr float kFaceDirections[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// The material in use with its pass set, and the per-draw values handed to the device.
class MaterialStateCache
{
public:
    MaterialStateCache() : m_Properties(kMemTempAlloc), m_Device(GetGfxDevice()) {}
    ~MaterialStateCache() { m_Properties.Clear(false); }

    // Sets the pass only when the material changes. A repeated call does nothing, so values stored
    // on the material itself belong before the first call; values that change per draw go through
    // the property sheet. The material must not be null.
    void SetMaterial(Orvane::Material* material)
    {
        if (material == m_Material)
            return;
        m_Material = material;
        m_Channels = material->SetPassSlow(m_Pass, GetDefaultPassContext());
    }
    ShaderPropertySheet& GetProperties() { return m_Properties; }
    const ChannelAssigns* GetChannels() const { return m_Channels; }
    GfxDevice& GetDevice() { return m_Device; }

private:
    Orvane::Material* m_Material = nullptr;
    int m_Pass = 0;
    const ChannelAssigns* m_Channels = nullptr;
    ShaderPropertySheet m_Properties;
    GfxDevice& m_Device;
};

void RenderFace(GfxDevice& device, MaterialStateCache& cache, RenderTexture* texture, int mip, int face, float z)
{
    // The target comes first because LoadFullScreenOrthoMatrix below takes its half-texel offset
    // from the current viewport and active colour surface.
    RenderTexture::SetActive(texture, mip, face, 0);
    // Tile-based targets would otherwise load the old contents first.
    if (GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 0), 1.0f, 0);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    device.SetShaderPropertiesCopied(cache.GetProperties());
    // The device holds its own copy by now, so the sheet can be emptied at once. Callers must
    // therefore set every per-draw value again for each face.
    cache.GetProperties().Clear(true);
    // Walks (0, 0), (0, 1), (1, 1), (1, 0), which is clockwise with y upwards.
    static constexpr int kCornerOrder[4] = {0, 3, 2, 1};
    static constexpr float kCornerPositions[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads, cache.GetChannels());
    for (int corner : kCornerOrder)
    {
        // Interpolation between the corners gives each pixel its cube direction: on face 0 the
        // corners (1, 1, 1) and (1, -1, -1) average to (1, 0, 0) at the centre. The length does
        // not matter for a cube lookup.
        const float* direction = kFaceDirections[face][corner];
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(kCornerPositions[corner][0], kCornerPositions[corner][1], z);
    }
    device.ImmediateEnd();
}

int MipCount(int width)
{
    int count = 0;
    // Counts levels down to size 1: 256 gives 9 and 100 gives 7. A width of 0 or less gives 0.
    for (; width > 0 && (width >> count) >= 1; ++count)
    {
    }
    return count;
}

bool FaceSelected(int mask, int face)
{
    return (mask & (1 << face)) != 0;
}

void AddFaces(CubemapGPUPlan& plan, int mask, CubemapGPUDraw draw)
{
    // Faces go in ascending order, so face 5, if selected, is the last draw of its level. Mask
    // bits above 5 are ignored.
    for (int face = 0; face < 6; ++face)
    {
        if (!FaceSelected(mask, face))
            continue;
        draw.face = face;
        plan.draws.push_back(draw);
    }
}

CubemapGPUDraw Copy(bool readsWork, float level, bool writesWork, int mip)
{
    // Face 0 is a placeholder that AddFaces overwrites.
    return CubemapGPUDraw{false, readsWork, level, 0.0f, writesWork, mip, 0};
}
} // namespace

float CubemapRebuildSourceLevel(int width, int mip)
{
    // The 1-texel level reads level 7 whatever the width.
    if ((width >> mip) == 1)
        return 7.0f;
    const float p = powf(static_cast<float>(mip) / 6.0f, 1.9f);
    const float target = 2.0f * static_cast<float>(width) * p;
    int e = 0;
    // Finds the largest power of two not above the target, with e limited to 0..8.
    while (e < 8 && static_cast<float>(1 << (e + 1)) <= target)
        ++e;
    const float power = static_cast<float>(1 << e);
    // Approximates log2(target) - 1 by straight lines between powers of two. For width 128, mip 3
    // has a target of about 68.6, so e is 6 and the level is 5 + 4.6 / 64, about 5.07; mip 6 has
    // target 256 and gives exactly 7.
    return static_cast<float>(e - 1) + (target - power) / power;
}

// For width 8, two textures, firstMip 1 and lastMip -1, the blurs go source 0 to work 1, work 1 to
// source 2, source 2 to work 3. Without rebuild, work 1 and 3 are then copied back: 5 draws per
// face. With rebuild, source 0 and 2 are copied to work and source 1 to 3 are redrawn from it: 8
// draws per face.
void PlanCubemapGPUConvolution(int width, bool sameTexture, bool skipFirstCopy, int faceMask, int firstMip,
                               uint32_t lastMip, bool rebuild, CubemapGPUPlan& plan)
{
    plan = CubemapGPUPlan();
    const int mips = MipCount(width);
    bool reachedBottom = false;
    for (int m = 1; m < mips; ++m)
    {
        if (static_cast<uint32_t>(m) > lastMip)
            continue;
        if (m < firstMip)
        {
            // An even first level is blurred from the work texture, so the odd level above it must
            // be copied there first. With firstMip 2 that is level 1; an odd firstMip reads the
            // source and needs no copy.
            if (!sameTexture && m == firstMip - 1 && (m & 1) != 0 && !skipFirstCopy)
                AddFaces(plan, faceMask, Copy(false, static_cast<float>(m), true, m));
            continue;
        }
        // Each level is blurred from the one above: odd levels land in the work texture, even
        // ones back in the source.
        const bool odd = (m & 1) != 0;
        const float texel = 1.0f / static_cast<float>(width >> m);
        AddFaces(plan, faceMask, CubemapGPUDraw{true, !odd, static_cast<float>(m - 1), texel, odd, m, 0});
        // Ends up true only if the 1-texel level was blurred. A smaller lastMip leaves it false,
        // and a requested rebuild is then skipped in favour of the plain copy back.
        reachedBottom = m == mips - 1;
    }
    if (rebuild && reachedBottom)
    {
        // Gathers the full chain in the work texture: blurred odd levels are there already, while
        // even ones and those above firstMip are still in the source.
        for (int m = 0; m < mips; ++m)
            if (m < firstMip || (m & 1) == 0)
                AddFaces(plan, faceMask, Copy(false, static_cast<float>(m), true, m));
        plan.workTrilinear = true;
        // Starts at 1, so the source's full-size level is never redrawn.
        for (int m = 1; m < mips; ++m)
            AddFaces(plan, faceMask, Copy(true, CubemapRebuildSourceLevel(width, m), false, m));
        plan.sourceTrilinear = FaceSelected(faceMask, 5);
        return;
    }
    // With one texture the odd levels are already in place, and both filter flags stay false.
    if (sameTexture)
        return;
    int lastCopied = -1;
    // Only odd levels need copying back, as the even ones were blurred into the source. Level 0 is
    // never blurred, hence the lower limit of 1.
    for (int m = std::max(firstMip, 1); m < mips && static_cast<uint32_t>(m) <= lastMip; ++m)
    {
        if ((m & 1) == 0)
            continue;
        AddFaces(plan, faceMask, Copy(true, static_cast<float>(m), false, m));
        lastCopied = m;
    }
    // Set only when the copy back reached the 1-texel level, so it depends on the width: over the
    // full range, 128 ends at odd level 7 and sets it, while 256 ends at even level 8 and does
    // not.
    plan.sourceTrilinear = FaceSelected(faceMask, 5) && lastCopied == mips - 1;
}

bool CubemapGPUBlend(Texture* a, Texture* b, float t, RenderTexture* destination)
{
    Orvane::Material* material = gBlendMaterial.Get();
    if (material == nullptr)
        return false;
    if (destination == nullptr)
        return true;
    const CubemapGPUProperties names = Properties();
    // NaN compares false both ways and ends at 0, as a negative blend does.
    const float clamped = t >= 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f);
    // Shared by all draws, so these are stored on the material, before SetMaterial sets its pass.
    material->SetTexture(names.texA, a);
    material->SetTexture(names.texB, b);
    material->SetFloat(names.value, clamped);
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);
    MaterialStateCache cache;
    cache.SetMaterial(material);
    // A destination without mip maps has only its full-size level to fill.
    const int mips = destination->GetMipMap() ? MipCount(destination->GetDataWidth()) : 1;
    for (int m = 0; m < mips; ++m)
    {
        for (int face = 0; face < 6; ++face)
        {
            // Set inside the face loop because RenderFace empties the sheet after use.
            cache.GetProperties().SetFloat(names.level, static_cast<float>(m));
            RenderFace(device, cache, destination, m, face, 1.0f - kDepthStep);
        }
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    return true;
}

int CubemapGPUConvolution(RenderTexture* source, RenderTexture* work, bool skipFirstCopy, int faceMask, int firstMip,
                          uint32_t lastMip, bool rebuild)
{
    if (source == nullptr || work == nullptr)
        return -1;
    Orvane::Material* copy = gCopyMaterial.Get();
    Orvane::Material* blur = gBlurMaterial.Get();
    if (copy == nullptr || blur == nullptr)
        return -1;
    CubemapGPUPlan plan;
    PlanCubemapGPUConvolution(source->GetDataWidth(), source == work, skipFirstCopy, faceMask, firstMip, lastMip,
                              rebuild, plan);
    // Each blur or plain copy should read one level without mixing neighbours. The filter modes
    // found here are not put back: both textures leave with nearest or trilinear.
    source->SetFilterMode(kTexFilterNearest);
    work->SetFilterMode(kTexFilterNearest);
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);
    // Remembered so that only a frame begun here is ended here.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const CubemapGPUProperties names = Properties();
    MaterialStateCache cache;
    float z = 1.0f - kDepthStep;
    bool workMadeTrilinear = false;
    for (const CubemapGPUDraw& draw : plan.draws)
    {
        // The rebuild reads the work texture's whole chain through trilinear filtering.
        if (plan.workTrilinear && !workMadeTrilinear && draw.readsWork && !draw.blur)
        {
            // Rebuild levels are fractional, such as 5.07, and need a mix of two mips. The switch
            // waits for the first such draw because the blurs before it also read the work texture
            // and rely on nearest filtering.
            work->SetFilterMode(kTexFilterTrilinear);
            workMadeTrilinear = true;
        }
        cache.SetMaterial(draw.blur ? blur : copy);
        ShaderPropertySheet& properties = cache.GetProperties();
        properties.SetTexture(names.mainTex, draw.readsWork ? work : source);
        properties.SetFloat(names.level, draw.level);
        if (draw.blur)
        {
            properties.SetFloat(names.texel, draw.texel);
            properties.SetFloat(names.scale, 1.0f);
            properties.SetFloat(names.radius, 3.0f);
        }
        RenderFace(device, cache, draw.writesWork ? work : source, draw.mip, draw.face, z);
        // Gives each draw its own depth, one step below the one before.
        z -= kDepthStep;
    }
    // Reached when the plan asks for trilinear but holds no draw to trigger it, as with an empty
    // face mask.
    if (plan.workTrilinear && !workMadeTrilinear)
        work->SetFilterMode(kTexFilterTrilinear);
    if (plan.sourceTrilinear)
        source->SetFilterMode(kTexFilterTrilinear);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    if (beganFrame)
        device.EndFrame();
    return plan.sourceTrilinear ? 1 : 0;
}
