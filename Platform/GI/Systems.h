#pragma once
// What the kit solves: systems (texels lit through their clusters) and probe sets, the output
// textures the engine hands out for them, and the emissive environment that lights them.
//
// A system solves into buffers of its own on the kit's threads; the update manager's Update,
// on the thread that owns the output textures, copies a finished solve into the textures
// through their updaters and then calls UpdateGpuTexture. Probe sets do the same with their
// output array. The output memory is therefore only touched on the owner's thread.
#include "Platform/GI/KitBuffers.h"
#include "Platform/GI/KitData.h"
#include "Platform/GI/Lights.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Enlighten
{
enum TextureFormat
{
    TextureFormat_RGBA8 = 1,
    // RGB scaled by a multiplier in alpha: value = rgb × range × alpha^exponent.
    TextureFormat_RGBM = 6
};

enum OutputTextureType
{
    ENLIGHTEN_OUTPUT_IRRADIANCE = 0,
    ENLIGHTEN_OUTPUT_DIRECTIONAL = 1,
    ENLIGHTEN_OUTPUT_DIRECTIONAL_SECOND = 2,
    ENLIGHTEN_OUTPUT_ENVIRONMENT = 3,
    ENLIGHTEN_OUTPUT_BOUNCE = 4,
    kOutputTextureTypeCount = 5
};

struct TextureSubsection
{
    int x = 0, y = 0, width = 0, height = 0;
};

class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    virtual void* GetCpuAccessiblePointer(int mip) = 0;
    virtual uint32_t GetRowPitch() const = 0;
    virtual uint32_t GetSlicePitch() const = 0;
    virtual int GetNumMipLevels() const = 0;
    virtual void Update() = 0;
    virtual void Update(const TextureSubsection& subsection) = 0;
    virtual void UpdateOnWorkerThread() = 0;
    virtual void UpdateOnWorkerThread(const TextureSubsection& subsection) = 0;
    virtual bool IsFormat(TextureFormat format) const = 0;
    // How the texels are to be encoded: the RGBM range and whether the target is linear
    // (otherwise the multiplier is stored with a 1/2.2 exponent).
    virtual float GetRgbmRange() const = 0;
    virtual bool IsLinearColourSpace() const = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() = default;
    virtual IGpuTexture* CreateRenderable(int width, int height, TextureFormat format) = 0;
    virtual IGpuTexture* Create(int width, int height, TextureFormat format) = 0;
    virtual IGpuTexture* CreateCubeMap(int size, TextureFormat format) = 0;
    virtual IGpuTexture* Create3D(int width, int height, int depth, TextureFormat format) = 0;
};

// The albedo and emissive inputs the material stage made for a system. The system copies the
// buffers' colours when it takes them, so the engine may refill its buffers while a solve runs.
struct SystemAlbedoData
{
    AlbedoBuffer* albedoBuffer = nullptr;
    EmissiveBuffer* emissiveBuffer = nullptr;
    DynamicMaterialWorkspace* materialWorkspace = nullptr;
};

// Linear RGB light arriving from every direction, as a small cube: 6 faces (+X, −X, +Y, −Y,
// +Z, −Z) of resolution² texels, four floats each (the fourth unused).
struct EmissiveEnvironment
{
    GeoGuid id;
    int resolution = 0;
    std::vector<float> texels;
};
// The unit direction through the centre of a cube texel.
void CubeTexelDirection(int face, int x, int y, int resolution, float direction[3]);
// Cosine-weighted mean of the environment around the normal (a uniform environment gives its
// colour); black without an environment.
void EnvironmentIrradiance(const EmissiveEnvironment* environment, const float normal[3], float rgb[3]);
// The L1 projection in the engine's layout: per channel the constant then the x, y, z terms.
void EnvironmentL1(const EmissiveEnvironment* environment, float sh[12]);
// RGBM bytes of a linear colour (range, exponent 1 for linear targets or 1/2.2).
void EncodeRGBM(const float rgb[3], float range, bool linear, uint8_t out[4]);
// One bounce: adds to each cluster's RGB in `gathered` the form factors' share of the other
// clusters' `radiosity` (RGB triples). The form factors' indices were checked against the cluster
// count when the system was made.
void GatherBounce(const FormFactor* formFactors, size_t count, const float* radiosity, float* gathered);

