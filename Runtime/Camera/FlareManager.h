#pragma once
// The flare manager: every lens flare of the process (flare components and lights that carry
// one) as entries indexed by handle, and per camera with an enabled flare layer one visibility
// per entry. Each time such a camera renders, the visibilities fade toward what a ray from the
// camera sees (on job threads, ten entries a job), then the visible flares' elements become
// camera-space quads built by geometry jobs in one dynamic-buffer chunk, drawn one run of equal
// texture at a time. Entries are never removed, only reused, so handles stay valid.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/Material.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Texture;
struct GeometryJobData;
struct ScreenVertex;
namespace Orvane
{
class Material;
}

class FlareManager
{
public:
    struct FlareEntry
    {
        ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        // World position, or world direction of a directional flare.
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        PPtr<Flare> flare;
        // The owner's layer; kept with the entry, read by neither the update nor the drawing.
        uint32_t layerMask = ~0u;
        uint32_t ignoreLayers = ~0u;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool directional = false;
        bool used = true;
    };

    // One element of one drawn flare, as its geometry job reads it.
    struct ElementRecord
    {
        Flare::FlareElement element;
        float brightness = 0.0f;
        ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        int textureLayout = 0;
        Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
        float halfTexelX = 0.0f, halfTexelY = 0.0f;
    };

    static constexpr int kEntriesPerUpdateJob = 10;
    static constexpr int kElementsPerGeometryJob = 64;
    static constexpr int kVerticesPerElement = 4;
    static constexpr uint32_t kVertexStride = 24;

    FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    // The first free entry, or a new one; its visibility starts at 0 for every camera.
    int AddFlare();
    // Unknown handles change nothing; the in-use flag is not touched.
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers);
    // The slot and its visibilities stay for the next AddFlare.
    void DeleteFlare(int handle);
    // One visibility of 0 per entry, replacing any the camera had.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    const std::vector<FlareEntry>& GetEntries() const { return m_Entries; }
    // Null for a camera without an enabled flare layer.
    const std::vector<float>* GetVisibilities(const Camera& camera) const;

    // The visibility update for the render manager's current camera, with the frame's step.
    void Update();
    // The same for a given camera and delta time (the step is fade speed times deltaTime).
    void UpdateCamera(Camera& camera, float deltaTime);
    // The visibility update, then the visible flares of the current camera over its picture.
    void RenderFlares();

    // The quads of one camera's visible flares, laid out by geometry jobs of up to 64 elements
    // in one dynamic-buffer chunk, the jobs finished; and the runs of consecutive flares that
    // share a texture, each one draw. No vertices: nothing was visible.
    struct Run
    {
        Texture* texture = nullptr;
        uint32_t vertexCount = 0;
    };
    struct Quads
    {
        DynamicVBOChunkHandle chunk;
        uint32_t vertexCount = 0;
        std::vector<Run> runs;
    };
    // The camera's current visibilities as they are (no update).
    Quads BuildQuads(const Camera& camera);

    // The new visibility of one entry after one frame: toward target at step d in, d / 2 out.
    static float FadeVisibility(float visibility, float target, float step);
    // The image rectangle (uMin, uMax, vMin, vMax) of one image of a texture layout.
    struct ImageRect
    {
        float uMin, uMax, vMin, vMax;
    };
    static ImageRect GetImageRect(int layout, uint32_t image, float halfTexelX, float halfTexelY);
    // The four vertices of one element record.
    static void WriteElementVertices(const ElementRecord& record, bool linearColorSpace, ScreenVertex* out);
    // The geometry job: four vertices per record of the batch, then the batch is freed.
    static void RenderGeometryJob(GeometryJobData* data);

    Orvane::Material* GetMaterial() const { return m_Material; }

private:
    std::vector<FlareEntry> m_Entries;
    std::map<const Camera*, std::vector<float>> m_Visibilities;
    PPtr<Orvane::Material> m_Material;
};

// Made on the first call.
FlareManager& GetFlareManager();
// Null while none has been made.
FlareManager* GetFlareManagerPtr();
void CleanupFlareManager();
