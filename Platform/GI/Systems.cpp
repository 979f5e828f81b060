/*
 * Turns environment light, local lights and surface emission into RGBM texels for systems and L1
 * terms for probe sets. A successful Init checks the data blocks and sizes the buffers that Solve,
 * PublishSolution and UpdateGpuTexture then use in that order. Light between clusters travels one
 * tick late: Solve gathers from stored radiosity, then overwrites it for the next tick. Other
 * systems and probe sets read the m_TickRadiosity copy instead, so the Find calls must follow
 * KeepRadiosityForTick and come before the solves. The Forget calls drop those pointers again
 * after the tick.
 */
#include "Platform/GI/Systems.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
// ---- Environment ----

namespace
{
// The engine's cube-face bases (right, up, and the negated forward): the environment it sends is
// captured through them, each face's rows read back from the bottom of the render up.
constexpr float kFaceBases[6][3][3] = {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
                                       {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                       {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
} // namespace

// Adds the face's first two basis rows scaled by u and v, then subtracts the third, which is the
// negated forward. At the centre of face 0, u and v are 0 and the result is -(-1, 0, 0) = +X. The
// resolution must be above 0, and a face outside 0 to 5 is treated as face 5.
void CubeTexelDirection(int face, int x, int y, int resolution, float direction[3])
{
    // The half-texel offset samples centres, so u and v stay strictly inside -1 to 1: at
    // resolution 2 they are -0.5 and 0.5.
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(resolution) * 2.0f - 1.0f;
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(resolution) * 2.0f - 1.0f;
    const float(&basis)[3][3] = kFaceBases[face >= 0 && face < 6 ? face : 5];
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = u * basis[0][k] + v * basis[1][k] - basis[2][k];
    // The three basis rows are perpendicular unit vectors, so the length is at least 1 and the
    // division needs no zero check.
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k)
        direction[k] = d[k] / length;
}

namespace
{
// Solid angle of a cube texel, up to a constant factor that cancels out.
float TexelSolidAngle(int x, int y, int resolution)
{
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(resolution) * 2.0f - 1.0f;
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(resolution) * 2.0f - 1.0f;
    // A texel's solid angle falls with the cube of its distance from the cube's centre: the factor
    // is 1 in the middle of a face and nears 1 / (3 · √3) ≈ 0.19 at a corner. Without it, corner
    // texels would count too much.
    const float r2 = 1.0f + u * u + v * v;
    return 1.0f / (r2 * std::sqrt(r2));
}

// Both environment functions call this before ForEachTexel, which reads without bounds checks.
// Resolution 4 needs exactly 4 · 4 · 6 · 4 = 384 floats; a vector of another size counts as no
// environment.
bool UsableEnvironment(const EmissiveEnvironment* environment)
{
    return environment != nullptr && environment->resolution > 0 &&
           environment->texels.size() ==
               static_cast<size_t>(environment->resolution) * static_cast<size_t>(environment->resolution) * 6u * 4u;
}

// Calls f with the unit direction, relative solid angle and four floats of each texel. The loops
// must nest face, row, column, because the texel pointer simply steps forward by 4 in that storage
// order.
template<class F>
void ForEachTexel(const EmissiveEnvironment& environment, F&& f)
{
    const int n = environment.resolution;
    const float* texel = environment.texels.data();
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x, texel += 4)
            {
                float direction[3];
                CubeTexelDirection(face, x, y, n, direction);
                f(direction, TexelSolidAngle(x, y, n), texel);
            }
}

// Infinity becomes 0 like NaN and negatives, so one bad texel goes dark rather than spoiling a
// whole sum.
float KitSanitised(float v)
{
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}
} // namespace

// Divides the weighted sum by the sum of the weights, which is why the constant left out of
// TexelSolidAngle does not matter. A zero normal, which Init stores for a cluster without a usable
// one, gives no positive cosine and so leaves the result black.
void EnvironmentIrradiance(const EmissiveEnvironment* environment, const float normal[3], float rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (!UsableEnvironment(environment))
        return;
    // Summed in double because many small terms are added, and float would lose part of them at
    // high resolutions.
    double sum[3] = {0.0, 0.0, 0.0};
    double weights = 0.0;
    ForEachTexel(*environment,
                 [&](const float* d, float solidAngle, const float* texel)
                 {
                     const float cosine = d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2];
                     // Texels behind the surface add to neither sum, so they do not darken the
                     // mean.
                     if (cosine <= 0.0f)
                         return;
                     const double w = static_cast<double>(cosine) * solidAngle;
                     for (int c = 0; c < 3; ++c)
                         sum[c] += w * KitSanitised(texel[c]);
                     weights += w;
                 });
    if (weights <= 0.0)
        return;
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<float>(sum[c] / weights);
}

