/*
 * Draws a light's shadow map from its culled casters and gives shaders what they need to read it.
 * PrepareShadowMaps picks the cascades and the map size, gathers render nodes and schedules
 * PrepareShadowMapsJob, which builds the caster lists and light matrices. RenderShadowMaps then
 * takes a pooled texture, waits for that job and lets ShadowMapJob draw the enabled cascades, the
 * six cube faces or the spot view. ComputeScreenSpaceShadowMap can turn a directional map into a
 * screen mask. A ShadowMapJobHeader carries the state from one step to the next, so the steps must
 * run in this order.
 */
#include "Runtime/Camera/Shadows.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoopUtils.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace ShadowsPrivate
{
// Kept, not a plain index: an index taken from an earlier name table names another property once
// the shaders were cleaned up and started again in the same process.
const Prismel::KeptPropertyName kSLPropShadowMapTexture("_ShadowMapTexture");
} // namespace ShadowsPrivate

namespace
{
// Read while the global managers carry no graphics settings (tests, tools).
bool s_UseScreenSpaceShadows = false;

// Null when there is no settings object or its list of levels is empty, so callers need their own
// defaults.
const QualitySettings::QualitySetting* CurrentQuality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetQualitySettings().empty())
        return nullptr;
    return &settings->GetCurrent();
}

void SetBit(ShaderKeywordSet& set, int keyword, bool on)
{
    if (on)
        set.Enable(keyword);
    else
        set.Disable(keyword);
}

// Gives how far one world unit along x moves in the matrix's target space;
// SetCascadedShadowShaderParams compares these lengths between cascades.
float FirstColumnLength(const Matrix4x4f& m)
{
    return std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
}
} // namespace

// ---- Preparation ----

namespace
{
// Clip space [-1, 1] to texture space [0, 1].
Matrix4x4f TextureBiasMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    // The offset sits in column 3 and is therefore multiplied by w, so the matrix also works ahead
    // of a perspective divide: x/w = -1 becomes 0 and x/w = 1 becomes 1.
    m.Get(0, 0) = m.Get(1, 1) = m.Get(2, 2) = 0.5f;
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.5f;
    return m;
}

// Returns a * b, which applies b to a point first and a after it.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// For each cube face the view's x, y and z rows. A view looks along its negative z, so face 0 with
// z row (-1, 0, 0) looks towards +x. The order must match the face index given to
// RenderTexture::SetActive.
constexpr float kCubemapOrthoBases[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// A box counts as empty while its minimum is all +infinity or its maximum all -infinity. A flat or
// zero-sized box does not, so a single point still yields bounds.
bool IsEmpty(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return box.m_Min == Vector3f(inf, inf, inf) || box.m_Max == Vector3f(-inf, -inf, -inf);
}

// Rounds up by copying the highest set bit of v - 1 into all bits below it and adding one: 1000
// gives 999, then 1023, then 1024, while 1024 itself stays. Zero and negative values give 1, and
// the result stops at 2^30 so it fits an int.
int NextPowerOfTwo(int v)
{
    uint32_t x = static_cast<uint32_t>(std::max(v, 1)) - 1u;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int>(std::min<uint32_t>(x + 1u, 1u << 30));
}

// A float view size times a factor, truncated, without overflowing int.
int TruncatedSize(float v)
{
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(v > 0.0f))
        return 0;
    // Converting a float beyond int's range is undefined, so larger values stop at 2^30, the same
    // ceiling NextPowerOfTwo has.
    return v >= 1073741824.0f ? 1 << 30 : static_cast<int>(v);
}

// The near plane of a spot or point light: a hundredth of the range but at most 0.1, unless the
// light asks for more. Range 5 gives 0.05, range 20 gives 0.1, and a light setting of 0.2 wins
// over both. For a positive range it stays above 0, which a perspective projection needs.
float LocalNear(const ShadowMapJobHeader& header)
{
    return std::max(header.shadowNearPlane, std::min(0.1f, 0.01f * header.lightRange));
}

// Leaves valid placeholder matrices behind, because later steps still read a disabled cascade's
// shadowMatrix before they look at enabled.
void DisableCascade(ShadowCascadeInfo& cascade)
{
    cascade.lightMatrix.SetIdentity();
    cascade.projectionMatrix.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cascade.enabled = false;
}

