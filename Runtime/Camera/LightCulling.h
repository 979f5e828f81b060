#pragma once
// A camera's active lights: the enabled lights that can affect its view, directional lights
// first (the brightest as the main light), then the spot and point lights whose range reaches
// the view (on screen) and those just outside it (off screen, with a fade). Local lights are
// tested against the view by jobs of at least 16 lights; their results are packed in block
// order, so the list does not depend on the number of workers.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct JobFence;
struct SharedLightData;
struct ShadowCullData;
struct ShadowedLight;

struct ActiveLight
{
    // Holds one reference, released with the ActiveLights.
    SharedLightData* light = nullptr;
    ShadowedLight* shadowedLight = nullptr;
    // A light gets shadows only when both are set; both are for directional lights.
    bool shadowsVisible = false;
    bool isOnScreen = false;
    // 0 realtime, 1 mixed (in the lightmaps too), 2 baked only or an area light.
    int lightmapBakeType = 0;
    uint32_t cullingMask = ~0u;
    // World box: a spot light's cone; infinite around the origin for directional lights.
    AABB boundingBox;
    int renderMode = 0;
    // Centre and radius of a local light's range.
    Vector4f boundingSphere = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // The base of per-object sorting: the light's luminance.
    float visibilityIntensity = 0.0f;
    // In viewport units (0 to 1); (0, 0, 1, 1) for directional lights.
    Rectf screenRect;
    bool intersectsNear = false;
    bool intersectsFar = false;
    bool isOffscreen = false;
    float fade = 1.0f;
    int type = 0;
    // Local lights: the light's index among this pass's local candidates.
    int lightIndex = 0;
};

// [directional][first spot][first point][second spot][second point]; the second groups are
// the off-screen lights.
struct ActiveLights
{
    ActiveLights() = default;
    ~ActiveLights() { Clear(); }
    ActiveLights(const ActiveLights&) = delete;
    ActiveLights& operator=(const ActiveLights&) = delete;

    dynamic_array<ActiveLight> lights{kMemTempAlloc};
    bool hasMainLight = false;
    int directionalCount = 0;
    int firstSpotCount = 0;
    int firstPointCount = 0;
    int secondSpotCount = 0;
    int secondPointCount = 0;
    bool anyDirectionalCastsShadows = false;
    // One bounding sphere per local candidate light.
    dynamic_array<Vector4f> lightBounds{kMemTempAlloc};

    void ClearGroupCounts()
    {
        directionalCount = firstSpotCount = firstPointCount = secondSpotCount = secondPointCount = 0;
    }
    // Releases the lights' references and empties both arrays. Storage that came from the
    // thread's kept storage (ReserveActiveLightBounds, ReserveActiveLightEntries) goes back to
    // the calling thread's, for its next cull.
    void Clear();
    int GetFirstLocalIndex() const { return directionalCount; }
    int GetSecondGroupIndex() const { return directionalCount + firstSpotCount + firstPointCount; }
};

// Room for count bounding spheres in lightBounds, and for count entries in lights. Every camera
// culls each frame: while an array holds nothing and count is not large, it takes the storage
// the calling thread kept from an earlier cull (or storage that the thread may keep) instead
// of taking and giving back a block each time. Contents and order are those of reserve.
void ReserveActiveLightBounds(ActiveLights& out, size_t count);
void ReserveActiveLightEntries(ActiveLights& out, size_t count);
// A point light has a range and a spot light a range and an angle.
bool IsLightValidToRender(const SharedLightData& light);
// A light that renders for the culling mask: not an area light, not baked only, bright enough.
bool IsValidRenderingLight(const SharedLightData& light, uint32_t cullingMask);
// Sorts the manager's lights that render for this camera's mask into directional and local
// candidates; a local one also gets its bounding sphere and shadow flag. Each of directional,
// local and shadowFlags has room for every light of the manager; the counts are returned.
void FindActiveLights(SharedLightData** directional, int& directionalCount, SharedLightData** local, int& localCount,
                      dynamic_array<Vector4f>& lightBounds, uint8_t* shadowFlags, const ShadowCullData& cullData);
// The brightest (shadow casters count 16 times) not forced per-vertex; -1 for none.
int GetBrightestDirectionalLightIndex(SharedLightData* const* lights, int count);
// The main light first, then the others in manager order.
void AddDirectionalLights(SharedLightData* const* lights, int count, ActiveLights& out);

// One entry per candidate, in one block: the candidate's screen rectangle and whether it has
// pixels, and the fade of the off-screen list's entry at the same position.
struct LocalLightCullSlot
{
    Rectf screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    float fade = 0.0f;
    uint8_t onScreen = 0;
};
// Where the local-light jobs leave their results; sized by the caller for every candidate.
struct LocalLightCullOutput
{
    IndexList visible;
    IndexList offscreen;
    dynamic_array<LocalLightCullSlot> slots{kMemTempAlloc};
};
// One local-light culling job set: each block tests its candidates against the view, writes
// the visible ones into its slice of output.visible (from its range's start) and, under
// occlusion culling, hands that slice to the occlusion module, which keeps those it sees and
// sets the range's size to their count.
struct LocalLightCullJobData
{
    static constexpr int kMaxRanges = 16;

    const SceneCullingParameters* parameters = nullptr;
    const Vector4f* spheres = nullptr;
    SharedLightData* const* lights = nullptr;
    // Per candidate: 1 when the light casts shadows; may be null.
    const uint8_t* shadowFlags = nullptr;
    const ShadowCullData* cullData = nullptr;
    LocalLightCullOutput* output = nullptr;
    // The camera's occlusion visibility object and its flag, read by the jobs once the
    // occlusion query is done; without either the lights are culled by the view alone.
    void* occlusionVisibility = nullptr;
    const bool* useOcclusionCulling = nullptr;
    BlockRange ranges[kMaxRanges];
    int visibleCounts[kMaxRanges] = {};
    int offscreenCounts[kMaxRanges] = {};
    int rangeCount = 0;
};
// Schedules the frustum test of the local candidates into fence; nothing without any. With the
// camera's culling output holding an occlusion visibility object, the jobs run after
// occlusionDone and, unless the occlusion query failed, the visible lights go through the
// occlusion module as well. Candidates that make one block, with no occlusion query to wait
// for, are tested at once on the calling thread and the fence stays unset.
void CullLocalLights(JobFence& fence, const SceneCullingParameters& parameters,
                     const dynamic_array<Vector4f>& lightBounds, SharedLightData* const* localLights,
                     const ShadowCullData& cullData, LocalLightCullOutput& output, const uint8_t* shadowFlags = nullptr,
                     const CullingOutput* occlusion = nullptr, const JobFence* occlusionDone = nullptr);
// After the jobs: appends the on-screen spot and point lights, then the off-screen ones.
void AddActiveLocalLights(const ShadowCullData& cullData, SharedLightData* const* localLights,
                          const dynamic_array<Vector4f>& lightBounds, LocalLightCullOutput& output, ActiveLights& out);
// The part of the viewport the light's volume covers; false when it covers none.
bool CalculateLightScreenBounds(const ShadowCullData& cullData, const SharedLightData& light, Rectf& out);
// The apex and the four corners of the cone's base at the light's range.
void CalculateSpotLightBounds(const SharedLightData& light, Vector3f out[5]);