class BaseSystem
{
public:
    virtual ~BaseSystem() = default;
    GeoGuid GetId() const { return m_Id; }
    // -1 solves every tick, n > 0 solves the next n ticks, 0 stops.
    void SetUpdateCounter(int counter) { m_UpdateCounter.store(counter); }
    int GetUpdateCounter() const { return m_UpdateCounter.load(); }
    // Counts one published solve down; -1 stays.
    void CountDownUpdate();
    void SetEmissiveEnvironment(GeoGuid environment) { m_Environment = environment; }
    GeoGuid GetEmissiveEnvironment() const { return m_Environment; }
    // Copies the colours of both buffers (null or empty: the default albedo, no emission).
    void SetAlbedoData(SystemAlbedoData data);
    // The copies: 4 per cluster, albedo RGBA32 gamma and emission RGBA64 with 1.0 = 4096.
    const std::vector<uint8_t>& GetAlbedoColours() const { return m_AlbedoColours; }
    const std::vector<uint16_t>& GetEmissiveColours() const { return m_EmissiveColours; }

protected:
    GeoGuid m_Id;
    std::atomic<int> m_UpdateCounter{-1};
    GeoGuid m_Environment;
    std::vector<uint8_t> m_AlbedoColours;
    std::vector<uint16_t> m_EmissiveColours;
};

class CpuSystem : public BaseSystem
{
public:
    explicit CpuSystem(int precisionHint);
    ~CpuSystem() override;
    CpuSystem(const CpuSystem&) = delete;
    CpuSystem& operator=(const CpuSystem&) = delete;

    // Checks every index between the blocks and takes the data (not owned); on failure
    // `error` says what is wrong. Asks for the solution space of each output it has.
    bool Init(const RadSystemCore* core, const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility,
              IGpuTextureAllocator* allocator, TextureFormat format, std::string& error);

    // The output texture of the type, in the kit's slot for it.
    virtual IGpuTexture* AllocateSolutionSpace(IGpuTextureAllocator* allocator, int outputType, TextureFormat format);
    // After new output was copied in: each pending texture's updater updates.
    virtual void UpdateGpuTexture();

    int GetOutputWidth() const;
    int GetOutputHeight() const;
    bool HasDirectionalOutput() const;
    const RadSystemCore* GetRadSystemCore() const { return m_Core; }
    IGpuTexture* GetOutputTexture(int type) const { return m_OutputTextures[type]; }

    // ---- The kit's own side ----
    // Solves into the system's own buffers (any thread; one system on one thread at a time).
    // Lights (may be empty) light the input points; their light bounces once per tick from
    // each cluster into the others through the form factors, on top of the environment. The
    // light a cluster reflects is scaled by `bounceScale` and the output irradiance by
    // `outputScale` (the worker properties' bounce and indirect output scales).
    void Solve(const EmissiveEnvironment* environment, const std::vector<KitLight>& lights = {},
               float bounceScale = 1.0f, float outputScale = 1.0f);
    // Linear radiosity of each cluster after the last solve (3 per cluster).
    const std::vector<float>& GetClusterRadiosity() const { return m_ClusterRadiosity; }