// The stable-fit factor that stretches the range so the cascade spheres reach the distance.
float StableFitRangeFactor(const ShadowMapJobHeader& header, const Matrix4x4f& inverseProjection)
{
    // The far corner of clip space taken back to view space. After the divide by w, its distance
    // over the far distance is r: 1 straight ahead and larger the wider the view.
    const Vector4f corner = inverseProjection.MultiplyVector4(Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    // A corner at infinity or a far distance of 0 gives no usable ratio, so the range stays
    // unscaled.
    if (std::fabs(corner.w) <= 1e-7f || header.cullData.projectionFar == 0.0f)
        return 1.0f;
    const Vector3f p(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    const float r = Magnitude(p) / header.cullData.projectionFar;
    const float f = CalculateShadowSphereOffset(header.cameraOrthographic, header.cameraFov);
    const float r2 = r * r;
    if (r2 <= 0.0f)
        return 1.0f;
    // In units of the shadow distance, a sphere with centre f and radius 1 - f passes through 1 on
    // the view axis. This root of the quadratic is the depth at which the corner ray leaves that
    // sphere. With r = 1 the factor is 1; with r = 1.25 and f = 0.4 it is about 0.70.
    return (f + std::sqrt(std::max(0.0f, f * f + (1.0f - f) * (1.0f - f) * r2 - f * f * r2))) / r2;
}

// Fits an orthographic light view around slice c of the camera's view. The slice sets the width
// and height, the caster and receiver boxes set the depth. It needs casterBounds, the split
// fractions and the tile size in the header, so it runs after BuildCasterLists and after the atlas
// layout is chosen.
void ComputeDirectionalCascade(ShadowMapJobHeader& h, ShadowCascadeInfo& cascade, int c)
{
    // Set ahead of the early returns, so a disabled cascade still has defined values when
    // CalculateShadowMatrices copies them.
    cascade.shadowMatrix.SetIdentity();
    cascade.sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
    cascade.sphereRadius = -1e9f;
    if (IsEmpty(h.casterBounds))
    {
        DisableCascade(cascade);
        return;
    }
    const ShadowCullData& cull = h.cullData;
    const bool stable = h.shadowProjection == 1;
    const Matrix4x4f& inverseProjection = h.inverseImplicitProjection;
    const bool haveInverse = h.hasInverseImplicitProjection;
    float k = 1.0f;
    if (stable && haveInverse)
        k = StableFitRangeFactor(h, inverseProjection);
    const float projNear = cull.projectionNear;
    const float projFar = cull.projectionFar;
    // The shadow distance as a fraction of the depth between near and far. Near 0.3, far 1000 and
    // distance 150 with k = 1 give 149.7 / 999.7, about 0.15. Equal planes give 0 instead of a
    // division by zero.
    const float range = projFar != projNear ? (cull.shadowDistance * k - projNear) / (projFar - projNear) : 0.0f;
    // Catches a shadow distance at or in front of the near plane, and NaN as well: no part of the
    // view can receive shadows then.
    if (!(range > 1e-5f))
    {
        DisableCascade(cascade);
        return;
    }
    // Under stable fit the corners stay in the camera's view space, and the sphere centre is moved
    // to world space later. In the other case they are world-space points from the start. The code
    // below depends on which of the two was used.
    Vector3f frustum[8];
    if (stable && haveInverse)
        GetFrustumPoints(inverseProjection, frustum);
    else
        GetFrustumPoints(cull.cameraClipToWorld, frustum);
    // The splits are fractions of the shadowed range, so they are scaled by range to become
    // fractions of the whole near-far depth. With range 0.15, the split from 0.0667 to 0.2 becomes
    // about 0.01 to 0.03.
    const float nearFraction = h.splitFractions[c] * range;
    const float farFraction = h.splitFractions[c + 1] * range;
    cascade.splitNear = projNear + (projFar - projNear) * nearFraction;
    cascade.splitFar = projNear + (projFar - projNear) * farFraction;
    Vector3f slice[8];
    GetFrustumPortion(frustum, nearFraction, farFraction, slice);

    const Vector3f right = h.lightToWorld.GetAxisX();
    const Vector3f up = h.lightToWorld.GetAxisY();
    const Vector3f forward = h.lightDirection;

    // The points the light view must cover when no sphere is used: for close fit the slice cut
    // down to what the receivers occupy, for other projections all eight slice corners.
    dynamic_array<Vector3f, alignof(Vector3f)> hull(kMemTempJobAlloc);
    if (!stable)
    {
        if (h.shadowProjection == 0)
        {
            CalculateFocusedLightHull(slice, forward, *h.receiverBounds, hull);
            // Without a hull there are no receivers to frame in this slice, and the bounds loop
            // below would leave infinite extents.
            if (hull.empty())
            {
                DisableCascade(cascade);
                return;
            }
        }
        else
        {
            hull.assign(slice, slice + 8);
        }
    }

    // A reference point upstream of the casters. No corner of a box is farther from its centre
    // than half the diagonal, so at 1.2 times that every caster corner has a positive depth.
    // Extents are measured from here and added back in boxCentre, so the choice of point does not
    // shift the result.
    const float halfDiagonal = Magnitude(h.casterBounds.m_Max - h.casterBounds.m_Min) * 0.5f;
    const Vector3f centre = (h.casterBounds.m_Max + h.casterBounds.m_Min) * 0.5f;
    const Vector3f position = centre - forward * (1.2f * halfDiagonal);

    // Receivers count for the depth range too: a receiver beyond the last caster must still
    // project to a depth the map can compare.
    MinMaxAABB all = h.casterBounds;
    all.Encapsulate(*h.receiverBounds);
    float minZ = std::numeric_limits<float>::infinity();
    float maxZ = -minZ;
    const Vector3f corners[8] = {
        Vector3f(all.m_Min.x, all.m_Min.y, all.m_Min.z), Vector3f(all.m_Max.x, all.m_Min.y, all.m_Min.z),
        Vector3f(all.m_Min.x, all.m_Max.y, all.m_Min.z), Vector3f(all.m_Max.x, all.m_Max.y, all.m_Min.z),
        Vector3f(all.m_Min.x, all.m_Min.y, all.m_Max.z), Vector3f(all.m_Max.x, all.m_Min.y, all.m_Max.z),
        Vector3f(all.m_Min.x, all.m_Max.y, all.m_Max.z), Vector3f(all.m_Max.x, all.m_Max.y, all.m_Max.z)};
    for (const Vector3f& p : corners)
    {
        const float z = Dot(p - position, forward);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    // The middle and half the length of the light-space depth range; the light's final position
    // and both clip planes follow from them.
    const float zc = (minZ + maxZ) * 0.5f;
    const float hd = (maxZ - minZ) * 0.5f;

    float minU, maxU, minV, maxV, minD, maxD;
    if (stable)
    {
        // The sphere comes from view-space corners, so its radius does not change as the camera
        // turns or moves. That keeps the texel size constant, without which the snapping below
        // could not hold the edges still.
        Vector3f sphereCentre;
        float radius = 0.0f;
        CalculateBoundingSphereFromFrustumPoints(slice, sphereCentre, radius);
        cascade.splitFar = std::min(cull.shadowDistance, std::fabs(sphereCentre.z) + radius);
        // The centre needs the camera's transform when the slice was in view space; without an
        // inverse projection the slice was already in world space.
        const Vector3f world = haveInverse ? h.cameraToWorld.MultiplyPoint3(sphereCentre) : sphereCentre;
        cascade.sphereCenter = world;
        cascade.sphereRadius = radius;
        const float cu = Dot(world - position, right);
        const float cv = Dot(world - position, up);
        minU = cu - radius;
        maxU = cu + radius;
        minV = cv - radius;
        maxV = cv + radius;
        // Spread evenly around zc: further down just the sum of the two is used, so boxCentre
        // lands in the middle of the depth range.
        minD = zc - radius;
        maxD = zc + radius;
    }
    else
    {
        minU = minV = std::numeric_limits<float>::infinity();
        maxU = maxV = -minU;
        for (const Vector3f& p : hull)
        {
            const float u = Dot(p - position, right);
            const float v = Dot(p - position, up);
            minU = std::min(minU, u);
            maxU = std::max(maxU, u);
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
        }
        minD = maxD = zc;
    }

    float sizeU = maxU - minU;
    float sizeV = maxV - minV;
    const float tileW = static_cast<float>(std::max(h.cascadeTileWidth, 1));
    const float tileH = static_cast<float>(std::max(h.cascadeTileHeight, 1));
    // Tiles of several cascades touch in the atlas, so the view grows by ten texels, about five on
    // each side, which keeps filter taps near the edge out of the next tile. A size of 100 in a
    // 1024 tile becomes about 100.98.
    if (h.cascadeCount > 1)
    {
        sizeU += 10.0f * sizeU / tileW;
        sizeV += 10.0f * sizeV / tileH;
    }
    // World units per texel. The snapping uses it here and ShadowMapJob scales the normal bias
    // with it, so it must be taken after the margin is added.
    cascade.texelSizeX = sizeU / tileW;
    cascade.texelSizeY = sizeV / tileH;
    const Vector3f boxCentre =
        position + right * ((minU + maxU) * 0.5f) + up * ((minV + maxV) * 0.5f) + forward * ((minD + maxD) * 0.5f);
    // Snapping to whole texels along the light's axes keeps edges still as the camera moves.
    const double dx = cascade.texelSizeX > 0.0f ? std::fmod(static_cast<double>(Dot(boxCentre, right)),
                                                            static_cast<double>(cascade.texelSizeX))
                                                : 0.0;
    const double dy = cascade.texelSizeY > 0.0f
                          ? std::fmod(static_cast<double>(Dot(boxCentre, up)), static_cast<double>(cascade.texelSizeY))
                          : 0.0;
    // Takes off the remainder (25.3 with texels of 0.5 becomes 25.0) and steps back by 1.1 half
    // depths. The scene's depth range then lies between 0.1 and 2.1 half depths ahead of the
    // light's view.
    const Vector3f snapped =
        boxCentre - right * static_cast<float>(dx) - up * static_cast<float>(dy) - forward * (1.1f * hd);
    cascade.lightMatrix = h.lightToWorld;
    cascade.lightMatrix.SetPosition(snapped);
    // With hd = 50 the planes are 5 and 110 around contents that reach from 5 to 105. A positive
    // offset pulls the near plane towards the light to take in more casters; the result may be
    // negative, which an orthographic projection allows.
    float nearPlane = 0.1f * hd;
    if (h.shadowNearPlaneOffset > 0.0f)
        nearPlane -= h.shadowNearPlaneOffset;
    const float farPlane = 2.2f * hd;
    cascade.nearPlane = nearPlane;
    cascade.farPlane = farPlane;
    cascade.projectionMatrix.SetOrtho(-sizeU * 0.5f, sizeU * 0.5f, -sizeV * 0.5f, sizeV * 0.5f, nearPlane, farPlane);
    // The light faces along its positive z while a view looks along negative z, so the z axis is
    // reversed before inverting. This works on a copy, and lightMatrix keeps the light's own
    // orientation.
    Matrix4x4f flipped = cascade.lightMatrix;
    flipped.Get(0, 2) = -flipped.Get(0, 2);
    flipped.Get(1, 2) = -flipped.Get(1, 2);
    flipped.Get(2, 2) = -flipped.Get(2, 2);
    cascade.viewMatrix = flipped;
    cascade.viewMatrix.Invert_Full();
    cascade.viewProjection = Multiply(cascade.projectionMatrix, cascade.viewMatrix);
    // Maps world space to 0..1 over this cascade alone. CalculateShadowMatrices places it in its
    // atlas tile afterwards.
    cascade.shadowMatrix = Multiply(TextureBiasMatrix(), cascade.viewProjection);
    cascade.enabled = true;
}

// Turns the gathered render nodes into casters, each owning the range [partsBegin, partsEnd) of
// casterParts, with one part for each material slot that has a shadow pass. It also sums the boxes
// that the directional cascades are fitted to. The header's lightType must already be set.
void BuildCasterLists(ShadowMapJobHeader& h)
{
    const ShadowCullData& cull = h.cullData;
    const SceneCullingParameters* scene = cull.sceneCullParameters;
    // Collects the casters outside the camera's shadow volume, and for spot and point lights all
    // of them.
    MinMaxAABB partial;
    RenderNodeQueue& queue = *h.nodeQueue;
    for (int n = 0; n < static_cast<int>(queue.nodes.size()); ++n)
    {
        const RenderNodeQueue::Node& node = queue.nodes[n];
        const int list = node.callerValues[0];
        const int index = node.callerValues[1];
        // Kept by pointer in the caster, so neither the queue's nodes nor the scene's bounds may
        // move or be freed while casters are in use.
        const AABB* bounds = &node.worldAABB;
        const SceneNode* sceneNode = nullptr;
        // The two caller values name the renderer list and the index within it. If they do not
        // lead to a scene entry, the node's own box is used and the caster gets no LOD fade.
        if (scene != nullptr && list >= 0 && list < kVisibleListCount && index >= 0 &&
            index < scene->renderers[list].rendererCount)
        {
            bounds = &scene->renderers[list].bounds[index];
            sceneNode = &scene->renderers[list].nodes[index];
        }
        // True unless the box is wholly behind one of the six shadow volume planes.
        const bool inside =
            h.lightType == kLightDirectional && IntersectAABBPlaneBounds(*bounds, cull.shadowCasterPlanes, 6);
        const int partsBegin = static_cast<int>(h.casterParts.size());
        for (uint32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const RenderNodeQueue::MaterialEntry& entry = queue.GetMaterial(n, static_cast<int>(slot));
            if (entry.shared == nullptr)
                continue;
            Shader* materialShader = entry.shared->shader;
            // A replacement shader takes over from the material's own, and its tag decides which
            // sub-shader applies. A negative index means this slot is not drawn at all.
            const int subShader = CalculateSubShaderIndexToUse(materialShader, cull.replacementShader,
                                                               cull.replacementTag, entry.overrideTag);
            Shader* shader = cull.replacementShader != nullptr ? cull.replacementShader : materialShader;
            int passIndex = 0;
            // Slots without a shadow caster pass are dropped here, so a node can end up with fewer
            // parts than materials.
            if (subShader < 0 || shader == nullptr || shader->GetShadowCasterPassToUse(subShader, passIndex) == nullptr)
                continue;
            ShadowCasterPartData& part = h.casterParts.emplace_back();
            part.subsetIndex = queue.GetSubset(n, static_cast<int>(slot));
            part.subShaderIndex = subShader;
            part.shader = shader;
            part.materialSlot = static_cast<int>(slot);
            part.material = entry.shared;
        }
        const int partsEnd = static_cast<int>(h.casterParts.size());
        // A node without parts gets no caster record and does not enlarge the bounds either.
        if (partsEnd == partsBegin)
            continue;
        ShadowCasterData& caster = h.casters.emplace_back();
        caster.worldBounds = bounds;
        caster.lodFade = sceneNode != nullptr && scene != nullptr ? CalculateLODFade(*sceneNode, *scene) : 0.0f;
        caster.nodeIndex = n;
        // Bit 0 alone suits a spot light, which has one view. Directional lights get their bits
        // from CullDirectionalCascades, and point lights set the bit anew for each cube face.
        caster.visibleCascades = 1;
        caster.partsBegin = partsBegin;
        caster.partsEnd = partsEnd;
        const MinMaxAABB box(*bounds);
        if (inside)
            h.casterBounds.Encapsulate(box);
        else
            partial.Encapsulate(box);
    }
    // Boxes inside the shadow volume are preferred because they keep the depth range tight. The
    // others count when no caster is inside.
    if (IsEmpty(h.casterBounds))
        h.casterBounds = partial;
}
} // namespace

// Copies the shadow culling data, so PrepareShadowMaps can overwrite the near and far distances
// without touching the camera's results. The receiver bounds, the light and the culling results
// are kept as pointers and must outlive the header. The node queue belongs to the header.
ShadowMapJobHeader::ShadowMapJobHeader(const CullResults* cull, const ActiveLight* light, const MinMaxAABB* receivers)
    : cullResults(cull), activeLight(light), receiverBounds(receivers)
{
    if (cull != nullptr && cull->shadowCullData != nullptr)
        cullData = *cull->shadowCullData;
    nodeQueue = new RenderNodeQueue();
    // No squared distance is below minus infinity, so no point counts as inside a sphere that was
    // never filled in.
    const float inf = std::numeric_limits<float>::infinity();
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -inf);
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The job writes into the header: it must be done before the header goes.
    if (fence.IsSet())
        CompleteFenceInternal(fence);
    delete nodeQueue;
}

// Splits the shadowed range at the given fractions of the depth between near clip and shadow
// distance. Near 0.3, distance 150 and a first fraction of 0.0667 put the first split at about
// 10.3. Both arrays are filled completely, whatever the count.
void CalculateCascadeSplits(int count, float nearClip, float shadowDistance, float split2, const Vector3f& split4,
                            float distances[kMaxShadowCascades + 1], float fractions[kMaxShadowCascades + 1])
{
    // A count other than 2 or 4 becomes 1, so 3 passed in directly would mean one cascade.
    count = count == 4 ? 4 : (count == 2 ? 2 : 1);
    distances[0] = nearClip;
    distances[count] = shadowDistance;
    fractions[0] = 0.0f;
    fractions[count] = 1.0f;
    if (count == 4)
    {
        fractions[1] = split4.x;
        fractions[2] = split4.y;
        fractions[3] = split4.z;
    }
    else if (count == 2)
    {
        fractions[1] = split2;
    }
    for (int i = 1; i < count; ++i)
        distances[i] = nearClip + (shadowDistance - nearClip) * fractions[i];
    // Unused entries keep rising by one percent, so their ranges lie beyond the shadow distance
    // and stay in order: one cascade to 150 is followed by 151.5, about 153.0 and about 154.5.
    for (int i = count + 1; i <= kMaxShadowCascades; ++i)
    {
        distances[i] = distances[i - 1] * 1.01f;
        fractions[i] = fractions[i - 1] * 1.01f;
    }
}

// Sizes the map by how many pixels the light can cover on screen, rounds up to a power of two, and
// halves once per resolutionShift. The result is kept between a floor and a limit that depend on
// the light type and the device. An unknown light type gets 128.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, float rectWidth, float rectHeight,
                           int resolutionShift, bool bigMemory, int maxRenderTextureSize, int maxCubeMapSize)
{
    // Shifting by a negative amount or by the width of the type is undefined.
    const int shift = std::clamp(resolutionShift, 0, 30);
    // The floor wins even over a smaller limit, a case std::clamp does not allow.
    auto pick = [](int p, int floor, int limit) { return p < floor ? floor : std::min(p, limit); };
    switch (lightType)
    {
    case kLightDirectional:
    {
        // A 1920 x 1080 view gives 1920 * 3.8 = 7296, rounded up to 8192. A shift of 2 makes that
        // 2048, while a shift of 0 is cut to 4096 or lower.
        const int view = TruncatedSize(std::max(viewWidth, viewHeight));
        const int p = NextPowerOfTwo(TruncatedSize(static_cast<float>(view) * 3.8f)) >> shift;
        return pick(p, 32, std::min(bigMemory ? 4096 : 2048, maxRenderTextureSize));
    }
    case kLightSpot:
    {
        // A light covering 0.25 x 0.5 of a 1920 x 1080 view gives max(480, 540) * 2 = 1080, so
        // 2048, and 1024 with a shift of 1.
        const int p =
            NextPowerOfTwo(TruncatedSize(2.0f * std::max(rectWidth * viewWidth, rectHeight * viewHeight))) >> shift;
        return pick(p, 16, std::min(bigMemory ? 2048 : 1024, maxRenderTextureSize));
    }
    case kLightPoint:
    {
        // Without the factor of two a spot light has, since each of the six cube faces gets this
        // size: 540 covered pixels give 1024, and 512 with a shift of 1.
        const int p = NextPowerOfTwo(TruncatedSize(std::max(rectWidth * viewWidth, rectHeight * viewHeight))) >> shift;
        return pick(p, 16, std::min(bigMemory ? 1024 : 512, maxCubeMapSize));
    }
    default:
        return 128;
    }
}