// Walks the cube twice: first to total the relative solid angles, then to project with them scaled
// to the whole sphere. A uniform environment of 1 gives a constant term of 4π · 0.28209 ≈ 3.545,
// while its linear terms cancel out to about 0.
void EnvironmentL1(const EmissiveEnvironment* environment, float sh[12])
{
    for (int i = 0; i < 12; ++i)
        sh[i] = 0.0f;
    // An unusable environment leaves all twelve terms 0, so callers can use the result without a
    // check of their own.
    if (!UsableEnvironment(environment))
        return;
    // Solid angles normalised to the sphere's 4π, so a uniform environment gives exact terms.
    double total = 0.0;
    ForEachTexel(*environment, [&](const float*, float solidAngle, const float*) { total += solidAngle; });
    const double scale = 4.0 * 3.14159265358979323846 / total;
    const double y0 = 0.28209479177387814, y1 = 0.48860251190291992;
    double acc[12] = {};
    ForEachTexel(*environment,
                 [&](const float* d, float solidAngle, const float* texel)
                 {
                     const double w = scale * solidAngle;
                     for (int c = 0; c < 3; ++c)
                     {
                         const double l = KitSanitised(texel[c]) * w;
                         acc[c * 4 + 0] += l * y0;
                         acc[c * 4 + 1] += l * y1 * d[0];
                         acc[c * 4 + 2] += l * y1 * d[1];
                         acc[c * 4 + 3] += l * y1 * d[2];
                     }
                 });
    for (int i = 0; i < 12; ++i)
        sh[i] = static_cast<float>(acc[i]);
}

// Adds into `gathered` and does not clear it, so Solve can call it once for its own form factors
// and again for each linked source. A receiver split over several runs still gets the right total;
// grouping only affects speed.
void GatherBounce(const FormFactor* formFactors, size_t count, const float* radiosity, float* gathered)
{
    // The precompute writes a receiver's form factors together: each run of one receiver is
    // summed in registers and stored once, rather than read and written back per form factor.
    size_t f = 0;
    while (f < count)
    {
        const uint32_t to = formFactors[f].to;
        float r = 0.0f, g = 0.0f, b = 0.0f;
        for (; f < count && formFactors[f].to == to; ++f)
        {
            const float w = formFactors[f].weight;
            // Widened to size_t before the multiplication, so the index times 3 cannot wrap in 32
            // bits.
            const float* from = radiosity + size_t{formFactors[f].from} * 3;
            r += w * from[0];
            g += w * from[1];
            b += w * from[2];
        }
        float* out = gathered + size_t{to} * 3;
        out[0] += r;
        out[1] += g;
        out[2] += b;
    }
}

