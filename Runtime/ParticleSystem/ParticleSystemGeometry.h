#pragma once
// Particle geometry for one renderer and one camera: the per-camera frame data, the 52-byte
// vertex of every billboard-like mode and the writers of those vertices (four per particle),
// and the per-particle copy of a mesh for mesh particles. The main-thread half of the frame
// data is filled by ParticleSystemRenderer::PrepareForRender; the rest runs on a job thread
// from the job's own copies and the particle streams.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct ParticleSystemParticles;
struct ParticleSystemRendererData;
class SharedMeshData;
class ColorModule;
class ColorBySpeedModule;
class InitialModule;
class RotationModule;
class RotationBySpeedModule;
class SizeModule;
class SizeBySpeedModule;
class UVModule;

struct ParticleSystemVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f texcoord0;
    // (u, v) of the corner in the next sheet frame, the blend to it, then 0.
    float tangent[4];
};
static_assert(sizeof(ParticleSystemVertex) == 52, "the particle vertex is the default layout's 52 bytes");

// Position, normal, colour, texture coordinate 0 and tangent: the channels of ParticleSystemVertex.
constexpr uint32_t kParticleVertexChannelMask = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 7);

// The modules that only change how particles look, shared by a system with its geometry jobs.
struct ParticleSystemNonIncrementalModules
{
    ColorModule* color = nullptr;
    ColorBySpeedModule* colorBySpeed = nullptr;
    InitialModule* initial = nullptr;
    RotationModule* rotation = nullptr;
    RotationBySpeedModule* rotationBySpeed = nullptr;
    SizeModule* size = nullptr;
    SizeBySpeedModule* sizeBySpeed = nullptr;
    UVModule* uv = nullptr;
};

// Deletes the eight modules and the streams: called by whichever owner of the streams (the
// system or a geometry job) drops the last count.
class ParticleSystemParticlesTempData;

// Fills the temporary colour, size and sheet arrays of [from, to) from the particles and the
// render-time modules; never changes the particles.
void UpdateModulesNonIncremental(const ParticleSystemNonIncrementalModules& modules,
                                 const ParticleSystemParticles& particles, ParticleSystemParticlesTempData& temp,
                                 size_t from, size_t to);
void DeleteSharedParticleData(ParticleSystemParticles* particles, const ParticleSystemNonIncrementalModules& modules);

// The per-particle values a job computes before writing vertices: colours, sizes and, with the
// texture-sheet module on, the normalized sheet frame. One block holds all three arrays.
class ParticleSystemParticlesTempData
{
public:
    ParticleSystemParticlesTempData(size_t count, bool needsSheetIndex);
    ~ParticleSystemParticlesTempData();
    ParticleSystemParticlesTempData(const ParticleSystemParticlesTempData&) = delete;
    ParticleSystemParticlesTempData& operator=(const ParticleSystemParticlesTempData&) = delete;

    ColorRGBA32* color = nullptr;
    float* size = nullptr;
    float* sheetIndex = nullptr;
    size_t particleCount = 0;

private:
    void* m_Block = nullptr;
};

struct ParticleSystemTempData
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f particleToWorld;
    Matrix4x4f particleToCamera;
    Matrix3x3f systemRotation;
    Vector3f cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    uint16_t numTilesX = 1;
    // Low 15 bits: tiles down; top bit: the sheet-index array exists.
    uint16_t numTilesY = 1;
    float minSizeSlope = 0.0f;
    float maxSizeSlope = 0.0f;
    float minSizeOffset = 0.0f;
    float maxSizeOffset = 0.0f;
    float numFrames = 1.0f;
    float invTilesX = 1.0f;
    float invTilesY = 1.0f;
    Vector3f billboardAxisU = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f billboardAxisV = Vector3f(0.0f, 0.0f, 0.0f);
    float normalBend = 0.0f;
    Vector3f normalFacing = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f particleScale = Vector3f(1.0f, 1.0f, 1.0f);
    bool sameRotation = false;

    static constexpr uint16_t kHasSheetIndexBit = 0x8000;
    int GetTilesY() const { return numTilesY & 0x7FFF; }
    bool HasSheetIndex() const { return (numTilesY & kHasSheetIndexBit) != 0; }
};