// Three tenths of the graphics memory not yet taken by render textures, in KB. With 512 MB and 100
// MB in use that is 0.3 * (524288 - 102400), cut to 126566. An unknown memory size gives 0, which
// FitShadowMapInBudget takes as no budget to keep to.
int64_t CalculateShadowMapBudgetKB(float graphicsMemoryMB, int64_t usedTextureBytes)
{
    if (!(graphicsMemoryMB > 0.0f))
        return 0;
    const double total = std::trunc(static_cast<double>(graphicsMemoryMB) * 1024.0);
    return static_cast<int64_t>(std::trunc(0.3 * (total - static_cast<double>(usedTextureBytes / 1024))));
}

// Halves both sides until the estimated size is below the budget, keeping the shape. It stops once
// a side was under 10 before halving, so a huge estimate can run 16, 8, 4 and end there;
// PrepareShadowMaps gives up on sides below 5.
void FitShadowMapInBudget(int& width, int& height, RenderTextureFormat format, bool cube, int64_t budgetKB)
{
    if (budgetKB <= 0)
        return;
    const TextureDimension dimension = cube ? kTexDimCUBE : kTexDim2D;
    while (EstimateRenderTextureSize(width, height, 1, format, kDepthFormat16, dimension, false) / 1024 >= budgetKB)
    {
        const int previousWidth = width;
        const int previousHeight = height;
        width /= 2;
        height /= 2;
        if (previousHeight < 10 || previousWidth < 10)
            break;
    }
}