// Picks the alpha byte first, then scales the colour by the multiplier that byte really stands
// for. Linear target, range 5, colour (1.25, 0.5, 0): the peak is 0.25, alpha is ceil(63.75) = 64,
// the multiplier is 5 · 64 / 255 ≈ 1.255, and the colour bytes are 254, 102 and 0.
void EncodeRGBM(const float rgb[3], float range, bool linear, uint8_t out[4])
{
    const float exponent = linear ? 1.0f : 1.0f / 2.2f;
    float c[3];
    // Channels above the range are cut to it one by one, so a very bright colour can shift in hue.
    for (int k = 0; k < 3; ++k)
        c[k] = std::min(KitSanitised(rgb[k]), range);
    const float peak = std::max({c[0], c[1], c[2]}) / range;
    // Written as a negated comparison so that a NaN range also ends here, as four zero bytes.
    if (!(range > 0.0f) || peak <= 0.0f)
    {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // The smallest stored multiplier that still covers the brightest channel.
    const float alpha = std::ceil(std::pow(peak, 1.0f / exponent) * 255.0f);
    // The lower bound of 1 keeps the multiplier above 0 for very dark colours, since the channels
    // are divided by it below.
    out[3] = static_cast<uint8_t>(std::clamp(alpha, 1.0f, 255.0f));
    // Uses the rounded byte rather than the exact alpha, so the colour bytes make up for the
    // rounding of the multiplier.
    const float multiplier = range * std::pow(static_cast<float>(out[3]) / 255.0f, exponent);
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<uint8_t>(std::clamp(std::lround(c[k] / multiplier * 255.0f), 0L, 255L));
}

// ---- Systems ----

void BaseSystem::CountDownUpdate()
{
    // A failed exchange reloads `counter`, so a value set by another thread meanwhile is
    // respected: 3 becomes 2, while 0 and -1 never enter the loop.
    int counter = m_UpdateCounter.load();
    while (counter > 0 && !m_UpdateCounter.compare_exchange_weak(counter, counter - 1))
    {
    }
}

CpuSystem::CpuSystem(int precisionHint) : m_PrecisionHint(precisionHint) {}

CpuSystem::~CpuSystem()
{
    // The system owns the textures in its slots and hands them back through Release, not delete.
    for (IGpuTexture*& texture : m_OutputTextures)
    {
        if (texture != nullptr)
            texture->Release();
        texture = nullptr;
    }
}

int CpuSystem::GetOutputWidth() const
{
    // The size reads as 0 until Init has succeeded, because m_Core is set only after its checks
    // pass.
    return m_Core != nullptr ? m_Core->header.outputWidth : 0;
}

int CpuSystem::GetOutputHeight() const
{
    return m_Core != nullptr ? m_Core->header.outputHeight : 0;
}

bool CpuSystem::HasDirectionalOutput() const
{
    // Bit 0 of the output flags asks for the directional texture; the other bits are not looked at
    // here.
    return m_Core != nullptr && (m_Core->header.outputFlags & 1u) != 0;
}

namespace
{
// Bounds each side of the output, which limits one solution buffer to 4096 · 4096 · 4 = 67,108,864
// bytes.
constexpr int kKitMaxOutputSide = 4096;

// Returns false so that a failed check can set its message and leave Init in one statement.
bool KitFail(std::string& error, const char* text)
{
    error = text;
    return false;
}

// The entry of `id` in a list of records kept per source system, added at the end when new.
template<class Source>
Source& SourceEntry(std::vector<Source>& sources, GeoGuid id)
{
    for (Source& source : sources)
        if (source.system == id)
            return source;
    // Growing the vector can move its records, so a reference from an earlier call must not be
    // used after this one. Both callers finish with an entry before they ask for the next.
    sources.emplace_back();
    sources.back().system = id;
    return sources.back();
}
} // namespace

// Runs its checks before it changes a member, so a failed call leaves the system as it was. Solve
// indexes the blocks without checking again, which makes each test here a precondition of the
// solve. The core and workspace are kept by pointer and must outlive the system's use of them.
bool CpuSystem::Init(const RadSystemCore* core, const InputWorkspace* workspace,
                     const PrecomputedVisibilityData* visibility, IGpuTextureAllocator* allocator, TextureFormat format,
                     std::string& error)
{
    if (core == nullptr || workspace == nullptr)
        return KitFail(error, "no radiosity core or input workspace");
    const RadSystemCoreHeader& h = core->header;
    if (!(core->header.systemId == workspace->header.systemId))
        return KitFail(error, "the input workspace belongs to another system");
    if (h.outputWidth < 1 || h.outputHeight < 1 || h.outputWidth > kKitMaxOutputSide ||
        h.outputHeight > kKitMaxOutputSide)
        return KitFail(error, "output size out of range");
    if (h.albedoWidth < 0 || h.albedoHeight < 0 || h.albedoWidth > Geo::kMaxTextureSide ||
        h.albedoHeight > Geo::kMaxTextureSide)
        return KitFail(error, "albedo size out of range");
    size_t pointCount = 0, clusterCount = 0, normalCount = 0, weightCount = 0, formFactorCount = 0;
    const InputPoint* points = BlockRecords<InputPoint>(workspace->blocks[kIwsPoints], pointCount);
    const InputCluster* clusters = BlockRecords<InputCluster>(workspace->blocks[kIwsClusters], clusterCount);
    const ClusterNormal* normals = BlockRecords<ClusterNormal>(core->blocks[kRscClusterNormals], normalCount);
    const TexelWeights* weights = BlockRecords<TexelWeights>(core->blocks[kRscTexelWeights], weightCount);
    const KitBlock& formFactorBlock = workspace->blocks[kIwsFormFactors];
    // The form factors come in two layouts: plain records between this system's own clusters, or
    // linked records that also name the source system. Just one of the two pointers is filled.
    const bool linked = formFactorBlock.type == kFormFactorBlockLinked;
    const FormFactor* formFactors = linked ? nullptr : BlockRecords<FormFactor>(formFactorBlock, formFactorCount);
    size_t linkedCount = 0;
    const LinkedFormFactor* linkedFactors =
        linked ? BlockRecords<LinkedFormFactor>(formFactorBlock, linkedCount) : nullptr;
    if (h.clusterCount < 1 || clusterCount != static_cast<size_t>(h.clusterCount) || normalCount != clusterCount)
        return KitFail(error, "cluster counts disagree");
    if (weightCount != static_cast<size_t>(h.outputWidth) * static_cast<size_t>(h.outputHeight))
        return KitFail(error, "texel weights do not cover the output");
    // A slot with weight 0 may hold any cluster index, because Solve skips it before using the
    // index.
    for (size_t i = 0; i < weightCount; ++i)
        for (int k = 0; k < 2; ++k)
            if (!std::isfinite(weights[i].weight[k]) ||
                (weights[i].weight[k] != 0.0f && weights[i].cluster[k] >= clusterCount))
                return KitFail(error, "a texel weight names a missing cluster");
    // Added in 64 bits, so a large first point plus its count cannot wrap round to a small number
    // and pass.
    for (size_t i = 0; i < clusterCount; ++i)
        if (static_cast<uint64_t>(clusters[i].firstPoint) + clusters[i].pointCount > pointCount)
            return KitFail(error, "a cluster names missing points");
    for (size_t i = 0; i < formFactorCount; ++i)
        if (formFactors[i].from >= clusterCount || formFactors[i].to >= clusterCount ||
            !std::isfinite(formFactors[i].weight))
            return KitFail(error, "a form factor names a missing cluster");
    for (size_t i = 0; i < linkedCount; ++i)
    {
        const LinkedFormFactor& f = linkedFactors[i];
        // A zero GUID means this system, the same as its own id. For another system's cluster only
        // the receiver can be checked now; the source index is covered later through
        // clustersNeeded.
        const bool own = f.fromSystem.IsZero() || f.fromSystem == h.systemId;
        if (f.to >= clusterCount || (own && f.from >= clusterCount) || !std::isfinite(f.weight))
            return KitFail(error, "a form factor names a missing cluster");
    }
    // Visibility holds one byte per input point, in the order of the points.
    if (visibility != nullptr && visibility->byteCount != pointCount)
        return KitFail(error, "visibility does not cover the input points");

    m_Core = core;
    m_Workspace = workspace;
    m_Visibility = visibility;
    m_Id = h.systemId;
    m_ClusterNormals.assign(clusterCount * 3, 0.0f);
    // Clusters count as fully open to the environment unless visibility data says otherwise below.
    m_ClusterVisibility.assign(clusterCount, 1.0f);
    m_ClusterLight.assign(clusterCount * 3, 0.0f);
    (void)points;
    // With a linked block the pointer is null and the count 0, so this only empties the list and
    // the loop below refills it.
    m_OwnFormFactors.assign(formFactors, formFactors + formFactorCount);
    m_LinkedSources.clear();
    for (size_t i = 0; i < linkedCount; ++i)
    {
        const LinkedFormFactor& f = linkedFactors[i];
        const FormFactor record = {f.from, f.to, f.weight};
        if (f.fromSystem.IsZero() || f.fromSystem == h.systemId)
        {
            m_OwnFormFactors.push_back(record);
            continue;
        }
        LinkedSource& source = SourceEntry(m_LinkedSources, f.fromSystem);
        source.formFactors.push_back(record);
        // Highest source index plus one: records naming clusters 3, 7 and 2 give 8. FindTickSource
        // compares this with the source's size, which stands in for a check of each record.
        source.clustersNeeded = std::max(source.clustersNeeded, uint64_t{f.from} + 1);
    }
    for (size_t i = 0; i < clusterCount; ++i)
    {
        float n[3] = {normals[i].normal[0], normals[i].normal[1], normals[i].normal[2]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A normal of zero or non-finite length is stored as zero, and such a cluster gets no
        // environment light.
        for (int k = 0; k < 3; ++k)
            m_ClusterNormals[i * 3 + k] = std::isfinite(length) && length > 0.0f ? n[k] / length : 0.0f;
        if (visibility != nullptr && clusters[i].pointCount > 0)
        {
            uint32_t sum = 0;
            for (uint32_t p = 0; p < clusters[i].pointCount; ++p)
                sum += visibility->Bytes()[clusters[i].firstPoint + p];
            // Mean of the points' bytes scaled to 0 to 1: four points of 255, 255, 0 and 0 give
            // 510 / 1020 = 0.5.
            m_ClusterVisibility[i] = static_cast<float>(sum) / (255.0f * static_cast<float>(clusters[i].pointCount));
        }
    }
    const size_t outputBytes = weightCount * 4;
    m_Solution[ENLIGHTEN_OUTPUT_IRRADIANCE].assign(outputBytes, 0);
    // The texture is optional: without an allocator the system still solves into m_Solution, and
    // PublishSolution skips an empty slot. The caller's format applies to irradiance only, as the
    // directional output holds plain RGBA8 bytes.
    AllocateSolutionSpace(allocator, ENLIGHTEN_OUTPUT_IRRADIANCE, format);
    if (HasDirectionalOutput())
    {
        m_Solution[ENLIGHTEN_OUTPUT_DIRECTIONAL].assign(outputBytes, 0);
        AllocateSolutionSpace(allocator, ENLIGHTEN_OUTPUT_DIRECTIONAL, TextureFormat_RGBA8);
    }
    return true;
}

// Replaces what the slot held. The old texture is released even when Create returns null, and the
// slot is then empty.
IGpuTexture* CpuSystem::AllocateSolutionSpace(IGpuTextureAllocator* allocator, int outputType, TextureFormat format)
{
    if (allocator == nullptr || outputType < 0 || outputType >= kOutputTextureTypeCount)
        return nullptr;
    IGpuTexture* texture = allocator->Create(GetOutputWidth(), GetOutputHeight(), format);
    if (m_OutputTextures[outputType] != nullptr)
        m_OutputTextures[outputType]->Release();
    m_OutputTextures[outputType] = texture;
    return texture;
}

// Runs after PublishSolution, which sets the pending flags. A flag is cleared even if its texture
// has no updater, so it does not linger into later calls.
void CpuSystem::UpdateGpuTexture()
{
    for (int type = 0; type < kOutputTextureTypeCount; ++type)
    {
        if (!m_UpdatePending[type])
            continue;
        if (m_OutputTextures[type] != nullptr && m_OutputTextures[type]->GetUpdater() != nullptr)
            m_OutputTextures[type]->GetUpdater()->Update();
        m_UpdatePending[type] = false;
    }
}

namespace
{
// Clusters without albedo data reflect half the light.
constexpr float kDefaultAlbedo = 0.5f;

// The standard sRGB decoding curve, linear near black and a power above that: byte 128 gives about
// 0.216, not 0.5.
float GammaByteToLinear(uint8_t value)
{
    const float x = value / 255.0f;
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}
} // namespace

// Clears both copies first, so a null buffer puts the system back on the defaults instead of
// keeping old colours. Solve reads these vectors directly, so the call must not overlap a solve of
// the same system.
void BaseSystem::SetAlbedoData(SystemAlbedoData data)
{
    m_AlbedoColours.clear();
    m_EmissiveColours.clear();
    if (data.albedoBuffer != nullptr)
        m_AlbedoColours.assign(data.albedoBuffer->Colours(),
                               data.albedoBuffer->Colours() + size_t{data.albedoBuffer->clusterCount} * 4);
    if (data.emissiveBuffer != nullptr)
        m_EmissiveColours.assign(data.emissiveBuffer->Colours(),
                                 data.emissiveBuffer->Colours() + size_t{data.emissiveBuffer->clusterCount} * 4);
}

// Produces two results per cluster. m_ClusterLight is what the texels show: environment and
// gathered light, without the direct light. m_ClusterRadiosity is what the cluster passes on next
// tick: reflected direct and gathered light plus emission, without the environment.
void CpuSystem::Solve(const EmissiveEnvironment* environment, const std::vector<KitLight>& lights, float bounceScale,
                      float outputScale)
{
    if (m_Core == nullptr)
        return;
    // Scales from stored settings: one that is negative or not a number passes no light.
    const float bounce = bounceScale > 0.0f ? bounceScale : 0.0f;
    const float output = outputScale > 0.0f ? outputScale : 0.0f;
    const size_t clusterCount = m_ClusterVisibility.size();
    size_t pointCount = 0, inputClusterCount = 0;
    const InputPoint* points = BlockRecords<InputPoint>(m_Workspace->blocks[kIwsPoints], pointCount);
    const InputCluster* clusters = BlockRecords<InputCluster>(m_Workspace->blocks[kIwsClusters], inputClusterCount);
    // Buffers made for other data than the system's are ignored whole.
    const uint8_t* albedo = m_AlbedoColours.size() == clusterCount * 4 ? m_AlbedoColours.data() : nullptr;
    const uint16_t* emissive = m_EmissiveColours.size() == clusterCount * 4 ? m_EmissiveColours.data() : nullptr;
    // Starts from black when the size does not match, so the first solve gathers nothing from the
    // system's own clusters; a size that matches keeps last tick's light.
    if (m_ClusterRadiosity.size() != clusterCount * 3)
        m_ClusterRadiosity.assign(clusterCount * 3, 0.0f);

    // Cleared on each solve because the lights are added into it below.
    m_PointLight.assign(pointCount * 3, 0.0f);
    // Each light is prepared once here, outside the loops that visit every light for every input
    // point.
    std::vector<PreparedLight> prepared;
    prepared.reserve(lights.size());
    for (const KitLight& light : lights)
        prepared.push_back(PrepareLight(light));
    // Light gathered from the other clusters' radiosity of the last tick: one bounce per tick.
    std::vector<float> gathered(clusterCount * 3, 0.0f);
    // Must finish before the cluster loop, which overwrites m_ClusterRadiosity in place. Gathering
    // inside that loop would mix this tick's values with the last one's, depending on cluster
    // order.
    GatherBounce(m_OwnFormFactors.data(), m_OwnFormFactors.size(), m_ClusterRadiosity.data(), gathered.data());
    // And from the systems this one faces, as they stood when the tick began.
    for (const LinkedSource& source : m_LinkedSources)
        if (source.found != nullptr)
            GatherBounce(source.formFactors.data(), source.formFactors.size(), source.found->m_TickRadiosity.data(),
                         gathered.data());

    for (size_t i = 0; i < clusterCount; ++i)
    {
        float direct[3] = {0.0f, 0.0f, 0.0f};
        if (!lights.empty() && i < inputClusterCount && clusters[i].pointCount > 0)
        {
            for (uint32_t p = 0; p < clusters[i].pointCount; ++p)
            {
                const size_t index = size_t{clusters[i].firstPoint} + p;
                const InputPoint& point = points[index];
                for (const PreparedLight& light : prepared)
                {
                    float rgb[3];
                    LightInputPoint(light, point.position, point.normal, rgb);
                    for (int k = 0; k < 3; ++k)
                    {
                        direct[k] += rgb[k];
                        m_PointLight[index * 3 + static_cast<size_t>(k)] += rgb[k];
                    }
                }
            }
            // The cluster's direct light is the mean over its points, while m_PointLight keeps
            // each point's own value.
            for (float& d : direct)
                d /= static_cast<float>(clusters[i].pointCount);
        }
        float* out = &m_ClusterLight[i * 3];
        EnvironmentIrradiance(environment, &m_ClusterNormals[i * 3], out);
        for (int k = 0; k < 3; ++k)
        {
            // Visibility dims only the environment, since it tells how much of it reaches the
            // cluster. The output scale is applied here alone, so it changes what is shown but not
            // the light carried into the next tick.
            out[k] = (out[k] * m_ClusterVisibility[i] + gathered[i * 3 + k]) * output;
            const float a = albedo != nullptr ? GammaByteToLinear(albedo[i * 4 + k]) : kDefaultAlbedo;
            const float e = emissive != nullptr ? emissive[i * 4 + k] / 4096.0f : 0.0f;
            // The bounce scale affects reflected light but not emission. With scale 1, albedo 0.5,
            // direct 0.8, gathered 0.2 and emission 0.1 this gives 0.5 · 1.0 + 0.1 = 0.6.
            const float radiosity = bounce * a * (direct[k] + gathered[i * 3 + k]) + e;
            // A runaway value (form factors summing above 1) stays finite.
            m_ClusterRadiosity[i * 3 + k] = std::isfinite(radiosity) ? std::min(radiosity, 65504.0f) : 0.0f;
            if (!std::isfinite(out[k]))
                out[k] = 0.0f;
        }
    }
    size_t texelCount = 0;
    const TexelWeights* weights = BlockRecords<TexelWeights>(m_Core->blocks[kRscTexelWeights], texelCount);
    IGpuTextureUpdater* updater = m_OutputTextures[ENLIGHTEN_OUTPUT_IRRADIANCE] != nullptr
                                      ? m_OutputTextures[ENLIGHTEN_OUTPUT_IRRADIANCE]->GetUpdater()
                                      : nullptr;
    // Without an updater the texels are still encoded, with range 5 and the 1/2.2 exponent, so
    // GetSolution has data even when there is no texture.
    const float range = updater != nullptr ? updater->GetRgbmRange() : 5.0f;
    const bool linear = updater != nullptr && updater->IsLinearColourSpace();
    uint8_t* out = m_Solution[ENLIGHTEN_OUTPUT_IRRADIANCE].data();
    for (size_t t = 0; t < texelCount; ++t, out += 4)
    {
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 2; ++k)
        {
            const float w = weights[t].weight[k];
            // This skip is required, not just faster: Init accepts any cluster index beside a zero
            // weight.
            if (w == 0.0f)
                continue;
            const float* light = &m_ClusterLight[weights[t].cluster[k] * 3];
            for (int c = 0; c < 3; ++c)
                rgb[c] += w * light[c];
        }
        EncodeRGBM(rgb, range, linear, out);
    }
    if (!HasDirectionalOutput())
        return;
    // The environment's dominant direction, the same for every texel of the system.
    float sh[12];
    EnvironmentL1(environment, sh);
    float d[3];
    // Mixes the x, y and z terms of red (from 1), green (from 5) and blue (from 9) into one
    // direction, with channel weights that add up to 1.
    for (int k = 0; k < 3; ++k)
        d[k] = 0.2126f * sh[1 + k] + 0.7152f * sh[5 + k] + 0.0722f * sh[9 + k];
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Used when the environment has no dominant direction, as when it is black or missing; alpha 0
    // marks that case and 255 a real direction.
    uint8_t texel[4] = {128, 128, 128, 0};
    if (length > 0.0f)
    {
        // Maps -1 to 1 onto 0 to 255: straight up, (0, 1, 0), becomes 128, 255, 128.
        for (int k = 0; k < 3; ++k)
            texel[k] = static_cast<uint8_t>(std::lround((d[k] / length * 0.5f + 0.5f) * 255.0f));
        texel[3] = 255;
    }
    uint8_t* dir = m_Solution[ENLIGHTEN_OUTPUT_DIRECTIONAL].data();
    for (size_t t = 0; t < texelCount; ++t, dir += 4)
        std::memcpy(dir, texel, 4);
}

namespace
{
// The loaded system of that GUID other than `self`, when the radiosity it kept for the tick
// covers the clusters a reader names; otherwise null.
const CpuSystem* FindTickSource(const std::vector<CpuSystem*>& systems, GeoGuid id, uint64_t clustersNeeded,
                                const CpuSystem* self)
{
    // The first system with a matching id decides; if its copy is too short the answer is null and
    // the search stops. A system that had not solved before the tick keeps an empty copy, so it is
    // turned down as well.
    for (const CpuSystem* system : systems)
        if (system != self && system->GetId() == id)
            return system->GetTickRadiosity().size() / 3 >= clustersNeeded ? system : nullptr;
    return nullptr;
}
} // namespace

// Call it after the systems have kept their radiosity for the tick, because the size of that copy
// decides whether a source is accepted. It passes itself as `self`, so it cannot be its own linked
// source.
void CpuSystem::FindLinkedSystems(const std::vector<CpuSystem*>& systems)
{
    for (LinkedSource& source : m_LinkedSources)
        source.found = FindTickSource(systems, source.system, source.clustersNeeded, this);
}

// Solve skips a null source, so a solve without a new FindLinkedSystems simply lacks the other
// systems' light.
void CpuSystem::ForgetLinkedSystems()
{
    for (LinkedSource& source : m_LinkedSources)
        source.found = nullptr;
}

// Outputs without a texture, a solution or a writable pointer are passed over, and their pending
// flag is left alone.
void CpuSystem::PublishSolution()
{
    const size_t rowBytes = static_cast<size_t>(GetOutputWidth()) * 4u;
    for (int type = 0; type < kOutputTextureTypeCount; ++type)
    {
        if (m_OutputTextures[type] == nullptr || m_Solution[type].empty())
            continue;
        IGpuTextureUpdater* updater = m_OutputTextures[type]->GetUpdater();
        auto* target = updater != nullptr ? static_cast<uint8_t*>(updater->GetCpuAccessiblePointer(0)) : nullptr;
        if (target == nullptr)
            continue;
        const size_t pitch = updater->GetRowPitch();
        // Copied row by row because the texture's rows may be padded: a width of 100 has 400 bytes
        // of texels, but the pitch could be 512.
        for (int y = 0; y < GetOutputHeight(); ++y)
            std::memcpy(target + static_cast<size_t>(y) * pitch, m_Solution[type].data() + y * rowBytes, rowBytes);
        m_UpdatePending[type] = true;
    }
}

// ---- Probe sets ----

bool BaseProbeSet::Init(const RadProbeSetCore* core, const void* positions, size_t positionCount, int shOrder,
                        ProbeOutput output, std::string& error)
{
    (void)positions;
    if (core == nullptr)
        return KitFail(error, "no probe-set core");
    const int count = core->header.probeCount;
    size_t weightCount = 0;
    // Called only for the record count; the records themselves are read again in Solve.
    BlockRecords<ProbeWeights>(core->blocks[kRpcProbeWeights], weightCount);
    if (count < 0 || weightCount != static_cast<size_t>(count))
        return KitFail(error, "probe weights do not cover the probes");
    // Positions are optional and only their number is checked; the solve does not use them.
    if (positions != nullptr && positionCount != static_cast<size_t>(count))
        return KitFail(error, "probe positions do not match the probe count");
    if (shOrder < 1)
        return KitFail(error, "unsupported output order");
    size_t clusterWeightCount = 0;
    const ProbeClusterWeight* clusterWeights =
        BlockRecords<ProbeClusterWeight>(core->blocks[kRpcClusterWeights], clusterWeightCount);
    // Separates an empty block, which is allowed, from one that has bytes but gives no records.
    if (core->blocks[kRpcClusterWeights].length != 0 && clusterWeights == nullptr)
        return KitFail(error, "the cluster weights are not whole records");
    m_Sources.clear();
    for (size_t i = 0; i < clusterWeightCount; ++i)
    {
        const ProbeClusterWeight& w = clusterWeights[i];
        // Unlike a linked form factor, a zero GUID is refused here, because a probe set has no
        // clusters of its own for it to mean.
        if (w.probe >= static_cast<uint32_t>(count) || w.system.IsZero())
            return KitFail(error, "a cluster weight names a missing probe or system");
        for (float v : w.l1)
            if (!std::isfinite(v))
                return KitFail(error, "a cluster weight is not finite");
        SourceSystem& source = SourceEntry(m_Sources, w.system);
        source.weights.push_back(w);
        source.clustersNeeded = std::max(source.clustersNeeded, uint64_t{w.cluster} + 1);
    }
    m_Id = core->header.probeSetId;
    m_Core = core;
    m_ProbeCount = count;
    m_Output = output;
    // Twelve floats per probe: three channels of one constant and three linear terms. Zeroed, so
    // publishing before the first solve writes black.
    m_Solution.assign(static_cast<size_t>(count) * 12u, 0.0f);
    return true;
}

// The object ends its own life here, so it must have been constructed in memory that
// Geo::AlignedFree can free. It must not be deleted as well, nor touched after this call.
void BaseProbeSet::Release()
{
    this->~BaseProbeSet();
    Geo::AlignedFree(this);
}

void BaseProbeSet::CountDownUpdate()
{
    int counter = m_UpdateCounter.load();
    while (counter > 0 && !m_UpdateCounter.compare_exchange_weak(counter, counter - 1))
    {
    }
}

// Builds each probe's terms in three steps: the environment is assigned, the clusters' radiosity
// is added, and the total is converted to the engine's units. The first step overwrites the last
// result, so nothing builds up from tick to tick.
void BaseProbeSet::Solve(const EmissiveEnvironment* environment)
{
    float sh[12];
    EnvironmentL1(environment, sh);
    size_t count = 0;
    const ProbeWeights* weights =
        m_Core != nullptr ? BlockRecords<ProbeWeights>(m_Core->blocks[kRpcProbeWeights], count) : nullptr;
    for (size_t p = 0; p < count; ++p)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 4; ++k)
            {
                // Init checks the cluster weights for finite values but not these, so a bad one is
                // dropped here.
                const float w = std::isfinite(weights[p].l1[k]) ? weights[p].l1[k] : 0.0f;
                m_Solution[p * 12 + static_cast<size_t>(c * 4 + k)] = sh[c * 4 + k] * w;
            }
    for (const SourceSystem& source : m_Sources)
    {
        if (source.found == nullptr)
            continue;
        // FindSystems leaves a source null when its copy is shorter than the highest cluster
        // named, so each index below stays inside this array.
        const float* radiosity = source.found->GetTickRadiosity().data();
        for (const ProbeClusterWeight& w : source.weights)
        {
            const float* rgb = radiosity + size_t{w.cluster} * 3;
            float* out = &m_Solution[size_t{w.probe} * 12];
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 4; ++k)
                    out[c * 4 + k] += w.l1[k] * rgb[c];
        }
    }
    // The engine shades a probe-lit surface with the constant plus twice the linear terms
    // along the normal, in the units of the texels' irradiance (a uniform environment gives its
    // colour). The projection becomes that through the cosine lobe: Y0 for the constant and
    // Y1 · (2/3) / 2 for the linear terms.
    constexpr float kConstantToIrradiance = 0.282094792f, kLinearToIrradiance = 0.488602512f / 3.0f;
    // Every fourth value is a channel's constant. For a uniform environment of 1 and a weight of 1
    // it goes from about 3.545 to 3.545 · 0.2821 ≈ 1.
    for (size_t i = 0; i < m_Solution.size(); ++i)
        m_Solution[i] *= i % 4 == 0 ? kConstantToIrradiance : kLinearToIrradiance;
}

