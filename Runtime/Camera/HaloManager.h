#pragma once
// The halo manager: every soft glow of the process (halo components and lights that carry one)
// as a list of records in handle order. It is a camera renderable at queue 3000, so each camera
// draws all halos its culling mask selects in one strip, built by geometry jobs.
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
struct GeometryJobData;
struct ScreenVertex;
namespace Orvane
{
class Material;
}

class HaloManager : public Renderable
{
public:
    struct Halo
    {
        Vector3f position;
        Vector3f cameraPosition; // for the camera being drawn, refreshed on every draw
        ColorRGBA32 color;
        float size;
        int handle;
        uint32_t layerMask;
    };

    // Halos of one geometry job; the device fills the header before the job runs.
    static constexpr int kHalosPerJob = 64;
    static constexpr int kVerticesPerHalo = 21;
    static constexpr uint32_t kVertexStride = 24;
    static constexpr int kRenderQueue = 3000;

    // A new record (origin, opaque black, size 1, layer 0); its handle, one past the last.
    int AddHalo();
    // Unknown handles change nothing; the owner is not used.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask,
                    Object* owner = nullptr);
    void DeleteHalo(int handle, Object* owner = nullptr);
    const dynamic_array<Halo>& GetHalos() const { return m_Halos; }

    // One camera's halos as a triangle strip: camera-space positions refreshed, the visible ones
    // (at least one size in front, on a layer of the mask) laid out by geometry jobs of up to 64
    // halos into one dynamic-buffer chunk, the jobs finished. No vertices: nothing was visible.
    struct Strip
    {
        DynamicVBOChunkHandle chunk;
        uint32_t vertexCount = 0;
    };
    Strip BuildStrip(const Matrix4x4f& worldToCamera, uint32_t cullingMask);

    void RenderRenderable(const CullResults& results, ShaderPassContext& context) override;
    // Writes the 21 strip vertices of each halo of a batch, then frees the batch.
    static void RenderGeometryJob(GeometryJobData* data);
    // One halo's strip from its camera-space position: eight triangles around the square, the
    // centre doubled at both ends to join the next halo.
    static void WriteHaloVertices(const Halo& halo, bool linearColorSpace, ScreenVertex* out);

private:
    dynamic_array<Halo> m_Halos;
};

void InitializeHaloManager();
void CleanupHaloManager();
HaloManager* GetHaloManager();
// The material of "Hidden/Internal-Halo", made once; null while the shader is missing.
Orvane::Material* LoadHaloMaterial();
