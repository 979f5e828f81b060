#pragma once
// The records culling works on: the renderer lists it reads (bounds and scene nodes), the
// visible index lists it writes, and the parameters one culling pass is run with. Index
// arrays are sized once per camera before any job starts and never grow while jobs hold
// pointers into them; a step only ever shrinks a list's size.
#include "Runtime/Camera/TransformInfo.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class BaseRenderer;
struct LODDataArray;

// The five renderer lists every culling interface numbers in this order.
enum RendererCullListIndex : int
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kTreeRenderers = 4,
    kVisibleListCount = 5
};

struct IndexList
{
    int* indices = nullptr;
    int size = 0;
    // The most entries any culling step may write.
    int reservedSize = 0;

    int& operator[](int i) { return indices[i]; }
    int operator[](int i) const { return indices[i]; }
};

struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    // 0 to 31; anything else never passes a layer mask.
    uint32_t layer = 0;
    int occlusionIndex = -1;
    uint16_t lodGroupManagerIndex = 0;
    // 32 bits: every LOD-group tree of a terrain is a group of its own, and a forest has more
    // than 16 bits count.
    uint32_t lodGroupIndex = 0;
    uint32_t lodMask = 0;
    bool needsCullCallback = false;
    bool dirtyBounds = false;
    // Being removed: never visible again.
    bool disable = false;
};

struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int rendererCount = 0;
};

struct CullingOutput
{
    IndexList visible[kVisibleListCount];
    bool useOcclusionCulling = false;
    // The occlusion module's visibility object; null without occlusion data.
    void* occlusionVisibility = nullptr;
};

struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    bool hasLightsOfSecondGroup = false;
};

enum LayerCullMode : int
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2
};

enum
{
    kMaxCullingPlanes = 10,
    kMaxOptimizedCullingPlanes = 12
};

struct CullingParameters
{
    bool isOrthographic = false;
    Vector3f lodPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float lodFieldOfView = 0.0f;
    float orthoSize = 0.0f;
    int cameraPixelHeight = 0;
    // 0 to 5: left, right, bottom, top, near, far; further ones are user clip planes.
    Plane cullingPlanes[kMaxCullingPlanes];
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    float layerCullDistances[32] = {};
    int layerCull = kLayerCullNone;
    // The culling planes packed for the four-at-a-time tests; optimizedPlaneCount vectors.
    Vector4f optimizedPlanes[kMaxOptimizedCullingPlanes];
    int optimizedPlaneCount = 0;
    Matrix4x4f worldToClipMatrix;
    // The centre of spherical layer culling.
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    struct StereoCullingData
    {
        float stereoSeparation = 0.0f;
        Matrix4x4f leftEye;
        Matrix4x4f rightEye;
    } stereoCullingData;
};

// A callback run by every dynamic culling job after the built-in tests; it may shrink the
// job's slice (never grow it).
using CustomCullCallback = void (*)(const SceneNode* nodes, const AABB* bounds, IndexList& slice, void* userData);

struct SceneCullingParameters : CullingParameters
{
    RendererCullData renderers[kVisibleListCount];
    const LODDataArray* lodDataArrays = nullptr;
    bool isForwardRenderingPath = false;
    bool cullLights = false;
    int renderingPath = 1;
    int cameraType = 1;
    CullingOutput* sceneCullingOutput = nullptr;
    const void* occlusionTome = nullptr;
    void* portalStates = nullptr;
    void* occlusionDebugRenderer = nullptr;
    uint32_t portalQueryFlags = 0;
    CustomCullCallback customCullCallback = nullptr;
    void* customCullUserData = nullptr;
    // Copied unchanged from the camera's culling parameters.
    int passThrough[2] = {0, 0};
};

// capacity entries, 16-byte aligned, size 0.
void InitIndexList(IndexList& list, int capacity);
void DestroyIndexList(IndexList& list);
// One visible list per renderer list, each with room for the whole list.
void CreateCullingOutput(const RendererCullData* lists, CullingOutput& out);
// Stores the planes (at most kMaxCullingPlanes; more are dropped) and repacks them.
void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count);