// No system is left out of the search, as a probe set is not one itself. Like FindLinkedSystems,
// it relies on the copies kept for this tick.
void BaseProbeSet::FindSystems(const std::vector<CpuSystem*>& systems)
{
    for (SourceSystem& source : m_Sources)
        source.found = FindTickSource(systems, source.system, source.clustersNeeded, nullptr);
}

void BaseProbeSet::ForgetSystems()
{
    for (SourceSystem& source : m_Sources)
        source.found = nullptr;
}

bool BaseProbeSet::PublishSolution()
{
    // The offset is tested for a negative value before the cast, and the sum is made in 64 bits.
    // With a capacity of 100 and an offset of 90, 10 probes fit and 11 are refused.
    if (m_Output.base == nullptr || m_Output.offset < 0 ||
        static_cast<uint64_t>(m_Output.offset) + static_cast<uint64_t>(m_ProbeCount) > m_Output.capacity)
        return false;
    // A set without probes has nothing to copy and may have a null data pointer, but still counts
    // as published.
    if (!m_Solution.empty())
        std::memcpy(static_cast<uint8_t*>(m_Output.base) +
                        static_cast<size_t>(m_Output.offset) * ProbeOutput::kEntryBytes,
                    m_Solution.data(), m_Solution.size() * sizeof(float));
    // Set after the copy, so a reader that gets true from GetAndClearUpdated finds the new values
    // already in the array.
    m_Updated.store(true);
    return true;
}
} // namespace Enlighten