// Does the part of the work that touches renderers and the device, then schedules the rest. Null
// means there is nothing to draw or the device cannot hold the map. Otherwise the returned header
// has a job running that reads cull, light and bounds through pointers, so all three must stay
// alive until its fence is done.
ShadowMapJobHeader* PrepareShadowMaps(const CullResults& cull, const ActiveLight& light, const MinMaxAABB& bounds)
{
    if (IsEmpty(bounds) || light.light == nullptr || light.shadowedLight == nullptr || cull.shadowCullData == nullptr)
        return nullptr;
    const SharedLightData& data = *light.light;
    ShadowMapJobHeader* header = ORVANE_NEW_ALIGNED(ShadowMapJobHeader, kMemTempJobAlloc, 16)(&cull, &light, &bounds);
    // Each step below resolution 3 halves the map once: resolution 3 shifts by 0, and resolution 0
    // shifts by 3, an eighth of the size.
    header->resolutionShift = 3 - data.GetFinalShadowResolution();
    const QualitySettings::QualitySetting* quality = CurrentQuality();
    header->shadowProjection = GetCurrentShadowProjection();
    header->shadowNearPlaneOffset = quality != nullptr ? quality->shadowNearPlaneOffset : 0.0f;

    const Camera* camera = header->cullData.camera;
    const bool perspective = camera != nullptr && !camera->GetOrthographic();
    int count = 1;
    // Cascades need a directional light, a perspective camera, screen-space shadows and a quality
    // level; anything else is drawn with one.
    if (data.m_Type == kLightDirectional && perspective && GetUseScreenSpaceShadows() && quality != nullptr)
        count = quality->shadowCascades;
    // Rounds down to a layout the atlas has, so 3 becomes 2.
    count = count >= 4 ? 4 : (count >= 2 ? 2 : 1);
    header->cascadeCount = count;
    const float nearClip = camera != nullptr ? camera->GetNear() : header->cullData.projectionNear;
    CalculateCascadeSplits(count, nearClip, header->cullData.shadowDistance,
                           quality != nullptr ? quality->shadowCascade2Split : 0.33333334f,
                           quality != nullptr ? quality->shadowCascade4Split : Vector3f(0.0667f, 0.2f, 0.4667f),
                           header->splitDistances, header->splitFractions);
    // Spot and point lights keep these zeros, while for a directional light
    // CalculateShadowMatrices overwrites them later.
    for (int c = count; c < kMaxShadowCascades; ++c)
        header->worldToShadow[c].SetZero();
    header->cameraFov = camera != nullptr ? camera->GetFov() : 60.0f;
    header->cameraAspect = camera != nullptr ? camera->GetAspect() : 1.0f;
    if (camera != nullptr)
    {
        header->cameraOrthographic = camera->GetOrthographic();
        header->cameraToWorld = camera->GetCameraToWorldMatrix();
        // Replaces near and far in the header's own copy, so the cascade depths agree with the
        // projection being inverted here.
        camera->GetImplicitProjectionMatrix(header->cullData.projectionNear, header->cullData.projectionFar,
                                            header->cameraFov, header->cameraAspect, header->inverseImplicitProjection);
        // Inverted in place. When that fails, the flag makes the cascades use the corners from
        // cameraClipToWorld.
        header->hasInverseImplicitProjection = header->inverseImplicitProjection.Invert_Full();
    }

    // The caster jobs write the visible lists, so they must be finished before anything below
    // reads them.
    ShadowedLight& shadowed = *light.shadowedLight;
    if (shadowed.casterCullingFence.IsSet())
        CompleteFenceInternal(shadowed.casterCullingFence);
    const SceneCullingParameters* scene = header->cullData.sceneCullParameters;
    GlobalCallbacks::Get().afterCullingOutputReady.Invoke(
        static_cast<const IndexList*>(shadowed.casterOutput.visible),
        static_cast<const RendererCullData*>(scene != nullptr ? scene->renderers : shadowed.cullParameters.renderers));

    int visible = 0;
    for (const IndexList& list : shadowed.casterOutput.visible)
        visible += list.size;
    // The header must be released on each early exit from here on, as nothing else knows about it
    // yet.
    if (visible == 0 || scene == nullptr)
    {
        header->Release(kMemTempJobAlloc);
        return nullptr;
    }
    RenderNodeQueue& queue = *header->nodeQueue;
    queue.nodes.reserve(static_cast<size_t>(visible));
    queue.additionalData.reserve(static_cast<size_t>(visible) * 128);
    for (int l = 0; l < kVisibleListCount; ++l)
    {
        const IndexList& list = shadowed.casterOutput.visible[l];
        for (int i = 0; i < list.size; ++i)
        {
            const int index = list.indices[i];
            // The lists were filled by earlier culling, so an index is checked before it is used
            // on the scene's arrays.
            if (index < 0 || index >= scene->renderers[l].rendererCount)
                continue;
            // A caster a script destroyed or disabled since its culling keeps its node, marked.
            const SceneNode& node = scene->renderers[l].nodes[index];
            if (node.renderer != nullptr && !node.disable)
                node.renderer->AddAsRenderNode(queue, l, index, header->cullData.replacementTag);
        }
    }
    SendCullingCallbacks(shadowed.casterOutput, header->cullData);

    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool big = caps.videoMemoryMB >= 480.0f;
    int size = CalculateShadowMapSize(data.m_Type, header->cullData.viewWidth, header->cullData.viewHeight,
                                      light.screenRect.width, light.screenRect.height, header->resolutionShift, big,
                                      caps.maxRenderTextureSize, caps.maxCubeMapSize);
    int width = size;
    int height = size;
    if (data.m_Type == kLightPoint)
    {
        // A cube map stores distance in a colour format, and the first one the device supports is
        // taken in this order. Without cube map rendering or any of these formats the light gets
        // no shadow map.
        RenderTextureFormat format = kRTFormatCount;
        if (caps.hasRenderToCubemap)
        {
            for (RenderTextureFormat candidate : {kRTFormatRFloat, kRTFormatRGFloat, kRTFormatRHalf})
                if (caps.supportsRenderTextureFormat[candidate])
                {
                    format = candidate;
                    break;
                }
        }
        if (format == kRTFormatCount)
        {
            header->Release(kMemTempJobAlloc);
            return nullptr;
        }
        header->shadowMapFormat = format;
        header->isCubeMap = true;
    }
    else
    {
        // Two cascades lie side by side, so half the height keeps their tiles square: 2048 x 1024
        // holds two of 1024 x 1024.
        if (count == 2)
            height = size / 2;
        header->shadowMapFormat = caps.hasNativeShadow ? kRTFormatShadowMap : kRTFormatDepth;
        header->isCubeMap = false;
    }
    const int64_t used = GetGfxDevice().GetRenderTextureBytes();
    FitShadowMapInBudget(width, height, header->shadowMapFormat, header->isCubeMap,
                         CalculateShadowMapBudgetKB(caps.videoMemoryMB, used));
    // Too small to be of use after fitting the budget, so the light goes without shadows.
    if (width < 5 || height < 5)
    {
        header->Release(kMemTempJobAlloc);
        return nullptr;
    }
    header->shadowMapWidth = width;
    header->shadowMapHeight = height;
    // Scheduled last, since the job reads the map size, the splits and the node queue from the
    // header.
    ScheduleJobInternal(header->fence, &PrepareShadowMapsJob, header, kNormalJobPriority);
    return header;
}

// Copies the light's values into the header first, since both steps after it read them there. The
// caster lists come before the matrices because the cascades are fitted to casterBounds. With no
// casters the matrices are not computed at all.
void PrepareShadowMapsJob(void* userData)
{
    ShadowMapJobHeader& h = *static_cast<ShadowMapJobHeader*>(userData);
    const SharedLightData& light = *h.activeLight->light;
    h.lightType = light.m_Type;
    h.lightRange = light.m_Range;
    h.shadowType = light.m_Shadows.m_Type;
    h.shadowBias = light.m_Shadows.m_Bias;
    h.shadowNormalBias = light.m_Shadows.m_NormalBias;
    h.shadowNearPlane = light.m_Shadows.m_NearPlane;
    h.lightToWorld = light.m_LocalToWorld;
    h.worldToLight = light.m_WorldToLocal;
    h.cotanHalfSpotAngle = light.m_CotanHalfSpotAngle;
    h.lightPosition = light.m_LocalToWorld.GetPosition();
    h.lightDirection = light.m_LocalToWorld.GetAxisZ();

    BuildCasterLists(h);
    if (!h.casters.empty())
        CalculateShadowMatrices(h);
}

