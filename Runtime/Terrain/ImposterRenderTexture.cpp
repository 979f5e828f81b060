// The tree billboard atlas: one strip per prototype, re-rendered when the camera turns and made
// mip-mapped once it holds still.
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kImposterHideFlags = 61;
// A turn below a tenth of a degree does not re-render the atlas.
constexpr float kImposterTurnThreshold = 0.0017453292f;
// Counted in UpdateImposters calls, not in time: with the plain texture in use, 16 calls without a
// turn must pass before the next one renders the mip-mapped texture.
constexpr int kImposterStillChecks = 16;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadToDeg = 57.29578f;

RenderTexture* CreateImposterRT(int width, int height, bool mipMaps)
{
    auto* texture =
        static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    // Reset comes before the setters, so its defaults cannot overwrite them, and AwakeFromLoad
    // comes last, so it sees the final values.
    texture->Reset();
    texture->SetHideFlags(kImposterHideFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(static_cast<RenderTextureFormat>(0));
    texture->SetDepthFormat(kDepthFormat16);
    texture->SetMipMap(mipMaps);
    texture->SetMipMapBias(-1.0f);
    texture->SetSRGBReadWrite(false);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

// The difference from the last rendering's angle, brought into (-pi, pi].
float AngleDelta(float angle, float last)
{
    float d = angle - last;
    // Floor also handles negative differences: from 6.27 to 0.01, d is -6.26, the floor is -1, and
    // d becomes about 0.023 instead of nearly a full turn.
    d -= std::floor(d / kTwoPi) * kTwoPi;
    if (d > kPi)
        d -= kTwoPi;
    return d;
}

// A prototype's share of the atlas: an aspect of 0.5 gives 128 units, while 1 and 1.5 both give
// 256. UpdateImposter caps the camera's aspect in the same way; if the two differed, trees would
// be stretched in their strips.
float StripUnits(const TreeDatabase::Prototype& prototype)
{
    return 256.0f * std::min(prototype.treeAspectRatio, 1.0f);
}

Transform* ImposterCameraTransform(Camera& camera)
{
    Orvane::GameObject* go = camera.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}
} // namespace

int ImposterRenderTexture::CalculateTextureWidth(int units)
{
    int p = 1;
    // The bound on p stops the doubling before it could overflow an int.
    while (p < units && p < (1 << 30))
        p *= 2;
    // For 300 units p is 512, and 300 - 256 = 44 is less than 512 - 300 = 212, so 256 wins. For
    // 384 both distances are 128 and 512 stays.
    if (units - p / 2 < p - units)
        p /= 2;
    return std::min(p, 2048);
}

// The infinite angles mean that nothing has been rendered yet, so the first UpdateImposters call
// cannot take the camera for still. Without render texture support no texture or camera is made,
// and UpdateImposters returns false at once.
ImposterRenderTexture::ImposterRenderTexture(const TreeDatabase& database)
    : m_Database(&database),
      m_LastCameraAngleX(std::numeric_limits<float>::infinity()),
      m_LastCameraAngleY(std::numeric_limits<float>::infinity())
{
    if (!GetGraphicsCaps().hasRenderToTexture)
        return;
    m_Supported = true;

    const auto& prototypes = database.GetPrototypes();
    float total = 0.0f;
    for (const auto& prototype : prototypes)
        total += StripUnits(*prototype) + 1.0f;
    const int width = std::min(CalculateTextureWidth(static_cast<int>(total + 0.5f)), m_MaxTextureWidth);

    // Each strip is inset by a texel on both sides, so neighbouring prototypes never bleed.
    float u = 0.0f;
    m_UVRects.reserve(prototypes.size());
    for (const auto& prototype : prototypes)
    {
        // A share of the total, not of the width, so the strips scale with the rounded atlas.
        // Aspects 1 and 0.5 give a total of 257 + 129 = 386 and a width of 512; the first strip
        // takes 256 / 386, about 0.663, and the second starts there.
        const float f = StripUnits(*prototype) / total;
        m_UVRects.push_back(Rectf(u + 1.0f / width, 0.0f, f - 2.0f / width, 1.0f));
        u += f;
    }

    m_Texture = CreateImposterRT(width, m_TextureHeight, false);
    m_MipmappedTexture = CreateImposterRT(width, m_TextureHeight, true);

    Orvane::GameObject& go =
        CreateGameObjectWithHideFlags("Imposter Camera", true, kImposterHideFlags, "Camera", nullptr);
    m_Camera = go.QueryComponent<Camera>();
    if (m_Camera == nullptr)
        return;
    // m_UseMipmappedTexture starts true, so the first rendering goes to the mip-mapped texture.
    m_Camera->SetTargetTexture(GetCurrentTexture());
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    // The empty mask and the disabled state keep this camera from rendering the scene by itself;
    // UpdateImposters drives it by hand.
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    // The camera still has one of the textures as its target, so it goes before them.
    if (m_Camera != nullptr)
        if (Orvane::GameObject* go = m_Camera->GetGameObjectPtr())
            DestroyObjectHighLevel(go);
    m_Camera = nullptr;
    if (m_Texture != nullptr)
        DestroySingleObject(m_Texture);
    if (m_MipmappedTexture != nullptr)
        DestroySingleObject(m_MipmappedTexture);
    m_Texture = nullptr;
    m_MipmappedTexture = nullptr;
    m_UVRects.clear();
}

// Either returns early because the camera held still, or renders every strip again. The result is
// true only when the current texture is swapped for the other one; rendering again into the same
// texture gives false, as the material already has it.
bool ImposterRenderTexture::UpdateImposters(const Camera& camera)
{
    if (!m_Supported || m_Camera == nullptr)
        return false;
    Orvane::GameObject* cameraObject = camera.GetGameObjectPtr();
    const Transform* cameraTransform = cameraObject != nullptr ? cameraObject->QueryComponent<Transform>() : nullptr;
    const Quaternionf rotation = cameraTransform != nullptr ? cameraTransform->GetRotation() : Quaternionf::identity;
    const Vector3f e = QuaternionToEuler(rotation, math::kOrderZXY);

    bool result = false;
    if (m_StaticFrames < kImposterStillChecks || m_UseMipmappedTexture)
    {
        RenderTexture* current = GetCurrentTexture();
        // A texture without its surface has no usable picture, so it is rendered whatever the
        // angles say.
        if (current == nullptr || !current->IsCreated())
        {
            result = false;
        }
        else
        {
            if (std::isfinite(m_LastCameraAngleX))
            {
                // The last angles change only when the atlas is rendered, so a slow turn adds up:
                // at 0.04 degrees a call, the first two calls are skipped and the third, at 0.12,
                // renders.
                const float dx = AngleDelta(e.x, m_LastCameraAngleX);
                if (std::fabs(dx) < kImposterTurnThreshold && std::isfinite(m_LastCameraAngleY))
                {
                    const float dy = AngleDelta(e.y, m_LastCameraAngleY);
                    if (std::fabs(dy) < kImposterTurnThreshold)
                    {
                        ++m_StaticFrames;
                        return false;
                    }
                }
            }
            m_StaticFrames = 0;
            if (m_UseMipmappedTexture)
            {
                m_UseMipmappedTexture = false;
                m_Camera->SetTargetTexture(m_Texture);
                result = true;
            }
        }
    }
    else
    {
        // No angle check is needed here, since this rendering takes the camera's present angles
        // anyway.
        m_UseMipmappedTexture = true;
        m_Camera->SetTargetTexture(m_MipmappedTexture);
        result = true;
    }

    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_LastCameraAngleX = e.x;
    m_LastCameraAngleY = e.y;
    // The Euler angles are in radians and the transform takes degrees. Roll is dropped, so a
    // tilted camera does not tilt the trees in their strips.
    if (Transform* transform = ImposterCameraTransform(*m_Camera))
        transform->SetLocalEulerAngles(Vector3f(e.x * kRadToDeg, e.y * kRadToDeg, 0.0f), math::kOrderZXY);
    // Read after the rotation is set but before UpdateImposter moves the camera for each
    // prototype, so its translation belongs to no strip of this rendering.
    m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();

    RenderManager& renderManager = GetRenderManager();
    Camera* previous = renderManager.GetCurrentCamera();
    RenderTexture* previousTarget = RenderTexture::GetActive();
    // UpdateImposter leaves the camera with the last strip's viewport and with clearing off. Both
    // are put back here so that the one clear covers the whole atlas.
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    renderManager.SetCurrentCamera(m_Camera);
    ShaderPassContext& context = GetDefaultPassContext();
    m_Camera->SetupRender(context, kRenderFlagSetRenderTarget);
    m_Camera->ClearNoSkybox(false);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();

    const auto& prototypes = m_Database->GetPrototypes();
    // The rectangles are laid out once, in the constructor, while the prototypes are read afresh,
    // so the smaller count keeps the index inside both lists.
    const size_t count = std::min(prototypes.size(), m_UVRects.size());
    for (size_t i = 0; i < count; ++i)
        UpdateImposter(m_UVRects[i], *prototypes[i]);

    renderManager.SetCurrentCamera(previous);
    if (previous != nullptr)
        previous->StandaloneSetup(context);
    else
        // With no camera to set the target up again, the atlas must not stay the target.
        RenderTexture::SetActive(previousTarget, 0, -1, 0);
    return result;
}

void ImposterRenderTexture::UpdateImposter(const Rectf& tile, const TreeDatabase::Prototype& prototype)
{
    if (prototype.imposterMaterials.empty())
        return;
    Mesh* mesh = prototype.mesh;
    if (mesh == nullptr)
        return;
    const float h = prototype.treeHeight;
    const float v = prototype.treeVisibleHeight;
    const float w = prototype.treeWidth;

    if (Transform* transform = ImposterCameraTransform(*m_Camera))
    {
        const Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        // The view is centred half a tree height below the visible top. With h = 10, v = 9 and w =
        // 4 the camera looks at y = 4 from 28 units away, and a level view spans y from -1 to 9.
        transform->SetPosition(Vector3f(0.0f, v - h * 0.5f, 0.0f) + forward * (-2.0f * (h + w)));
    }
    // Clearing now could wipe strips already drawn; UpdateImposters has cleared the atlas.
    m_Camera->SetClearFlags(kCameraClearNothing);
    m_Camera->SetNormalizedViewportRect(tile);
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // The orthographic size is half the view's height. With the aspect capped at 1, a tree with h
    // = 4 and w = 6 gets a 6 by 6 view, which holds its full width.
    m_Camera->SetOrthographicSize(std::max(h, w) * 0.5f);
    ShaderPassContext& context = GetDefaultPassContext();
    m_Camera->SetupRender(context, kRenderFlagSetRenderTarget);

    for (size_t s = 0; s < prototype.imposterMaterials.size(); ++s)
    {
        Orvane::Material* material = prototype.imposterMaterials[s];
        // The slot index s also goes to DrawMesh, so an empty slot is skipped without shifting the
        // later ones.
        if (material == nullptr)
            continue;
        const int passes = material->GetPassCount();
        for (int p = 0; p < passes; ++p)
        {
            if (!CheckShouldRenderPass(p, *material))
                continue;
            if (const ChannelAssigns* channels = material->SetPassSlow(p, context))
                DrawUtil::DrawMesh(*channels, *mesh, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity,
                                   static_cast<int>(s));
        }
    }
}

void ImposterRenderTexture::GetBillboardParams(float& cameraUpW, float& squash) const
{
    // Before the first rendering there is no pitch yet; level is the neutral answer.
    float d = std::isfinite(m_LastCameraAngleX) ? m_LastCameraAngleX * kRadToDeg : 0.0f;
    // Brings an upward or downward pitch to a signed angle around level: 350 becomes -10.
    if (d > 90.0f)
        d -= 360.0f;
    // 0 for a level camera, rising to 1 when it looks straight up or down.
    cameraUpW = 1.0f - std::cos(d / kRadToDeg);
    float s = 0.0f;
    if (std::fabs(d) >= 40.0f)
    {
        // A smooth step from 40 to 90 degrees: at 65, x is 0.5 and s is 0.75 - 0.25 = 0.5. Below
        // 40 s stays 0, and the floor then makes squash 0.1.
        const float x = std::clamp((std::fabs(d) - 40.0f) / 50.0f, 0.0f, 1.0f);
        s = 3.0f * x * x - 2.0f * x * x * x;
    }
    squash = s > 0.1f ? s : 0.1f;
}