// The job-thread half of the frame data: the camera-space matrices, the sort, the look of every
// particle into particlesTemp, the sheet, quad-axis, normal and shared-rotation fields.
void PrepareForRenderThreaded(const ParticleSystemNonIncrementalModules& modules,
                              ParticleSystemParticlesTempData& particlesTemp, ParticleSystemParticles& particles,
                              ParticleSystemTempData& temp, const ParticleSystemRendererData& rendererData);

// Four vertices per particle, particle i at 4i .. 4i + 3, in the streams' order.
void DrawParticles(const ParticleSystemTempData& temp, const ParticleSystemRendererData& rendererData,
                   const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& particlesTemp,
                   ParticleSystemVertex* vertices);

// Whether every particle shares one rotation (and so one sine and cosine per frame).
bool ParticlesShareRotation(const ParticleSystemNonIncrementalModules& modules,
                            const ParticleSystemParticles& particles);

// One mesh as a mesh-particle job reads it.
struct ParticleMeshData
{
    uint8_t texCoordDimensions[4] = {0, 0, 0, 0};
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    const SharedMeshData* shared = nullptr;
};

// The output layout of one mesh-particle vertex: byte offset of each written channel.
struct ParticleMeshVertexLayout
{
    uint32_t stride = 0;
    uint32_t normalOffset = 0;
    uint32_t colorOffset = 0;
    uint32_t texCoordOffset[4] = {0, 0, 0, 0};
    uint8_t texCoordDimension[4] = {0, 0, 0, 0};
    uint32_t tangentOffset = 0;
};

// Writes one particle's copy of the mesh: vertexCount x layout.stride bytes at output.
// normals/tangents: which of those channels the layout holds; sheet: remap the texture
// coordinates into the particle's sheet frame.
template<bool normals, bool tangents, bool sheet>
void TransformParticleMesh(const ParticleMeshData& meshData, size_t particleIndex, const ParticleSystemTempData& temp,
                           const ParticleSystemParticlesTempData& particlesTemp, ColorRGBA32 color,
                           const ParticleMeshVertexLayout& layout, int texCoordCount, const Matrix4x4f& matrix,
                           const Matrix3x3f& rotationMatrix, const Vector3f& pivotOffset, uint8_t* output);

extern template void TransformParticleMesh<true, true, false>(const ParticleMeshData&, size_t,
                                                              const ParticleSystemTempData&,
                                                              const ParticleSystemParticlesTempData&, ColorRGBA32,
                                                              const ParticleMeshVertexLayout&, int, const Matrix4x4f&,
                                                              const Matrix3x3f&, const Vector3f&, uint8_t*);
extern template void TransformParticleMesh<true, false, false>(const ParticleMeshData&, size_t,
                                                               const ParticleSystemTempData&,
                                                               const ParticleSystemParticlesTempData&, ColorRGBA32,
                                                               const ParticleMeshVertexLayout&, int, const Matrix4x4f&,
                                                               const Matrix3x3f&, const Vector3f&, uint8_t*);
extern template void TransformParticleMesh<false, false, false>(const ParticleMeshData&, size_t,
                                                                const ParticleSystemTempData&,
                                                                const ParticleSystemParticlesTempData&, ColorRGBA32,
                                                                const ParticleMeshVertexLayout&, int,
                                                                const Matrix4x4f&, const Matrix3x3f&, const Vector3f&,
                                                                uint8_t*);
extern template void TransformParticleMesh<true, true, true>(const ParticleMeshData&, size_t,
                                                             const ParticleSystemTempData&,
                                                             const ParticleSystemParticlesTempData&, ColorRGBA32,
                                                             const ParticleMeshVertexLayout&, int, const Matrix4x4f&,
                                                             const Matrix3x3f&, const Vector3f&, uint8_t*);
extern template void TransformParticleMesh<true, false, true>(const ParticleMeshData&, size_t,
                                                              const ParticleSystemTempData&,
                                                              const ParticleSystemParticlesTempData&, ColorRGBA32,
                                                              const ParticleMeshVertexLayout&, int, const Matrix4x4f&,
                                                              const Matrix3x3f&, const Vector3f&, uint8_t*);
extern template void TransformParticleMesh<false, false, true>(const ParticleMeshData&, size_t,
                                                               const ParticleSystemTempData&,
                                                               const ParticleSystemParticlesTempData&, ColorRGBA32,
                                                               const ParticleMeshVertexLayout&, int, const Matrix4x4f&,
                                                               const Matrix3x3f&, const Vector3f&, uint8_t*);