// Fills the view and projection for the light's type and, for spot and directional lights, the
// world-to-shadow matrices that receivers use. For directional lights it also lays out the atlas
// and decides which casters each cascade draws.
void CalculateShadowMatrices(ShadowMapJobHeader& h)
{
    if (h.lightType == kLightPoint)
    {
        const float nearPlane = LocalNear(h);
        for (int f = 0; f < 6; ++f)
        {
            const auto& basis = kCubemapOrthoBases[f];
            const Vector3f x(basis[0][0], basis[0][1], basis[0][2]);
            const Vector3f y(basis[1][0], basis[1][1], basis[1][2]);
            const Vector3f z(basis[2][0], basis[2][1], basis[2][2]);
            Matrix4x4f rows;
            rows.SetBasisTransposed(x, y, z);
            Matrix4x4f translate;
            // The light moves to the origin before the rotation, so the face rows turn around the
            // light and not around the world's centre.
            translate.SetTranslate(-h.lightPosition);
            h.cubeFaceViews[f] = Multiply(rows, translate);
            h.cubeFaceDirections[f] = -z;
            // Six square views of 90 degrees cover all directions without gaps. The far plane lies
            // one percent past the range, so geometry right at the range's end is not clipped.
            h.cubeFaceProjections[f].SetPerspective(90.0f, 1.0f, nearPlane, 1.01f * h.lightRange);
        }
    }
    else if (h.lightType == kLightSpot)
    {
        Matrix4x4f flip;
        // Reverses z because the light faces along its positive z and the view looks along
        // negative z.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        h.spotView = Multiply(flip, h.worldToLight);
        h.spotProjection.SetPerspectiveCotan(h.cotanHalfSpotAngle, LocalNear(h), h.lightRange);
        h.worldToShadow[0] = Multiply(TextureBiasMatrix(), Multiply(h.spotProjection, h.spotView));
    }
    else if (h.lightType == kLightDirectional)
    {
        // One cascade fills the map, two share a row, four form a 2 x 2 grid. A 4096 map with four
        // cascades has tiles of 2048.
        h.cascadeColumns = h.cascadeCount == 4 ? 2 : (h.cascadeCount == 2 ? 2 : 1);
        h.cascadeRows = h.cascadeCount == 4 ? 2 : 1;
        h.cascadeTileWidth = h.shadowMapWidth / h.cascadeColumns;
        h.cascadeTileHeight = h.shadowMapHeight / h.cascadeRows;
        h.cascadesDone = 0;
        for (int r = 0; r < h.cascadeRows; ++r)
            for (int col = 0; col < h.cascadeColumns; ++col)
            {
                const int c = h.cascadesDone;
                ShadowCascadeInfo& cascade = h.cascades[c];
                ComputeDirectionalCascade(h, cascade, c);
                h.worldToShadow[c] = cascade.shadowMatrix;
                // The fourth component is the squared radius, so a shader can compare squared
                // distances without a root.
                h.splitSpheres[c] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                             cascade.sphereRadius * cascade.sphereRadius);
                ++h.cascadesDone;
            }
        // Comes after the loop because it reads the spheres and slices of all cascades together.
        CullDirectionalCascades(h.casters.data(), static_cast<int>(h.casters.size()), h.cascades, h.cascadeCount,
                                h.lightToWorld, h.lightDirection, h.cullData);
        // This second pass moves each enabled cascade into its tile and remembers the first one.
        // If none is enabled, the start value points at the last entry, which is zero by then, so
        // all four matrices end up zero.
        int first = kMaxShadowCascades - 1;
        bool filled[kMaxShadowCascades] = {};
        int c = 0;
        for (int r = 0; r < h.cascadeRows; ++r)
            for (int col = 0; col < h.cascadeColumns; ++col, ++c)
            {
                if (!h.cascades[c].enabled)
                {
                    h.worldToShadow[c].SetZero();
                    continue;
                }
                // Shrinks 0..1 to one tile and shifts it. The fourth cascade of a 2 x 2 grid has
                // col = 1 and r = 1, so x and y run from 0.5 to 1.
                Matrix4x4f atlas;
                atlas.SetIdentity();
                atlas.Get(0, 0) = 1.0f / static_cast<float>(h.cascadeColumns);
                atlas.Get(1, 1) = 1.0f / static_cast<float>(h.cascadeRows);
                atlas.Get(0, 3) = static_cast<float>(col) / static_cast<float>(h.cascadeColumns);
                atlas.Get(1, 3) = static_cast<float>(r) / static_cast<float>(h.cascadeRows);
                h.worldToShadow[c] = Multiply(atlas, h.cascades[c].shadowMatrix);
                filled[c] = true;
                first = std::min(first, c);
            }
        // Disabled and unused entries take the first enabled cascade's matrix, so a lookup through
        // any of the four reads a tile that was drawn.
        for (int i = 0; i < kMaxShadowCascades; ++i)
            if (!filled[i])
                h.worldToShadow[i] = h.worldToShadow[first];
    }
}

// ---- Rendering ----

