/*
 * Bakes a terrain's layer textures into two generated maps on the CPU: a base map of blended layer
 * colours and a smaller map of blended specular or metallic values. The weights come from
 * alphamaps that carry four layers each in their r, g, b and a channels, so layer k sits in
 * alphamap k / 4, channel k % 4. RecalculateBasemap does the work: it prepares one sampler per
 * layer, gathers the weights as bytes, steps through all of them in 16.16 fixed point and blends.
 * While loading it may run off the main thread, and AwakeFromLoad then uploads the result or
 * builds it anew. Later changes either rebuild at once or set m_BaseMapDirty for
 * RecalculateBasemapIfDirty.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Terrain/GeneratedTexture.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kSplatMapHideFlags = 61;
// Puts the whole weight on layer 0. With the zero fill of the other alphamaps, a fresh set of
// weights adds up to one on every texel.
const ColorRGBAf kFirstAlphamapFill(1.0f, 0.0f, 0.0f, 0.0f);
const ColorRGBAf kOtherAlphamapFill(0.0f, 0.0f, 0.0f, 0.0f);

void WarnObject(const char* message, int instanceID)
{
    DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, instanceID);
}

// The format must hold exactly one int conversion. A longer text is cut at 255 characters.
std::string SplatFormat(const char* format, int value)
{
    char text[256];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Overwrites the top mip with one colour and then updates the image data. The owner serves the
// error message alone.
void ClearAlphaMap(Texture2D& texture, const ColorRGBAf& color, int owner)
{
    ImageReference image;
    if (!texture.GetWriteImageReference(&image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", owner);
        return;
    }
    const int count = image.GetWidth() * image.GetHeight();
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(count), ColorRGBA32(color));
    texture.SetPixels32(0, pixels.data(), count);
    texture.UpdateImageData();
}

uint8_t SplatToByte(float value)
{
    // Written as a negated comparison so that NaN also ends here and never reaches the cast.
    if (!(value > 0.0f))
        return 0;
    // Rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    return value >= 1.0f ? 255 : static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// How one layer texture is stepped across the base map: 16.16 fixed point, power-of-two masks.
struct LayerSampler
{
    std::vector<ColorRGBA32> pixels;
    uint32_t width = 1, height = 1;
    // Coordinates hold the texel in the upper 16 bits and the fraction in the lower. A mask is
    // size * 65536 - 1, so a masked coordinate shifted right by 16 stays below the size. The
    // column restarts at startX on each base map row, while rowCoordinate moves on from row to
    // row.
    uint32_t stepX = 0, stepZ = 0, startX = 0, rowCoordinate = 0, maskX = 0, maskZ = 0;
};

// Tiles across the terrain along one axis; a zero, negative or non-finite tile size counts as one
// tile (the caller logs it).
double SplatTiles(float size, float tile, bool& bad)
{
    // Divided as doubles so that a zero tile size gives infinity or NaN, which the test below
    // catches. An infinite tile gives 0 and is caught as well.
    const double tiles = double(size) / double(tile);
    if (!std::isfinite(tiles) || !(tiles > 0.0) || !std::isfinite(double(tile)))
    {
        bad = true;
        return 1.0;
    }
    return std::min(tiles, 65536.0);
}

// Turns a texel coordinate, already scaled by 65536, into its place within one texture period.
// With mask 65535 the value -1 becomes 65535, so negative offsets wrap round to the far edge.
uint32_t SplatFixed(double value, uint32_t mask)
{
    if (!std::isfinite(value))
        return 0;
    // Wrapped into one texture period before the conversion, so no value overflows.
    const double period = double(mask) + 1.0;
    double wrapped = std::fmod(value, period);
    if (wrapped < 0.0)
        wrapped += period;
    // A tiny negative value plus the period can round to the period itself; for a power-of-two
    // size the mask turns that into 0.
    return static_cast<uint32_t>(wrapped) & mask;
}
} // namespace

// The texel loops below are arithmetic over every texel of maps up to 2048^2, for every layer.
// In the fuzz build the coverage pass traces each of their comparisons (most of their time
// there, seconds a load) and they steer the fuzzer nowhere: the branches that depend on the
// input are in their callers, which keep their coverage.
#if defined(__clang__)
#define ORVANE_SPLAT_TEXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define ORVANE_SPLAT_TEXEL_LOOP
#endif

// ---- Blends ----

ORVANE_SPLAT_TEXEL_LOOP uint32_t BlendBasemapTexelBytes(const uint8_t* weights, const ColorRGBA32* pixels, int layers)
{
    // Weights count as parts of 256, and each product is rounded down on its own. One layer of
    // weight 255 and value 255 therefore gives 65025 >> 8 = 254, not 255.
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < layers; ++k)
    {
        const uint32_t w = weights[k];
        if (w == 0)
            continue;
        sum[0] += (w * pixels[k].r) >> 8;
        sum[1] += (w * pixels[k].g) >> 8;
        sum[2] += (w * pixels[k].b) >> 8;
        sum[3] += (w * pixels[k].a) >> 8;
    }
    // Several layers' weights on one texel may add past 255: each channel saturates on its own
    // instead of carrying into the next one.
    const ColorRGBA32 out(uint8_t(std::min<uint32_t>(sum[0], 255)), uint8_t(std::min<uint32_t>(sum[1], 255)),
                          uint8_t(std::min<uint32_t>(sum[2], 255)), uint8_t(std::min<uint32_t>(sum[3], 255)));
    uint32_t packed = 0;
    // Copies the four bytes as they lie in memory, so the number depends on the machine's byte
    // order. The callers hand it straight to a ColorRGBA32.
    std::memcpy(&packed, &out, 4);
    return packed;
}

namespace
{
// x * rsqrt(x) with the estimate refined twice by Newton steps; 0 for 0.
float BlendSquareRoot(float x)
{
    // Without this, zero would give an infinite r and then 0 * infinity, a NaN. Negative and NaN
    // input also return 0.
    if (!(x > 0.0f))
        return 0.0f;
    float r = 1.0f / std::sqrt(x);
    r = r * (1.5f - 0.5f * x * r * r);
    r = r * (1.5f - 0.5f * x * r * r);
    return x * r;
}

uint8_t FloatChannel(float sumOfSquares)
{
    const float v = 255.0f * BlendSquareRoot(sumOfSquares);
    // Saturates before the cast, because weights that add up past one push the value above 255.
    // The fraction is dropped, not rounded.
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}
} // namespace

ORVANE_SPLAT_TEXEL_LOOP ColorRGBA32 BlendBasemapTexelFloat(const float* weights, const ColorRGBAf* pixels, int layers)
{
    float sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < layers; ++k)
    {
        const float w = weights[k];
        sum[0] += w * pixels[k].r * pixels[k].r;
        sum[1] += w * pixels[k].g * pixels[k].g;
        sum[2] += w * pixels[k].b * pixels[k].b;
        sum[3] += w * pixels[k].a * pixels[k].a;
    }
    return ColorRGBA32(FloatChannel(sum[0]), FloatChannel(sum[1]), FloatChannel(sum[2]), FloatChannel(sum[3]));
}

namespace
{
// The base map's texels, row by row (its state in plain arrays: each layer's current row of
// pixels and column coordinate, so that a texel costs the layers' loads and the blend).
ORVANE_SPLAT_TEXEL_LOOP void BlendBaseMapTexels(LayerSampler* samplers, int layers, const uint8_t* weights,
                                                uint32_t res, int B, bool floatBlend, ColorRGBA32* out)
{
    // The scratch arrays are made once per call and reused for every texel; allocating inside the
    // loops would cost far more than the blend.
    std::vector<ColorRGBA32> texel(static_cast<size_t>(layers));
    std::vector<ColorRGBAf> texelF(static_cast<size_t>(layers));
    std::vector<float> weightF(static_cast<size_t>(layers));
    std::vector<uint32_t> column(static_cast<size_t>(layers));
    std::vector<const ColorRGBA32*> pixelRow(static_cast<size_t>(layers));
    ColorRGBA32* const texels = texel.data();
    uint32_t* const columns = column.data();
    const ColorRGBA32** const rows = pixelRow.data();
    const size_t stride = size_t(layers);
    // Alphamap texels per base map texel in 16.16. With res 512 and B 1024 it is 32768, so two
    // neighbouring base map texels read the same alphamap texel. The weights are picked, not
    // interpolated.
    const uint32_t step = uint32_t((uint64_t(res) * 65536u) / uint32_t(B));
    const uint32_t lastTexel = res - 1;
    uint32_t v = 0;
    for (int r = 0; r < B; ++r, v += step)
    {
        for (int k = 0; k < layers; ++k)
        {
            const LayerSampler& s = samplers[k];
            columns[k] = s.startX;
            rows[k] = s.pixels.data() + size_t(s.rowCoordinate >> 16) * s.width;
        }
        const uint32_t alphaRowIndex = (v >> 16) < lastTexel ? (v >> 16) : lastTexel;
        // The weights are interleaved: layer k of a texel lies at (row * res + column) * layers +
        // k, the layout that the byte form of GetAlphamaps writes.
        const uint8_t* const alphaRow = weights + size_t(alphaRowIndex) * res * stride;
        uint32_t u = 0;
        for (int c = 0; c < B; ++c, u += step, ++out)
        {
            const uint32_t alphaColumn = (u >> 16) < lastTexel ? (u >> 16) : lastTexel;
            const uint8_t* const w = alphaRow + size_t(alphaColumn) * stride;
            for (int k = 0; k < layers; ++k)
            {
                texels[k] = rows[k][columns[k] >> 16];
                // The mask is what makes the texture repeat: a coordinate that runs past the right
                // edge comes back in at the left.
                columns[k] = (columns[k] + samplers[k].stepX) & samplers[k].maskX;
            }
            if (floatBlend)
            {
                for (int k = 0; k < layers; ++k)
                {
                    weightF[size_t(k)] = w[k] / 255.0f;
                    const ColorRGBA32& p = texels[k];
                    texelF[size_t(k)] = ColorRGBAf(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f);
                }
                *out = BlendBasemapTexelFloat(weightF.data(), texelF.data(), layers);
            }
            else
                *out = ColorRGBA32(BlendBasemapTexelBytes(w, texels, layers));
        }
        // Moves the samplers themselves on, so they are used up by one pass. A second call would
        // start at another row of the layer textures.
        for (int k = 0; k < layers; ++k)
            samplers[k].rowCoordinate = (samplers[k].rowCoordinate + samplers[k].stepZ) & samplers[k].maskZ;
    }
}

// One alphamap's channels into the interleaved byte weights (every texel of the map).
ORVANE_SPLAT_TEXEL_LOOP void InterleaveAlphamap(const ColorRGBA32* texel, size_t count, int channels, size_t layers,
                                                uint8_t* to)
{
    // Steps by the full layer count but writes just this alphamap's channels; the caller has
    // already moved the target to the first of them. With 6 layers the second alphamap fills bytes
    // 4 and 5 of every group of six.
    for (size_t t = 0; t < count; ++t, ++texel, to += layers)
    {
        const uint8_t bytes[4] = {texel->r, texel->g, texel->b, texel->a};
        for (int c = 0; c < channels; ++c)
            to[c] = bytes[c];
    }
}
} // namespace

// ---- Stored form ----

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    TRANSFER(texture);
    TRANSFER(normalMap);
    TRANSFER(tileSize);
    TRANSFER(tileOffset);
    TRANSFER(specularMetallic);
    TRANSFER(smoothness);
}

// The generated maps and the dirty flag are not stored; the load events build the maps again from
// the fields below.
template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Splats);
    TRANSFER(m_AlphaTextures);
    TRANSFER(m_AlphamapResolution);
    TRANSFER(m_BaseMapResolution);
    TRANSFER(m_ColorSpace);
    TRANSFER(m_MaterialRequiresMetallic);
    TRANSFER(m_MaterialRequiresSmoothness);
    transfer.Align();
}

INSTANTIATE_TEMPLATE_TRANSFER(SplatDatabase)

// ---- Helpers ----

int SplatDatabase::OwnerInstanceID() const
{
    return m_TerrainData != nullptr ? m_TerrainData->GetInstanceID() : 0;
}

// Loaded numbers may be anything, and both serve as texture sizes and divisors later, so each load
// event calls this first. The second call finds them in range and logs nothing.
void SplatDatabase::ClampLoadedResolutions()
{
    const int alpha = std::clamp(m_AlphamapResolution, kMinAlphamapResolution, kMaxAlphamapResolution);
    const int base = std::clamp(m_BaseMapResolution, kMinAlphamapResolution, kMaxAlphamapResolution);
    if (alpha != m_AlphamapResolution || base != m_BaseMapResolution)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "splatdatabase resolutions %d and %d clamped to %d and %d",
                      m_AlphamapResolution, m_BaseMapResolution, alpha, base);
        WarnObject(text, OwnerInstanceID());
        m_AlphamapResolution = alpha;
        m_BaseMapResolution = base;
    }
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || index >= GetAlphamapCount())
        return nullptr;
    return m_AlphaTextures[static_cast<size_t>(index)];
}

// The caller stores the result, which may be null. The texture is sized by m_AlphamapResolution,
// so that must already be clamped.
Texture2D* SplatDatabase::AllocateAlphamap(const ColorRGBAf& fill)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->InitTexture(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, Texture2D::kInitMipMaps, 1);
    texture->SetWrapMode(kTexWrapClamp);
    ClearAlphaMap(*texture, fill, OwnerInstanceID());
    char name[48];
    std::snprintf(name, sizeof(name), "SplatAlpha %u", unsigned(m_AlphaTextures.size()));
    texture->SetName(name);
    return texture;
}

// ---- Load events ----

void SplatDatabase::AwakeFromLoadThreaded()
{
    // Does the costly blend before the main thread gets the object. If a texture cannot be
    // resolved yet, nothing is built and AwakeFromLoad does it.
    ClampLoadedResolutions();
    RecalculateBasemap(true);
}

void SplatDatabase::AwakeFromLoad(AwakeFromLoadMode)
{
    // The clamp comes before CheckConsistency, which creates missing alphamaps at that resolution.
    ClampLoadedResolutions();
    CheckConsistency();
    // An instance ID of 0 marks a base map that the threaded build made and nobody has uploaded,
    // so the blend is not repeated. If CheckConsistency has just added an alphamap, the dirty flag
    // outlives this upload and a later RecalculateBasemapIfDirty rebuilds.
    if (m_BaseMap != nullptr && m_BaseMap->GetInstanceID() == 0)
        UploadBasemap();
    else
        RecalculateBasemap(false);
}

// Drops the two generated maps alone. The alphamaps are objects that the stored data refers to,
// and they stay.
void SplatDatabase::MainThreadCleanup()
{
    TerrainTextures::DestroyGenerated(m_BaseMap, m_BaseMapID);
    TerrainTextures::DestroyGenerated(m_SpecularMetallicMap, m_SpecularMetallicMapID);
}

// Fills gaps but never shortens the list: alphamaps beyond the needed count are kept, and the byte
// form of GetAlphamaps passes over them.
void SplatDatabase::CheckConsistency()
{
    const int needed = NeededAlphamaps();
    if (GetAlphamapCount() < needed)
        m_AlphaTextures.resize_initialized(static_cast<size_t>(needed), PPtr<Texture2D>());
    for (int i = 0; i < needed; ++i)
    {
        if (static_cast<Texture2D*>(m_AlphaTextures[static_cast<size_t>(i)]) != nullptr)
            continue;
        m_AlphaTextures[static_cast<size_t>(i)] = AllocateAlphamap(i == 0 ? kFirstAlphamapFill : kOtherAlphamapFill);
        m_BaseMapDirty = true;
    }
}

// Gate for the threaded build. One unresolved layer texture or alphamap puts off the whole build,
// whereas the main thread goes ahead and uses white for a missing layer.
bool SplatDatabase::CheckResourcesAvailable() const
{
    for (const SplatPrototype& layer : m_Splats)
        if (TerrainTextures::Resolve(layer.texture, true) == nullptr)
            return false;
    return CheckAlphamaps(false);
}

bool SplatDatabase::CheckAlphamaps(bool mainThread) const
{
    for (const PPtr<Texture2D>& alphamap : m_AlphaTextures)
        if (TerrainTextures::Resolve(alphamap, !mainThread) == nullptr)
            return false;
    return true;
}

// ---- Layers and resolutions ----

void SplatDatabase::SetSplatPrototypes(const dynamic_array<SplatPrototype>& layers)
{
    // Rounds up to whole alphamaps of four layers: 4 layers need 1, 5 need 2, none need 0.
    const size_t needed = (layers.size() + 3) / 4;
    while (m_AlphaTextures.size() < needed)
        m_AlphaTextures.push_back(AllocateAlphamap(m_AlphaTextures.empty() ? kFirstAlphamapFill : kOtherAlphamapFill));
    // Surplus alphamaps are destroyed before the list shrinks, since afterwards nothing here would
    // refer to them. Those that stay keep their texels, so the weights of a dropped layer are not
    // shared out among the rest.
    for (size_t i = needed; i < m_AlphaTextures.size(); ++i)
        if (Texture2D* surplus = m_AlphaTextures[i])
            DestroySingleObject(surplus);
    m_AlphaTextures.resize_initialized(needed, PPtr<Texture2D>());
    m_Splats.assign(layers.begin(), layers.end());
    RecalculateBasemap(false);
}

// Throws the painted weights away instead of resampling them: every alphamap is resized and
// refilled, which gives the whole terrain back to layer 0.
void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = std::clamp(resolution, kMinAlphamapResolution, kMaxAlphamapResolution);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i];
        if (texture == nullptr)
            continue;
        texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32,
                                  Texture2D::kInitMipMaps);
        ClearAlphaMap(*texture, i == 0 ? kFirstAlphamapFill : kOtherAlphamapFill, OwnerInstanceID());
    }
    RecalculateBasemap(false);
}

// Loses nothing, unlike a change of the alphamap resolution, because the map is blended again from
// the same weights.
void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = std::clamp(resolution, kMinAlphamapResolution, kMaxAlphamapResolution);
    RecalculateBasemap(false);
}

void SplatDatabase::SetMaterialRequiresMetallic(bool required)
{
    // Marks the maps stale on a real change alone, so setting the same value repeatedly costs no
    // rebuild. The rebuild itself waits for RecalculateBasemapIfDirty or another recalculation.
    if (required != m_MaterialRequiresMetallic)
        m_BaseMapDirty = true;
    m_MaterialRequiresMetallic = required;
}

void SplatDatabase::SetMaterialRequiresSmoothness(bool required)
{
    if (required != m_MaterialRequiresSmoothness)
        m_BaseMapDirty = true;
    m_MaterialRequiresSmoothness = required;
}

// ---- Weights ----

bool SplatDatabase::CheckBlock(int x, int y, int width, int height, size_t count, const char* operation) const
{
    const int res = m_AlphamapResolution;
    // Compares x with res - width instead of adding x and width, which could overflow. With res
    // 512 and width 16, x = 496 passes and 497 fails. An empty block passes too.
    const bool inside = x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= res - width && y <= res - height;
    // Computed for a valid block alone, so a negative size is never converted to size_t.
    const size_t needed = inside ? size_t(width) * size_t(height) * m_Splats.size() : 0;
    if (inside && count >= needed)
        return true;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "%s: the block (%d, %d, %d x %d) is outside the %d x %d alphamaps of %s or the "
                  "array is too short",
                  operation, x, y, width, height, res, res,
                  m_TerrainData != nullptr ? m_TerrainData->GetName() : "terrain data");
    ErrorStringObject(text, OwnerInstanceID());
    return false;
}

// Writes the weights texel by texel with all layers of a texel together: with 6 layers, layer 5 of
// the block's first texel is at index 5. True means that the block fitted; the layers of an
// alphamap that could not be read come back as 0.
bool SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out, size_t outCount)
{
    if (!CheckBlock(x, y, width, height, outCount, "GetAlphamaps"))
        return false;
    const int layers = GetDepth();
    std::vector<ColorRGBAf> block(size_t(width) * size_t(height));
    for (int j = 0; j < GetAlphamapCount(); ++j)
    {
        Texture2D* texture = GetAlphaTexture(j);
        const bool read = texture != nullptr && texture->GetPixels(x, y, width, height, 0, block.data(), 0);
        if (texture == nullptr)
            ErrorStringObject(SplatFormat("splatdatabase alphamap %d is null", j).c_str(), OwnerInstanceID());
        // Channels in use in this alphamap: with 6 layers 4 in the first and 2 in the second. For
        // an alphamap past the last layer it is zero or negative, and the loop below writes
        // nothing.
        const int channels = std::min(4, layers - 4 * j);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                const ColorRGBAf& texel = block[size_t(r) * width + c];
                const float values[4] = {texel.r, texel.g, texel.b, texel.a};
                for (int k = 0; k < channels; ++k)
                    out[(size_t(r) * width + c) * layers + 4 * j + k] = read ? values[k] : 0.0f;
            }
    }
    return true;
}

// Takes the layout that the float GetAlphamaps returns. The values are stored as given, without
// scaling them to add up to one. A missing alphamap is logged and skipped while the others are
// still written.
bool SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* values, size_t valueCount)
{
    if (!CheckBlock(x, y, width, height, valueCount, "SetAlphamaps"))
        return false;
    const int layers = GetDepth();
    std::vector<ColorRGBAf> block(size_t(width) * size_t(height));
    for (int j = 0; j < GetAlphamapCount(); ++j)
    {
        Texture2D* texture = GetAlphaTexture(j);
        if (texture == nullptr)
        {
            ErrorStringObject(SplatFormat("splatdatabase alphamap %d is null", j).c_str(), OwnerInstanceID());
            continue;
        }
        const int channels = std::min(4, layers - 4 * j);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                // Channels without a layer are written as 0, so no old weight lingers there for a
                // layer added later.
                float v[4] = {0, 0, 0, 0};
                for (int k = 0; k < channels; ++k)
                    v[k] = values[(size_t(r) * width + c) * layers + 4 * j + k];
                block[size_t(r) * width + c] = ColorRGBAf(v[0], v[1], v[2], v[3]);
            }
        texture->SetPixels(x, y, width, height, width * height, block.data(), 0, 0);
        texture->UpdateImageData();
    }
    // Marks instead of rebuilding, so that many small edits in a row share one blend.
    m_BaseMapDirty = true;
    return true;
}

void SplatDatabase::GetAlphamaps(dynamic_array<uint8_t>& out, bool mainThread)
{
    // This first pass settles the resolution before any buffer is sized. Alphamap 0 decides: if
    // its width differs from the setting, the setting follows the texture. The others are then
    // compared with the settled value.
    for (int j = 0; j < GetAlphamapCount(); ++j)
    {
        Texture2D* texture = TerrainTextures::Resolve(m_AlphaTextures[size_t(j)], !mainThread);
        if (texture == nullptr)
            ErrorStringObject(SplatFormat("splatdatabase alphamap %d is null", j).c_str(), OwnerInstanceID());
        else if (texture->GetDataWidth() != m_AlphamapResolution)
        {
            if (j == 0)
            {
                WarnObject(SplatFormat("splatdatabase alphamap %d texture size doesn't match alphamap resolution "
                                       "setting: please resave the terrain asset.",
                                       j)
                               .c_str(),
                           OwnerInstanceID());
                m_AlphamapResolution =
                    std::clamp(texture->GetDataWidth(), kMinAlphamapResolution, kMaxAlphamapResolution);
            }
            else
                ErrorStringObject(
                    SplatFormat("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", j)
                        .c_str(),
                    OwnerInstanceID());
        }
    }
    const int layers = GetDepth();
    const size_t res = size_t(m_AlphamapResolution);
    // Zeroed in one fill: weights of an alphamap that is missing stay 0.
    out.resize_uninitialized(size_t(layers) * res * res);
    std::fill(out.begin(), out.end(), uint8_t(0));
    std::vector<ColorRGBA32> texels(res * res);
    // Alphamaps past the layers' last carry no channel of theirs: read, they cost a map each
    // and give nothing, and a list of them that bytes alone make long is unbounded work.
    const int used = std::min(GetAlphamapCount(), (layers + 3) / 4);
    for (int j = 0; j < used; ++j)
    {
        Texture2D* texture = TerrainTextures::Resolve(m_AlphaTextures[size_t(j)], !mainThread);
        // All sides must equal res because the texel buffer and the interleaving below assume res
        // * res texels.
        const bool valid = texture != nullptr && size_t(texture->GetDataWidth()) == res &&
                           size_t(texture->GetDataHeight()) == res &&
                           texture->GetPixels32(0, texels.data(), int(texels.size()));
        if (!valid)
        {
            ErrorStringObject(SplatFormat("splatdatabase alphamap %d is invalid", j).c_str(), OwnerInstanceID());
            std::fill(texels.begin(), texels.end(), ColorRGBA32());
        }
        // Here it is always 1 to 4, since used stops at the last alphamap that has a layer.
        const int channels = std::min(4, layers - 4 * j);
        InterleaveAlphamap(texels.data(), texels.size(), channels, size_t(layers), out.data() + size_t(4 * j));
    }
}

// ---- Generation ----

bool SplatDatabase::PrepareGeneratedMap(Texture2D*& map, int side)
{
    if (map == nullptr)
    {
        map = TerrainTextures::NewGenerated(false);
        int noID = 0;
        if (map != nullptr && !map->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1))
            TerrainTextures::DestroyGenerated(map, noID);
    }
    else if (map->GetDataWidth() != side || map->GetDataHeight() != side || map->GetDataFormat() != kTexFormatRGBA32 ||
             map->CountDataMipmaps() <= 1)
    {
        // Resizes the texture in place, so pointers to the map stay valid and it keeps its
        // instance ID.
        if (!map->ResizeWithFormat(side, side, kTexFormatRGBA32, Texture2D::kInitMipMaps))
            return false;
    }
    return map != nullptr;
}

// Builds both maps from the layers and weights as they are now. An early return leaves the dirty
// flag and m_ColorSpace as they were, so the need for a rebuild is not forgotten. A threaded run
// stops short of the upload.
void SplatDatabase::RecalculateBasemap(bool threaded)
{
    if (threaded && !CheckResourcesAvailable())
        return;
    const int B = m_BaseMapResolution;
    // A layer has a single specular value, so this map shows no more detail than the weights do.
    // Its side is a quarter of the base map's, at most the alphamaps': 1024 gives 256 when the
    // alphamaps are 256 or larger.
    const int S = std::min(B / 4, m_AlphamapResolution);
    if (!PrepareGeneratedMap(m_BaseMap, B) || !PrepareGeneratedMap(m_SpecularMetallicMap, std::max(S, 1)))
    {
        ErrorStringObject("Unable to create base map", OwnerInstanceID());
        return;
    }
    const Vector3f size =
        m_TerrainData != nullptr ? m_TerrainData->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    const int layers = GetDepth();

    // Layer samplers.
    std::vector<LayerSampler> samplers(static_cast<size_t>(layers));
    bool anySRGB = false;
    for (int k = 0; k < layers; ++k)
    {
        const SplatPrototype& layer = m_Splats[size_t(k)];
        LayerSampler& s = samplers[size_t(k)];
        Texture2D* texture = TerrainTextures::Resolve(layer.texture, threaded);
        bool badTile = false;
        const double tilesX = SplatTiles(size.x, layer.tileSize.x, badTile);
        // The y of a tile size or offset runs along the terrain's z axis.
        const double tilesZ = SplatTiles(size.z, layer.tileSize.y, badTile);
        if (badTile)
            ErrorStringObject(
                SplatFormat("TerrainData splat %d has an invalid tile size; one tile is used.", k).c_str(),
                OwnerInstanceID());
        if (texture == nullptr || texture->GetDataWidth() <= 0 || texture->GetDataHeight() <= 0)
        {
            ErrorStringObject(SplatFormat("TerrainData is missing splat texture %d.", k).c_str(), OwnerInstanceID());
            s.pixels.assign(1, ColorRGBA32(255, 255, 255, 255));
        }
        else
        {
            const int w = texture->GetDataWidth(), h = texture->GetDataHeight();
            // Base map texels that one tile covers, at least 1 so that the division below holds.
            const int bx = std::max(1, int(double(B) / tilesX));
            const int bz = std::max(1, int(double(B) / tilesZ));
            const int64_t ratio = (int64_t(w) * h) / (int64_t(bx) * bz);
            // Picks the mip whose texels come closest to base map texels; half the log2 of the
            // area ratio is the log2 of the side ratio. A 1024 x 1024 texture tiled 64 times over
            // a 1024 base map covers 16 x 16 texels: the ratio is 4096, its log2 is 12 and mip 6
            // is 16 x 16. This keeps a densely tiled texture from shimmering.
            int mip = ratio > 0 ? int(0.5 * std::log2(double(ratio))) : 0;
            mip = std::clamp(mip, 0, std::max(0, texture->CountDataMipmaps() - 1));
            const int m = std::max(1, GetTextureSizeAllowedMultiple(texture->GetDataFormat()));
            // m is at least 1, so a small mip never gets a width of 0, which would turn the mask
            // into all ones.
            s.width = uint32_t(std::max(w >> mip, m));
            s.height = uint32_t(std::max(h >> mip, m));
            s.pixels.assign(size_t(s.width) * s.height, ColorRGBA32());
            if (!texture->GetPixels32(mip, s.pixels.data(), int(s.pixels.size())))
            {
                ErrorStringObject("Failed to get pixels of splat texture", OwnerInstanceID());
                std::fill(s.pixels.begin(), s.pixels.end(), ColorRGBA32());
            }
            // A texture without alpha has no smoothness of its own, so the layer's constant goes
            // into every texel's alpha. It is rounded down, 0.5 to 127, and a non-finite value
            // counts as 0.
            if (m_MaterialRequiresSmoothness && !HasAlphaTextureFormat(texture->GetDataFormat()))
            {
                const float smooth = std::isfinite(layer.smoothness) ? std::clamp(layer.smoothness, 0.0f, 1.0f) : 0.0f;
                for (ColorRGBA32& p : s.pixels)
                    p.a = uint8_t(int(smooth * 255.0f));
            }
            anySRGB = anySRGB || texture->GetStoredColorSpace() == kTexColorSpaceSRGB;
            s.maskX = s.width * 65536u - 1u;
            s.maskZ = s.height * 65536u - 1u;
            // Layer texels per base map texel: 64 tiles of 16 texels over 1024 give 1.0, stored as
            // 65536. Whole periods fall away in SplatFixed, which changes nothing in a repeating
            // texture.
            s.stepX = SplatFixed(tilesX * s.width / B * 65536.0, s.maskX);
            s.stepZ = SplatFixed(tilesZ * s.height / B * 65536.0, s.maskZ);
            // The offset as a share of a tile, in texels: 7.5 on a tile of 15 with width 16 is 8
            // texels. A zero tile size makes this infinite or NaN, which SplatFixed turns into 0.
            const double offsetX = double(layer.tileOffset.x) / double(layer.tileSize.x) * s.width * 65536.0;
            const double offsetZ = double(layer.tileOffset.y) / double(layer.tileSize.y) * s.height * 65536.0;
            // Half a step further in, so that each sample is taken at the middle of its base map
            // texel and not at its edge.
            s.startX = (SplatFixed(offsetX, s.maskX) + s.stepX / 2) & s.maskX;
            s.rowCoordinate = (SplatFixed(offsetZ, s.maskZ) + s.stepZ / 2) & s.maskZ;
            continue;
        }
        // Reached for a missing texture alone. Its steps stay 0, so every base map texel reads the
        // single white pixel.
        s.width = s.height = 1;
        s.maskX = s.maskZ = 65535u;
    }

    const int activeColorSpace = threaded ? GetCachedActiveColorSpace() : GetActiveColorSpace();
    m_BaseMap->SetStoredColorSpaceNoDirtyNoApply(anySRGB ? kTexColorSpaceSRGB : kTexColorSpaceLinear);
    // Squaring is worthwhile only where stored colours are sRGB and lighting is linear; otherwise
    // the byte blend mixes the stored values directly.
    const bool floatBlend = anySRGB && activeColorSpace == kLinearColorSpace;

    dynamic_array<uint8_t> weights(kMemTempAlloc);
    GetAlphamaps(weights, !threaded);
    // Read after GetAlphamaps, which may have changed m_AlphamapResolution to fit the first
    // alphamap. An older value would not match the layout of the weights.
    const uint32_t res = uint32_t(m_AlphamapResolution);

    m_BaseMap->UnshareTextureData();
    m_SpecularMetallicMap->UnshareTextureData();
    // Starts out white, which is what a terrain without layers keeps.
    std::vector<ColorRGBA32> base(size_t(B) * B, ColorRGBA32(255, 255, 255, 255));
    if (layers > 0)
        BlendBaseMapTexels(samplers.data(), layers, weights.data(), res, B, floatBlend, base.data());
    m_BaseMap->SetPixels32(0, base.data(), int(base.size()));

    const int side = m_SpecularMetallicMap->GetDataWidth();
    std::vector<ColorRGBA32> specular(size_t(side) * side, ColorRGBA32());
    if (layers > 0)
    {
        std::vector<ColorRGBA32> colors(static_cast<size_t>(layers));
        for (int k = 0; k < layers; ++k)
        {
            const Vector4f& sm = m_Splats[size_t(k)].specularMetallic;
            // In the metallic case w is repeated in all three colour channels; otherwise x, y and
            // z are the specular colour.
            colors[size_t(k)] = m_MaterialRequiresMetallic
                                    ? ColorRGBA32(SplatToByte(sm.w), SplatToByte(sm.w), SplatToByte(sm.w), 255)
                                    : ColorRGBA32(SplatToByte(sm.x), SplatToByte(sm.y), SplatToByte(sm.z), 255);
        }
        // The same walk over the alphamaps as for the base map: res 512 and side 256 give 131072,
        // so every second texel is read.
        const uint32_t step = uint32_t((uint64_t(res) * 65536u) / uint32_t(side));
        uint32_t v = 0;
        for (int r = 0; r < side; ++r, v += step)
        {
            const size_t alphaRow = size_t(std::min(v >> 16, res - 1)) * res;
            uint32_t u = 0;
            for (int c = 0; c < side; ++c, u += step)
            {
                const uint8_t* w = weights.data() + (alphaRow + std::min(u >> 16, res - 1)) * size_t(layers);
                specular[size_t(r) * side + c] = ColorRGBA32(BlendBasemapTexelBytes(w, colors.data(), layers));
            }
        }
    }
    m_SpecularMetallicMap->SetPixels32(0, specular.data(), int(specular.size()));
    // The smaller mips are derived from the top level, so this has to follow SetPixels32 and
    // precede the upload.
    m_BaseMap->RebuildMipMap();
    m_SpecularMetallicMap->RebuildMipMap();
    if (!threaded)
        UploadBasemap();
    // Remembered because the choice of blend depends on it; GetBasemap rebuilds once the active
    // colour space differs.
    m_ColorSpace = activeColorSpace;
    m_BaseMapDirty = false;
}

void SplatDatabase::RecalculateBasemapIfDirty()
{
    if (m_BaseMapDirty)
        RecalculateBasemap(false);
}

void SplatDatabase::UploadBasemap()
{
    if (m_BaseMap == nullptr || m_SpecularMetallicMap == nullptr)
        return;
    // Happens once per base map: IDs, flags and wrap mode are set on the first upload, and later
    // ones merely send the pixels. The IDs are kept for MainThreadCleanup.
    if (m_BaseMap->GetInstanceID() == 0)
    {
        for (Texture2D* map : {m_BaseMap, m_SpecularMetallicMap})
        {
            if (map->GetInstanceID() == 0)
                Object::AllocateAndAssignInstanceID(map);
            map->SetHideFlags(kSplatMapHideFlags);
            map->SetWrapMode(kTexWrapClamp);
        }
        m_BaseMapID = m_BaseMap->GetInstanceID();
        m_SpecularMetallicMapID = m_SpecularMetallicMap->GetInstanceID();
    }
    m_BaseMap->AwakeFromLoad(kDefaultAwakeFromLoad);
    m_SpecularMetallicMap->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Follows a change of colour space but does not look at the dirty flag, so pending edits show up
// only after RecalculateBasemapIfDirty. Returns null while the map has not been uploaded.
Texture2D* SplatDatabase::GetBasemap()
{
    if (m_ColorSpace != GetActiveColorSpace())
        RecalculateBasemap(false);
    return m_BaseMap != nullptr && m_BaseMap->GetInstanceID() != 0 ? m_BaseMap : nullptr;
}

// Does not check the colour space itself; a rebuild started by GetBasemap refreshes this map too.
Texture2D* SplatDatabase::GetSpecularMetallicMap() const
{
    return m_SpecularMetallicMap != nullptr && m_SpecularMetallicMap->GetInstanceID() != 0 ? m_SpecularMetallicMap
                                                                                           : nullptr;
}