    // A tick's set-up, on the worker before any system of the tick solves: every system keeps
    // a copy of its radiosity (what the others gather from, whichever order the threads solve
    // in), then each system finds the systems it gathers from among `systems`. A source that is
    // not loaded, or whose cluster count its form factors exceed, passes nothing.
    void KeepRadiosityForTick() { m_TickRadiosity = m_ClusterRadiosity; }
    // The copy the tick began with (3 per cluster), what probe sets and other systems read.
    const std::vector<float>& GetTickRadiosity() const { return m_TickRadiosity; }
    void FindLinkedSystems(const std::vector<CpuSystem*>& systems);
    // After the tick: no pointer to another system is kept past it.
    void ForgetLinkedSystems();
    // Linear direct light at each input point after the last solve (3 per point; the kit's
    // side: read it through CopyInputLightingBuffer).
    const std::vector<float>& GetInputLighting() const { return m_PointLight; }
    // Copies the last solve into the output textures and marks them pending (owner's thread).
    void PublishSolution();
    const std::vector<uint8_t>& GetSolution(int type) const { return m_Solution[type]; }

protected:
    IGpuTexture* m_OutputTextures[kOutputTextureTypeCount] = {};
    bool m_UpdatePending[kOutputTextureTypeCount] = {};

private:
    const RadSystemCore* m_Core = nullptr;
    const InputWorkspace* m_Workspace = nullptr;
    const PrecomputedVisibilityData* m_Visibility = nullptr;
    int m_PrecisionHint = 0;
    std::vector<float> m_ClusterNormals;    // 3 per cluster
    std::vector<float> m_ClusterVisibility; // 1 per cluster
    std::vector<float> m_ClusterLight;      // 3 per cluster, the last solve
    std::vector<float> m_PointLight;        // 3 per input point, the last solve's direct light
    std::vector<float> m_ClusterRadiosity;  // 3 per cluster, what each passes on next tick
    std::vector<float> m_TickRadiosity;     // the same as the tick began, for other systems
    std::vector<FormFactor> m_OwnFormFactors;
    // Form factors from another system's clusters, one entry per source system.
    struct LinkedSource
    {
        GeoGuid system;
        std::vector<FormFactor> formFactors;
        // 64 bits: a record naming the last 32-bit cluster needs 2^32 of them.
        uint64_t clustersNeeded = 0;
        const CpuSystem* found = nullptr;
    };
    std::vector<LinkedSource> m_LinkedSources;
    std::vector<uint8_t> m_Solution[kOutputTextureTypeCount];
};

// Where a probe set writes: an array of entries of 12 floats (48 bytes), the set's first at
// `offset`. The bytes are copied in, so the array may be of the caller's own 48-byte type.
struct ProbeOutput
{
    static constexpr size_t kEntryBytes = 12 * sizeof(float);
    void* base = nullptr;
    size_t capacity = 0;
    int offset = 0;
};

class BaseProbeSet
{
public:
    BaseProbeSet() = default;
    virtual ~BaseProbeSet() = default;
    BaseProbeSet(const BaseProbeSet&) = delete;
    BaseProbeSet& operator=(const BaseProbeSet&) = delete;

    // Checks the counts (weights, positions) and every cluster weight's probe and values, and
    // takes the data (not owned).
    bool Init(const RadProbeSetCore* core, const void* positions, size_t positionCount, int shOrder, ProbeOutput output,
              std::string& error);
    void Release();

    GeoGuid GetId() const { return m_Id; }
    int GetNumProbes() const { return m_ProbeCount; }
    void SetEmissiveEnvironment(GeoGuid environment) { m_Environment = environment; }
    GeoGuid GetEmissiveEnvironment() const { return m_Environment; }
    void SetUpdateCounter(int counter) { m_UpdateCounter.store(counter); }
    int GetUpdateCounter() const { return m_UpdateCounter.load(); }
    void CountDownUpdate();
    // True once after new output was published.
    bool GetAndClearUpdated() { return m_Updated.exchange(false); }
    const ProbeOutput& GetOutput() const { return m_Output; }

    // The environment through the probes' L1 weights, plus the radiosity of the clusters the
    // probes see, as the systems held it when the tick began; written as the irradiance terms
    // the engine shades with (constant, x, y, z per channel; a uniform environment gives its
    // colour as the constant, as it gives it to every texel).
    void Solve(const EmissiveEnvironment* environment);
    // False (nothing written) when the output range lies outside the array.
    bool PublishSolution();

    // A tick's set-up, after the systems kept their radiosity: finds the systems whose clusters
    // the probes see. A system that is not loaded, or has fewer clusters than the weights name,
    // passes nothing. After the tick no pointer to a system is kept.
    void FindSystems(const std::vector<CpuSystem*>& systems);
    void ForgetSystems();

private:
    struct SourceSystem
    {
        GeoGuid system;
        std::vector<ProbeClusterWeight> weights;
        // 64 bits: a record naming the last 32-bit cluster needs 2^32 of them.
        uint64_t clustersNeeded = 0;
        const CpuSystem* found = nullptr;
    };
    GeoGuid m_Id;
    const RadProbeSetCore* m_Core = nullptr;
    int m_ProbeCount = 0;
    ProbeOutput m_Output;
    GeoGuid m_Environment;
    std::atomic<int> m_UpdateCounter{-1};
    std::atomic<bool> m_Updated{false};
    std::vector<float> m_Solution;
    std::vector<SourceSystem> m_Sources;
};

} // namespace Enlighten
