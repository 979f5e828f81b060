#include "tools/content-builder/TerrainRecords.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr int kMaxTerrainResolution = 4097;
constexpr float kBandMargin = 0.04f;

bool Number(const rapidjson::Value& object, const char* name, float& out)
{
    if (!object.HasMember(name))
        return true;
    if (!object[name].IsNumber() || !std::isfinite(object[name].GetDouble()))
        return false;
    out = object[name].GetFloat();
    return true;
}

bool Numbers(const rapidjson::Value& object, const char* name, float* out, rapidjson::SizeType count)
{
    if (!object.HasMember(name))
        return true;
    const rapidjson::Value& v = object[name];
    if (!v.IsArray() || v.Size() != count)
        return false;
    for (rapidjson::SizeType i = 0; i < count; ++i)
    {
        if (!v[i].IsNumber() || !std::isfinite(v[i].GetDouble()))
            return false;
        out[i] = v[i].GetFloat();
    }
    return true;
}

// Weight of a band at height h: 1 inside, falling to 0 over the margin outside.
float BandWeight(float h, float low, float high)
{
    if (h < low)
        return std::max(0.0f, 1.0f - (low - h) / kBandMargin);
    if (h > high)
        return std::max(0.0f, 1.0f - (h - high) / kBandMargin);
    return 1.0f;
}
} // namespace

bool FillTerrainFromDescription(const rapidjson::Value& description, TerrainData& data, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a terrain description is an object";
        return false;
    }
    float resolution = 129, size[3] = {100, 20, 100};
    if (!Number(description, "resolution", resolution) || !Numbers(description, "size", size, 3) || resolution < 33 ||
        resolution > kMaxTerrainResolution || !(size[0] > 0 && size[1] > 0 && size[2] > 0))
    {
        error = "a terrain needs a resolution of 33.." + std::to_string(kMaxTerrainResolution) +
                " and a positive size [x, y, z]";
        return false;
    }
    Heightmap& map = data.GetHeightmap();
    map.SetResolution(int(resolution));
    map.SetSize(Vector3f(size[0], size[1], size[2]));

    std::function<float(int, int)> height = [](int, int) { return 0.0f; };
    const int last = map.GetWidth() - 1;
    if (description.HasMember("heights"))
    {
        const rapidjson::Value& h = description["heights"];
        if (!h.IsObject() || !h.HasMember("function") || !h["function"].IsString())
        {
            error = "terrain heights need a \"function\"";
            return false;
        }
        const std::string function = h["function"].GetString();
        float amplitude = 0.25f, periods[2] = {1, 1}, low = 0, high = 1, flat = 0;
        if (!Number(h, "amplitude", amplitude) || !Numbers(h, "periods", periods, 2) || !Number(h, "low", low) ||
            !Number(h, "high", high) || !Number(h, "height", flat))
        {
            error = "terrain height parameters are finite numbers";
            return false;
        }
        if (function == "sinusoid")
            height = [=](int x, int y)
            {
                const float twoPi = 6.28318531f;
                return 0.5f + amplitude * std::sin(twoPi * periods[0] * float(x) / float(last)) *
                                  std::cos(twoPi * periods[1] * float(y) / float(last));
            };
        else if (function == "ramp")
            height = [=](int x, int) { return low + (high - low) * float(x) / float(last); };
        else if (function == "flat")
            height = [=](int, int) { return flat; };
        else
        {
            error = "terrain height functions are sinusoid, ramp and flat";
            return false;
        }
    }
    const int w = map.GetWidth(), hgt = map.GetHeightResolution();
    std::vector<float> values(size_t(w) * size_t(hgt));
    for (int j = 0; j < hgt; ++j)
        for (int i = 0; i < w; ++i)
            values[size_t(j) * size_t(w) + size_t(i)] = height(i, j);
    if (!map.SetHeights(0, 0, w, hgt, values.data(), values.size(), false))
    {
        error = "the terrain heights were refused";
        return false;
    }

    if (!description.HasMember("paint"))
        return true;
    const rapidjson::Value& paint = description["paint"];
    SplatDatabase& splat = data.GetSplatDatabase();
    const int layers = splat.GetDepth();
    if (!paint.IsArray() || int(paint.Size()) != layers)
    {
        error = "terrain paint gives one [low, high] band per splat layer";
        return false;
    }
    std::vector<float> bands(size_t(layers) * 2);
    for (int k = 0; k < layers; ++k)
        if (!paint[rapidjson::SizeType(k)].IsArray() || paint[rapidjson::SizeType(k)].Size() != 2 ||
            !paint[rapidjson::SizeType(k)][0].IsNumber() || !paint[rapidjson::SizeType(k)][1].IsNumber())
        {
            error = "a terrain paint band is [low, high]";
            return false;
        }
        else
        {
            bands[size_t(k) * 2] = paint[rapidjson::SizeType(k)][0].GetFloat();
            bands[size_t(k) * 2 + 1] = paint[rapidjson::SizeType(k)][1].GetFloat();
        }
    // The alphamaps the source names, made the shape the splat database keeps.
    const int res = splat.GetAlphamapResolution();
    for (int j = 0; j < splat.GetAlphamapCount(); ++j)
    {
        Texture2D* texture = splat.GetAlphaTexture(j);
        if (texture == nullptr || !texture->InitTexture(res, res, kTexFormatARGB32, Texture2D::kInitMipMaps, 1))
        {
            error = "terrain alphamap " + std::to_string(j) + " is no texture";
            return false;
        }
    }
    if (splat.GetAlphamapCount() * 4 < layers)
    {
        error = "the terrain names too few alphamaps for its layers";
        return false;
    }
    std::vector<float> weights(size_t(res) * size_t(res) * size_t(layers));
    for (int r = 0; r < res; ++r)
        for (int c = 0; c < res; ++c)
        {
            const float u = (float(c) + 0.5f) / float(res), v = (float(r) + 0.5f) / float(res);
            const float h = map.GetInterpolatedHeight(u, v) / size[1];
            float* texel = &weights[(size_t(r) * size_t(res) + size_t(c)) * size_t(layers)];
            float sum = 0;
            for (int k = 0; k < layers; ++k)
                sum += texel[k] = BandWeight(h, bands[size_t(k) * 2], bands[size_t(k) * 2 + 1]);
            for (int k = 0; k < layers; ++k)
                texel[k] = sum > 0 ? texel[k] / sum : (k == 0 ? 1.0f : 0.0f);
        }
    if (!splat.SetAlphamaps(0, 0, res, res, weights.data(), weights.size()))
    {
        error = "the terrain painting was refused";
        return false;
    }
    for (int j = 0; j < splat.GetAlphamapCount(); ++j)
        splat.GetAlphaTexture(j)->RebuildMipMap();
    return true;
}