namespace
{
// Views with up to this many parts sort in stack memory, larger ones allocate from the heap.
constexpr int kStackSortEntries = 124;
constexpr int kCollectMaterialHideFlags = 0x3D;
PPtr<Orvane::Material> s_CollectMaterial;

// The caster-part records of one view (cascade, face or spot) in draw order.
struct CasterSortBuffer
{
    CompactCasterSortData stack[kStackSortEntries];
    CompactCasterSortData* data = stack;
    int count = 0;
    // data may point into the object itself, so a buffer must not be copied: the copy would refer
    // to the other object's stack or free the same block twice.
    ~CasterSortBuffer()
    {
        if (data != stack)
            ORVANE_FREE(kMemDefault, data);
    }
};

// Packs a depth into 14 bits: 0 maps to 0, 0.5 to 8191 and 1 to 16383. Values outside 0..1 are
// clamped, and NaN or a zero w gives 0.
uint32_t DepthKey(const Matrix4x4f& worldToClip, const Vector3f& centre)
{
    const Vector4f p = worldToClip.MultiplyVector4(Vector4f(centre.x, centre.y, centre.z, 1.0f));
    float z = p.w != 0.0f ? p.z / p.w : 0.0f;
    if (!(z >= 0.0f))
        z = 0.0f;
    z = std::min(z, 1.0f);
    return static_cast<uint32_t>(z * 16383.0f) & 0x3FFFu;
}

// Writes one record for each part of each caster whose bit for this view is set. It counts first,
// so that a heap block is allocated once at its full size; both loops must therefore use the same
// test.
void FillSortBuffer(const ShadowMapJobHeader& h, int index, CasterSortBuffer& buffer)
{
    int total = 0;
    for (const ShadowCasterData& caster : h.casters)
        if ((caster.visibleCascades >> index) & 1u)
            total += caster.partsEnd - caster.partsBegin;
    if (total > kStackSortEntries)
        buffer.data = static_cast<CompactCasterSortData*>(
            ORVANE_MALLOC_ALIGNED(kMemDefault, sizeof(CompactCasterSortData) * static_cast<size_t>(total), 16));
    const RenderNodeQueue& queue = *h.nodeQueue;
    for (int i = 0; i < static_cast<int>(h.casters.size()); ++i)
    {
        const ShadowCasterData& caster = h.casters[i];
        if (((caster.visibleCascades >> index) & 1u) == 0)
            continue;
        const RenderNodeQueue::Node& node = queue.nodes[caster.nodeIndex];
        const uint32_t depth = DepthKey(h.cullData.shadowCullMatrix, caster.worldBounds->GetCenter());
        const uint32_t twoSided = (node.flags & RenderNodeQueue::kTwoSidedShadows) != 0 ? 1u : 0u;
        for (int p = caster.partsBegin; p < caster.partsEnd; ++p)
        {
            const ShadowCasterPartData& part = h.casterParts[p];
            CompactCasterSortData& e = buffer.data[buffer.count++];
            // The mesh id starts at bit 16 and the depth fills the low 14 bits, so parts with the
            // same mesh have neighbouring keys. The depth is measured in the camera's shadow
            // culling view, not in the light's.
            e.key0 = (node.rendererData[RenderNodeQueue::kRendererDataMeshID] << 16) | depth;
            const uint32_t materialKey =
                part.material != nullptr ? static_cast<uint32_t>(part.material->shadowCasterHash) : 0u;
            // The material hash takes 31 bits and the two-sided flag the top one. RenderCasters
            // compares this key to find parts that can share their render state.
            e.key1 = (materialKey & 0x7FFFFFFFu) | (twoSided << 31);
            // The records hold indices, which keeps them small to sort while the casters and parts
            // stay in place.
            e.casterIndex = static_cast<uint32_t>(i);
            e.partIndex = static_cast<uint32_t>(p);
        }
    }
}

// Either the node's flag or the renderer's casting mode is enough; a node without a renderer goes
// by its flag.
bool IsTwoSided(const RenderNodeQueue::Node& node)
{
    if ((node.flags & RenderNodeQueue::kTwoSidedShadows) != 0)
        return true;
    return node.renderer != nullptr && node.renderer->GetShadowCastingMode() == kShadowCastingTwoSided;
}

// Draws the casters whose visibleCascades bit index is set, sorted so that state changes are few.
// The target, viewport, view, projection and bias constant must be set before the call. The view
// and world matrices are put back at the end, and the global depth bias returns to 0.
void RenderCasters(int index, ShadowMapJobHeader& h, ShaderPassContext& context, const Vector4f& bias)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Billboards face the light while its map renders, and the camera's values come back after.
    BillboardBatchManager::AutoBillboardShaderProps billboards(context.keywords, device.GetBuiltinParamValues());
    Matrix4x4f lightToWorld;
    InvertMatrix4x4_General3D(savedView.GetPtr(), lightToWorld.GetPtr());
    billboards.Apply(BillboardBatchManager::QualityFacesCameraPosition(), savedView, lightToWorld.GetPosition());
    CasterSortBuffer buffer;
    FillSortBuffer(h, index, buffer);
    JobFence sorted;
    SortRecordsMT(sorted, buffer.data, buffer.count, CompactShadowCasterKeySorter());
    // The sort may run on worker threads, but the loop below needs the final order, so it waits at
    // once.
    CompleteFenceInternal(sorted);
    device.AddShadowCasterStats(buffer.count);
    if (buffer.count > 0)
    {
        device.SetGlobalDepthBias(1.0f, 1.0f);
        SetupLODFade(device, context, 0.0f);
        RenderLoopStats stats;
        BatchRenderer batch(stats, h.nodeQueue);
        RenderNodeQueue& queue = *h.nodeQueue;
        // Mirrors the cull mode set on the device, so the mode changes when two-sidedness changes
        // and not for each part.
        bool forcedOff = false;
        const CompactCasterSortData* previous = nullptr;
        float previousFade = 0.0f;
        uint32_t previousProperties = 0;
        const ChannelAssigns* channels = nullptr;
        for (int e = 0; e < buffer.count; ++e)
        {
            const CompactCasterSortData& entry = buffer.data[e];
            const ShadowCasterData& caster = h.casters[entry.casterIndex];
            RenderNodeQueue::Node& node = queue.nodes[caster.nodeIndex];
            const ShadowCasterPartData& part = h.casterParts[entry.partIndex];
            // A renderer moved since culling brings its cached transform up to date first.
            if (node.renderer != nullptr && node.renderer->IsTransformInfoDirty())
                node.renderer->UpdateTransformInfoIfDirty();
            // The mesh is left out on purpose: different meshes can follow each other under one
            // pass as long as material key, custom properties and LOD fade agree.
            const bool sameBatch = previous != nullptr && entry.key1 == previous->key1 &&
                                   node.customPropertiesHash == previousProperties &&
                                   LODFadesMatch(caster.lodFade, previousFade);
            if (sameBatch)
            {
                // The state still fits, but this shader must not be merged with earlier draws, so
                // those go out first.
                if (Shader::ShaderDisablesBatching(part.shader, caster.lodFade))
                    batch.Flush();
            }
            else
            {
                // Waiting draws must go out before any state changes, or they would be drawn with
                // the next part's fade, culling and material.
                batch.Flush();
                SetupLODFade(device, context, caster.lodFade);
                const bool twoSided = IsTwoSided(node);
                if (twoSided != forcedOff)
                {
                    // kCullUnknown ends the override, so the pass's own cull mode applies again.
                    device.SetForceCullMode(twoSided ? kCullOff : kCullUnknown);
                    forcedOff = twoSided;
                }
                // Particles and lines have no normals to push along.
                const bool noNormalBias = node.rendererType >= 5 && node.rendererType <= 8;
                // The third component is the normal bias. It is zeroed while the pass is applied
                // and put back right after, so the next material gets the full bias again.
                if (noNormalBias)
                    SetBuiltinVector(device, "orvane_LightShadowBias", Vector4f(bias.x, bias.y, 0.0f, bias.w));
                int passIndex = 0;
                Prismel::Pass* pass = part.shader->GetShadowCasterPassToUse(part.subShaderIndex, passIndex);
                // Without a pass or a material, channels becomes null and the part is skipped.
                // Later parts of the same batch keep that null and are skipped too.
                channels = pass != nullptr && part.material != nullptr
                               ? scenepass::ApplyPassWithMaterial(pass, *part.material, context, part.shader, passIndex)
                               : nullptr;
                if (noNormalBias)
                    SetBuiltinVector(device, "orvane_LightShadowBias", bias);
            }
            previous = &entry;
            previousFade = caster.lodFade;
            previousProperties = node.customPropertiesHash;
            if (channels != nullptr)
                batch.Add(static_cast<unsigned>(caster.nodeIndex), part.subsetIndex, channels);
        }
        // Must come before the cull mode and the matrices are put back, since the last batch is
        // still waiting.
        batch.Flush();
        if (forcedOff)
            device.SetForceCullMode(kCullUnknown);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

// White and depth 1 stand for the farthest distance, so texels that no caster covers read as lit.
void ClearShadowTarget(GfxDevice& device)
{
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
}

void SetViewAndProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
}

// The first sub-shader filtering with a 5 x 5 kernel, for soft shadows; else 0.
int CollectSubShader(Shader& shader, int shadowType)
{
    // The wide kernel is for soft shadows at a quality level that allows them and needs shader
    // level 30; otherwise the first sub-shader does the work.
    if (shadowType != kShadowSoft || !GetSoftShadowsEnabled() || GetGraphicsCaps().shaderCaps < 30)
        return 0;
    const Prismel::IntShader* prismel = shader.GetPrismelShader();
    if (prismel == nullptr)
        return 0;
    const int tag = shadertag::GetShaderTagID("ShadowmapFilter");
    const int value = shadertag::GetShaderTagID("PCF_5x5");
    for (int i = 0; i < prismel->GetSubShaderCount(); ++i)
        if (prismel->GetSubShader(i).GetTag(tag) == value)
            return i > 0 ? i : 0;
    return 0;
}

// The light's command buffers of one event (0 before its map, 1 after it, 2 before its
// screen-space mask, 3 after it).
void RunLightEvent(const SharedLightData* light, int event, ShaderPassContext& context)
{
    // Running the buffers changes nothing of the light itself.
    if (light != nullptr)
        const_cast<SharedLightData*>(light)->m_RenderEvents.ExecuteCommandBuffers(event, context);
}

// Billboards turn to the view the map is rendered from.
void SetShadowBillboardProps(GfxDevice& device, ShaderPassContext& context, const Matrix4x4f& view,
                             const Vector3f& position)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool faceCameraPosition = quality != nullptr && !quality->GetQualitySettings().empty() &&
                                    quality->GetCurrent().billboardsFaceCameraPosition;
    BillboardBatchManager::SetBillboardShaderProps(context.keywords, device.GetBuiltinParamValues(), faceCameraPosition,
                                                   view, position);
}

