#pragma once
// The forward loop's shadow maps for one call: per shadow-casting light the union of the
// bounds of the objects that receive its shadows, the map fetched from the camera's cache or
// rendered over exactly those receivers, optionally collected into a screen-space texture for
// the main directional light, and the built-in shadow values a receiving pass needs.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class CullResults;
class RenderTexture;
class Texture;
struct ActiveLight;
struct SharedLightData;
struct ShaderPassContext;
struct ShadowCachingData;
struct ShadowMapCache;
struct ShadowCullData;
struct ShadowMapJobHeader;

struct ForwardShadowMap
{
    const ActiveLight* light = nullptr;
    // The shadow map, or the screen-space texture collected from it.
    Texture* texture = nullptr;
    // World to shadow-map space.
    Matrix4x4f shadowMatrix;
    // Starts empty.
    MinMaxAABB receiverBounds;
    ShadowCachingData* cachedData = nullptr;
    ShadowMapJobHeader* jobHeader = nullptr;
    // A screen-space texture made for a stereo camera, given back after drawing.
    bool collectedInStereo = false;
};

// While it lives, a stereo camera holds the combined view and projection of the cull data in
// place of its own (an eye's); they come back, implicit flags included, when it ends. A camera
// that is not stereo is left alone.
class StereoShadowCullView
{
public:
    StereoShadowCullView(Camera& camera, const ShadowCullData& cullData);
    ~StereoShadowCullView();
    StereoShadowCullView(const StereoShadowCullView&) = delete;
    StereoShadowCullView& operator=(const StereoShadowCullView&) = delete;

private:
    Camera* m_Camera = nullptr;
    Camera::MatrixState m_Saved;
};

// RenderShadowMaps under the header's stereo cull view of the camera.
RenderTexture* RenderShadowMapsForCamera(Camera& camera, ShadowMapJobHeader* header, ShaderPassContext& context);

// The light has a shadow type other than none.
bool LightCastsShadows(const ActiveLight& light);

// Adds the receiver's bounds to the light's map, or a new map for the light; a point or spot
// light whose range sphere lies wholly beyond the shadow distance gets none.
void PutAdditionalShadowLight(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                              float shadowDistance, dynamic_array<ForwardShadowMap>& maps);
// The light's cached map, or (without one) a render over the receivers grown by 0.01.
void SetupLightContext(ForwardShadowMap& map, const ActiveLight& light, const CullResults& cull, ShadowMapCache* cache);

// The shadow records of one forward loop call.
struct ForwardShadowMaps
{
    ForwardShadowMap mainShadowMap;
    dynamic_array<ForwardShadowMap> additionalShadowMaps{kMemTempAlloc};
    // The shadow distance and fade distance of the camera, for the receivers' fade.
    float shadowFadeCenter = 0.0f;
    float shadowFadeType = 0.0f;

    // A receiver's main light (casting shadows): the first one met becomes the main shadow
    // light and gathers the receivers; another one goes to the additional maps.
    void AddMainLightReceiver(const ActiveLight& mainLight, const AABB& bounds, const Matrix4x4f& worldToCamera,
                              float shadowDistance, const ActiveLight*& mainShadowLight);
    // The main shadow light to draw with: null unless its map was cached or will be rendered.
    const ActiveLight* PrepareShadowMaps(const ActiveLight* mainShadowLight, const CullResults& cull,
                                         ShadowMapCache* cache);
    // The main map, then each additional one, that has cached data or a job header.
    void RenderShadowMaps(Camera& camera, const Matrix4x4f& worldToCamera, ShadowMapCache* cache, bool softShadows,
                          ShaderPassContext& context);
    void RenderLightShadowMaps(ForwardShadowMap& map, Camera& camera, const Matrix4x4f& worldToCamera,
                               ShadowMapCache* cache, bool softShadows, ShaderPassContext& context);
    // The screen-space shadow texture of a directional light's map.
    RenderTexture* CollectShadows(Camera& camera, ShadowCachingData& data, const SharedLightData& light,
                                  bool softShadows, ShaderPassContext& context);
    // "_World2Shadow", "_ShadowMapTexture", "_LightPositionRange" (point lights), the fade
    // ("orvane_LightmapFade", "_LightShadowData") and the four "_ShadowOffsets".
    void SetLightShadowProps(const Camera& camera, const SharedLightData& light, Texture* texture,
                             const Matrix4x4f& matrix, ShaderPassContext& context) const;
    // The map of a light while drawing: the main map for the main shadow light, else its
    // additional map; null without one.
    const ForwardShadowMap* FindShadowMap(const ActiveLight* light, const ActiveLight* mainShadowLight) const;
    // End of the call: stereo textures back to the pool, then the job headers released.
    void ReleaseStereoTextures();
    void CleanupShadowJobHeaders();
};