// Draws a quad over the whole mask that looks up the shadow map for each pixel. Each corner
// carries its view ray in the normal, and interpolation gives the pixels in between theirs. The
// light's event 2 runs before the pass is set, so its command buffers cannot disturb that pass.
void DrawCollectQuad(const Camera& camera, const SharedLightData& light, Orvane::Material& material,
                     RenderTexture* shadowMap, int shadowType, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    material.SetTexture(ShadowsPrivate::kSLPropShadowMapTexture.Get(), shadowMap);
    RunLightEvent(&light, 2, context);
    const int subShader = CollectSubShader(*material.GetShader(), shadowType);
    const ChannelAssigns* channels = material.SetPassSlow(0, context, subShader, true);
    if (channels == nullptr)
        return;
    Matrix4x4f flip;
    // The camera matrix looks along negative z. With the flip, a corner ray's z is the positive
    // far distance, so scaling the ray by a depth of 0.25 ends a quarter of the way there.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f toView = Multiply(flip, camera.GetWorldToCameraMatrix());
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const float* corner : kCorners)
    {
        // The ray to the far plane in view space: the collect shader scales it by depth.
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], camera.GetFar()));
        const Vector3f ray = toView.MultiplyPoint3(world);
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        // The corners run from 0 to 1, matching the full-screen projection loaded above.
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}

// Holds when the mask is collected with the wide kernel. ShadowMapJob then raises the normal bias,
// since a wider kernel reaches texels farther along a slope.
bool SoftNormalBoost(const ShadowMapJobHeader& h)
{
    return h.shadowType == kShadowSoft && GetGraphicsCaps().shaderCaps >= 30 && GetUseScreenSpaceShadows() &&
           GetSoftShadowsEnabled();
}
} // namespace

// Draws the whole map into h.shadowMap, which must be set, with the header's preparation job
// finished. The wireframe and backface settings are saved and put back. The node queue is cleaned
// up at the end, so a header is good for one drawing.
void ShadowMapJob(ShadowMapJobHeader& h, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    // The caller may be drawing with inverted culling (a mirror's camera, a cube capture's
    // faces): its setting comes back after the map, not a plain off.
    const bool userBackface = device.GetUserBackfaceMode();
    // With wireframe on, casters would leave mere lines in the map.
    device.SetWireframe(false);
    // The cube face views are pure rotations, while the spot and cascade views mirror z. Triangle
    // winding is therefore opposite for point lights, and culling has to be inverted.
    device.SetUserBackfaceMode(h.lightType == kLightPoint);
    // OpenGL clip depth runs from -1 to 1, twice the length of 0 to 1, so the same bias needs
    // twice the value.
    const float bias = GetGraphicsCaps().usesOpenGLClipSpace ? 2.0f * h.shadowBias : h.shadowBias;
    const Vector3f& p = h.lightPosition;
    const SharedLightData* lightData = h.activeLight != nullptr ? h.activeLight->light : nullptr;
    if (h.lightType == kLightPoint)
    {
        // The inverse range lets shaders turn a distance to the light into a fraction of its range
        // with one multiplication.
        SetBuiltinVector(device, "_LightPositionRange", Vector4f(p.x, p.y, p.z, 1.0f / h.lightRange));
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(p.x, p.y, p.z, 1.0f));
        const Vector4f lightBias(bias, 0.0f, 0.0f, 0.0f);
        SetBuiltinVector(device, "orvane_LightShadowBias", lightBias);
        SetShadowBillboardProps(device, context, Matrix4x4f::identity, p);
        for (int f = 0; f < 6; ++f)
        {
            RenderTexture::SetActive(h.shadowMap, 0, f, 0);
            ClearShadowTarget(device);
            // Runs once for the whole map, after the first face has been bound and cleared.
            if (f == 0)
                RunLightEvent(lightData, 0, context);
            SetViewAndProjection(device, h.cubeFaceViews[f], h.cubeFaceProjections[f]);
            SetClippingPlaneShaderProps(device);
            Plane planes[6];
            ExtractProjectionPlanes(Multiply(h.cubeFaceProjections[f], h.cubeFaceViews[f]), planes);
            // Sets bit 0 again for each face, replacing the previous face's result, so it must
            // come right before RenderCasters reads it. Just the first four planes are tested,
            // which leaves out near and far.
            for (ShadowCasterData& caster : h.casters)
                caster.visibleCascades = IntersectAABBPlaneBounds(*caster.worldBounds, planes, 4) ? 1u : 0u;
            RenderCasters(0, h, context, lightBias);
        }
    }
    else if (h.lightType == kLightDirectional)
    {
        const Vector3f& d = h.lightDirection;
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(d.x, d.y, d.z, 0.0f));
        RenderTexture::SetActive(h.shadowMap, 0, -1, 0);
        ClearShadowTarget(device);
        RunLightEvent(lightData, 0, context);
        // With the wide soft kernel a normal bias of 0.4 becomes 1.0.
        const float normalBias = SoftNormalBoost(h) ? h.shadowNormalBias * 2.5f : h.shadowNormalBias;
        int c = 0;
        for (int r = 0; r < h.cascadeRows; ++r)
            for (int col = 0; col < h.cascadeColumns; ++col, ++c)
            {
                const ShadowCascadeInfo& cascade = h.cascades[c];
                // The skipped tile keeps its cleared value.
                if (!cascade.enabled)
                    continue;
                SetViewAndProjection(device, cascade.viewMatrix, cascade.projectionMatrix);
                SetClippingPlaneShaderProps(device);
                SetShadowBillboardProps(device, context, cascade.viewMatrix, Vector3f(0.0f, 0.0f, 0.0f));
                const Matrix4x4f deviceProjection = device.CalculateDeviceProjectionMatrix(
                    cascade.projectionMatrix, GetGraphicsCaps().usesOpenGLClipSpace, false);
                // The depth bias follows the projection's depth scale, so it stays in proportion
                // to the cascade's depth range. The normal bias follows the larger texel side: 40
                // units over 2048 texels at 0.4 give about 0.008 units. The second component is 1
                // for directional lights and 0 for the others.
                const Vector4f lightBias(-bias * deviceProjection.Get(2, 2), 1.0f,
                                         normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY), 0.0f);
                SetBuiltinVector(device, "orvane_LightShadowBias", lightBias);
                RectInt tile(col * h.cascadeTileWidth, r * h.cascadeTileHeight, h.cascadeTileWidth,
                             h.cascadeTileHeight);
                // Leaves a border of one cleared texel, so lookups at the map's edge read as lit
                // and edge casters do not smear outwards. A 1024 tile is drawn as 1022 x 1022 from
                // (1, 1).
                if (h.cascadeCount == 1)
                    tile = RectInt(tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2);
                device.SetViewport(tile);
                RenderCasters(c, h, context, lightBias);
            }
    }
    else if (h.lightType == kLightSpot)
    {
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(p.x, p.y, p.z, 1.0f));
        RenderTexture::SetActive(h.shadowMap, 0, -1, 0);
        ClearShadowTarget(device);
        RunLightEvent(lightData, 0, context);
        SetViewAndProjection(device, h.spotView, h.spotProjection);
        SetClippingPlaneShaderProps(device);
        SetShadowBillboardProps(device, context, h.spotView, p);
        const Vector4f lightBias(bias, 0.0f, 0.0f, 0.0f);
        SetBuiltinVector(device, "orvane_LightShadowBias", lightBias);
        // Uses index 0, the bit BuildCasterLists gave every caster.
        RenderCasters(0, h, context, lightBias);
    }
    // Put back before the light's event 1, so its command buffers run with the caller's culling.
    device.SetUserBackfaceMode(userBackface);
    RunLightEvent(lightData, 1, context);
    h.nodeQueue->Cleanup();
    device.SetWireframe(wireframe);
}

// Returns a pooled texture that has to go back to the pool after use, or null if no header, pool
// or texture is available. The early returns do not wait for the preparation job; the header's
// destructor does that.
RenderTexture* RenderShadowMaps(ShadowMapJobHeader* header, ShaderPassContext& context)
{
    if (header == nullptr)
        return nullptr;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    ShadowMapJobHeader& h = *header;
    RenderTexture* rt = pool->GetTempBuffer(h.shadowMapWidth, h.shadowMapHeight, kDepthFormat16, h.shadowMapFormat,
                                            h.isCubeMap ? RenderBufferManager::kRBCubemap : 0u, kRTReadWriteLinear, 1);
    if (rt == nullptr)
        return nullptr;
    rt->SetName("Shadowmap");
    // Filtered comparison gives soft edges where the collection or soft shadows want them.
    const bool bilinear = h.shadowMapFormat == kRTFormatShadowMap &&
                          (GetUseScreenSpaceShadows() || h.activeLight->light->m_Shadows.m_Type == kShadowSoft);
    rt->SetFilterMode(bilinear ? kTexFilterBilinear : kTexFilterNearest);
    rt->ApplySettings();
    // A texture the device could not create goes straight back to the pool.
    if (!rt->IsCreated() && !rt->Create())
    {
        pool->ReleaseTempBuffer(rt);
        return nullptr;
    }
    h.shadowMap = rt;
    // The matrices and caster lists come from the job, so drawing must wait for it.
    if (h.fence.IsSet())
        CompleteFenceInternal(h.fence);
    // Also without casters: the map is cleared, so receivers read it as fully lit.
    ShadowMapJob(h, context);

    // Copied after drawing, once the job's matrices are final, so receivers can use them apart
    // from the working data.
    ShadowCachingData& result = h.result;
    result.shadowMap = rt;
    result.cascadeCount = h.cascadeCount;
    for (int c = 0; c < kMaxShadowCascades; ++c)
    {
        result.shadowMatrices[c] = h.worldToShadow[c];
        result.splitSphereCentersAndSquaredRadii[c] = h.splitSpheres[c];
    }
    std::copy(h.splitDistances, h.splitDistances + kMaxShadowCascades + 1, result.splitDistances);
    return rt;
}

// Resolves a directional light's map into a mask the size of the temporary buffer and returns it,
// or null if none was available. The shadow map goes back to the pool here unless the camera is
// stereo, so other callers must not use or release it afterwards.
RenderTexture* ComputeScreenSpaceShadowMap(const Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                           int shadowType, ShaderPassContext& context)
{
    // Created on first use and kept for later calls. If the shader is not found, the next call
    // tries again.
    if (s_CollectMaterial.IsNull())
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-PrePassCollectShadows") : nullptr;
        if (shader != nullptr)
            s_CollectMaterial = Orvane::Material::CreateMaterial(*shader, kCollectMaterialHideFlags);
    }
    // While collecting, the shader reads the depth map itself, so the depth keywords are on. The
    // second call further down switches to the screen keywords for the receivers that read the
    // mask.
    SetShadowsKeywords(context, kLightDirectional, shadowType, false, false);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* mask = nullptr;
    if (pool != nullptr)
        mask = pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    GfxDevice& device = GetGfxDevice();
    Orvane::Material* material = s_CollectMaterial;
    if (mask != nullptr)
    {
        mask->SetName("Screenspace ShadowMap");
        RenderTexture::SetActive(mask, 0, -1, 0);
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
        // Without the material the mask is still returned, holding just its clear colour.
        if (material != nullptr && material->GetShader() != nullptr)
            DrawCollectQuad(camera, light, *material, shadowMap, shadowType, context);
    }
    // A stereo camera's map is left alone, and the caller has to release it.
    if (!camera.GetStereoEnabled() && pool != nullptr && shadowMap != nullptr)
        pool->ReleaseTempBuffer(shadowMap);
    SetShadowsKeywords(context, kLightDirectional, shadowType, true, true);
    RunLightEvent(&light, 3, context);
    return mask;
}

void ResetShadowCollectMaterialForTests()
{
    s_CollectMaterial = PPtr<Orvane::Material>();
}

// ---- Settings and keywords ----

bool GetSoftShadowsEnabled()
{
    const QualitySettings::QualitySetting* quality = CurrentQuality();
    return quality != nullptr && quality->shadows >= 2 && GetQualitySettings().GetShadowDistanceForRendering() > 0.0f;
}

// Clears the earlier choice first, so exactly one of the depth, screen and cube keywords is on
// afterwards. The single-cascade keyword is not touched; SetCascadedShadowShaderParams sets it.
void SetShadowsKeywords(ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    ShaderKeywordSet& k = context.keywords;
    k.Disable(kKeywordShadowsOff);
    k.Disable(kKeywordShadowsNative);
    SetBit(k, kKeywordShadowsSoft, shadowType == kShadowSoft && softAllowed);
    const bool stableFit = GetCurrentShadowProjection() == 1;
    SetBit(k, kKeywordShadowsSplitSpheres, lightType == kLightDirectional && shadowType != kShadowNone && stableFit);

    k.Disable(kKeywordShadowsDepth);
    k.Disable(kKeywordShadowsScreen);
    k.Disable(kKeywordShadowsCube);
    const bool nativeShadows = GetGraphicsCaps().hasNativeShadow;
    if (screenSpace)
    {
        k.Enable(kKeywordShadowsScreen);
        // Native comparison matters here when receivers sample the cascades directly, which is the
        // case while screen-space shadows are off.
        SetBit(k, kKeywordShadowsNative, nativeShadows && !GetUseScreenSpaceShadows());
    }
    else if (lightType == kLightPoint)
    {
        k.Enable(kKeywordShadowsCube);
    }
    else
    {
        k.Enable(kKeywordShadowsDepth);
        SetBit(k, kKeywordShadowsNative, nativeShadows);
    }
}

void SetNoShadowsKeywords(ShaderPassContext& context)
{
    // Relies on the shadow keywords being numbered without gaps from off to single cascade. The
    // loop also clears the off keyword, so that one must be enabled after it.
    for (int keyword = kKeywordShadowsOff; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        context.keywords.Disable(keyword);
    context.keywords.Enable(kKeywordShadowsOff);
}

// Expects four matrices, five split distances and four spheres, whatever the cascade count. The
// first matrix is used here just for the scales and is not uploaded.
void SetCascadedShadowShaderParams(const Matrix4x4f* worldToShadow, int cascadeCount, const float* splitDistances,
                                   const Vector4f* splitSpheres, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    SetBuiltinMatrix(device, "_World2Shadow1", worldToShadow[1]);
    SetBuiltinMatrix(device, "_World2Shadow2", worldToShadow[2]);
    SetBuiltinMatrix(device, "_World2Shadow3", worldToShadow[3]);
    // Each cascade ends where the next begins, so near and far are the same five distances read
    // one entry apart.
    SetBuiltinVector(device, "_LightSplitsNear",
                     Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    SetBuiltinVector(device, "_LightSplitsFar",
                     Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    static const char* const kSpheres[4] = {"orvane_ShadowSplitSpheres0", "orvane_ShadowSplitSpheres1",
                                            "orvane_ShadowSplitSpheres2", "orvane_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(device, kSpheres[i], splitSpheres[i]);
    SetBuiltinVector(device, "orvane_ShadowSplitSqRadii",
                     Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    // How much larger each cascade is than the first. If the first spans 10 units and the second
    // 30, a world unit covers a third as much of the second map and its scale is about 3. The
    // small constant avoids dividing by zero for zeroed matrices.
    const float first = FirstColumnLength(worldToShadow[0]) + 1e-6f;
    Vector4f scales(1.0f, 1.0f, 1.0f, 1.0f);
    scales.y = first / (FirstColumnLength(worldToShadow[1]) + 1e-6f);
    scales.z = first / (FirstColumnLength(worldToShadow[2]) + 1e-6f);
    scales.w = first / (FirstColumnLength(worldToShadow[3]) + 1e-6f);
    SetBuiltinVector(device, "orvane_ShadowCascadeScales", scales);
    SetBit(context.keywords, kKeywordShadowsSingleCascade, cascadeCount <= 1);
}

void CalculateLightShadowFade(const Camera& camera, float strength, float shadowDistance, float fadeDistance,
                              Vector4f& out)
{
    CalculateLightShadowFade(camera.GetFar(), strength, shadowDistance, fadeDistance, out);
}

// Packs the values for fading shadows out over the last fifth of the shadow distance; distance * z
// + w rises from 0 to 1 across that band. Far 1000 with shadow and fade distance 150 gives a band
// of 30, y = 6.67, z = 0.033 and w = -4, so 120 gives 0 and 150 gives 1. x is the light left in
// full shadow.
void CalculateLightShadowFade(float farClip, float strength, float shadowDistance, float fadeDistance, Vector4f& out)
{
    out.x = 1.0f - strength;
    if (fadeDistance > 0.0f && shadowDistance > 0.0f)
    {
        const float band = 0.2f * shadowDistance;
        out.y = farClip / shadowDistance;
        out.z = 1.0f / band;
        out.w = -(fadeDistance - band) / band;
        return;
    }
    // Without a distance the slope is 0 and the offset 1, so shadows count as fully faded
    // everywhere.
    out.y = std::numeric_limits<float>::infinity();
    out.z = 0.0f;
    out.w = 1.0f;
}

bool GetUseScreenSpaceShadows()
{
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        return settings->GetShaderSettings().useScreenSpaceShadows;
    return s_UseScreenSpaceShadows;
}

// Writes to the same place GetUseScreenSpaceShadows reads from. A value stored while there are no
// graphics settings is not carried over once they exist.
void SetUseScreenSpaceShadows(bool use)
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->GetShaderSettings().useScreenSpaceShadows = use;
    else
        s_UseScreenSpaceShadows = use;
}
