/*
 * Turns a JSON terrain description into heights, detail counts, tree instances and splat weights,
 * and builds small meshes by name. FillTerrainFromDescription sizes and fills the heightmap first,
 * because details, trees and painting then read heights back from it as fractions of the height
 * size. Each step checks its part of the JSON and writes through the terrain's own databases; on
 * failure it returns false with a message in error, and what earlier steps wrote stays in the
 * TerrainData. BuildDetailRockMesh picks a mesh by name and shares no state with the terrain path.
 */
#include "tools/content-builder/TerrainRecords.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Upper bound on samples per heightmap side; the error text is built from the same constant, so
// the two stay in step.
constexpr int kMaxTerrainResolution = 4097;
// Measured as a fraction of the height size, like the bands themselves: on a terrain 20 high the
// blend reaches 0.8 units past a band's edge.
constexpr float kBandMargin = 0.04f;

// An absent member counts as success and leaves out alone, so callers put the default in out
// beforehand. False means the member is there but is not a finite number. The value must already
// be known to be an object, which is why callers test IsObject first in the same condition.
bool Number(const rapidjson::Value& object, const char* name, float& out)
{
    if (!object.HasMember(name))
        return true;
    if (!object[name].IsNumber() || !std::isfinite(object[name].GetDouble()))
        return false;
    out = object[name].GetFloat();
    return true;
}

// Array form of Number, with the same rule for an absent member. The length must match count
// exactly. Elements are copied as they are checked, so after a false return out may hold a mix of
// new values and defaults.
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
    // With low at 0.30 and h at 0.29 the weight is 1 - 0.01 / 0.04 = 0.75; at 0.26 and below it is
    // 0.
    if (h < low)
        return std::max(0.0f, 1.0f - (low - h) / kBandMargin);
    if (h > high)
        return std::max(0.0f, 1.0f - (h - high) / kBandMargin);
    return 1.0f;
}
// Tree instances of prototype k scattered by a seeded sequence over the terrain (or over the
// layer's area, a rectangle of terrain coordinates u0, v0, u1, v1, so a few trees can stand where
// a camera sees them), kept where the height (a fraction of the height size) lies in the band; at
// most twenty tries a tree.
bool FillTrees(const rapidjson::Value& trees, TerrainData& data, std::string& error)
{
    if (!trees.IsArray())
    {
        error = "terrain trees are a list of {\"prototype\", \"count\", \"band\", \"seed\", \"scale\", \"area\"}";
        return false;
    }
    // The instances are appended to what the database already holds, layer by layer, so a bad
    // later layer returns false with the earlier layers' trees in place.
    TreeDatabase& database = data.GetTreeDatabase();
    const Heightmap& map = data.GetHeightmap();
    const float heightSize = map.GetSize().y;
    for (const rapidjson::Value& t : trees.GetArray())
    {
        float prototype = 0, count = 0, seed = 1, band[2] = {0, 1}, scale[2] = {1, 1};
        float area[4] = {0.02f, 0.02f, 0.98f, 0.98f};
        // The object test comes first because the member lookups need an object. The ranges are
        // written as negated conditions, so a NaN would be refused as well. With no tree
        // prototypes on the asset, even prototype 0 fails here. The count limit also keeps count *
        // 20 within an int: 200000 gives 4000000 tries.
        if (!t.IsObject() || !Number(t, "prototype", prototype) || !Number(t, "count", count) ||
            !Number(t, "seed", seed) || !Numbers(t, "band", band, 2) || !Numbers(t, "scale", scale, 2) ||
            !Numbers(t, "area", area, 4) ||
            !(prototype >= 0 && prototype < float(database.GetTreePrototypes().size())) ||
            !(count >= 0 && count <= 200000) || !(scale[0] > 0 && scale[1] >= scale[0]) ||
            !(area[0] >= 0 && area[0] < area[2] && area[2] <= 1 && area[1] >= 0 && area[1] < area[3] && area[3] <= 1))
        {
            error = "a terrain tree layer names one of the asset's tree prototypes, at most 200000 trees, "
                    "positive scales and an area inside the terrain";
            return false;
        }
        // The whole terrain's span is written as it stands, so layers without an area keep their
        // trees' exact places.
        const bool whole = !t.HasMember("area");
        // Subtracting 0.02f from 0.98f need not give the same float as 0.96f, and a last-bit
        // difference would shift the trees.
        const float spanU = whole ? 0.96f : area[2] - area[0], spanV = whole ? 0.96f : area[3] - area[1];
        // The fraction of the seed is dropped, and since it arrives as a float, whole seeds above
        // 16777216 may fall together. The added 1 gives seed 0 a nonzero start. Each layer has its
        // own state, so editing one layer does not move another's trees.
        uint32_t state = uint32_t(seed) * 2654435761u + 1u;
        auto next = [&state]
        {
            // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. The top 24 bits
            // are kept because a float holds that many exactly, so the result is at least 0 and
            // stays below 1.
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1u << 24);
        };
        int placed = 0;
        // Ends at the wanted count or when the tries run out, so a narrow band can yield fewer
        // trees than asked, without an error. A count of 10 allows 200 tries.
        for (int attempt = 0; placed < int(count) && attempt < int(count) * 20; ++attempt)
        {
            // Each try draws three numbers in a fixed order: u, v, then size. The size is drawn
            // before the band test, so a rejected try uses up as many numbers as an accepted one.
            // Changing the order or skipping a draw would move the trees of existing content.
            const float u = area[0] + spanU * next(), v = area[1] + spanV * next();
            const float size = next();
            const float h = heightSize > 0.0f ? map.GetInterpolatedHeight(u, v) / heightSize : 0.0f;
            if (h < band[0] || h > band[1])
                continue;
            TreeInstance tree;
            // All three parts are fractions of the terrain, the height included, not world units.
            tree.position = Vector3f(u, h, v);
            // One draw drives both width and height, so a tree keeps its proportions; a draw of
            // 0.5 with scales 1 and 3 gives 2.
            tree.widthScale = tree.heightScale = scale[0] + (scale[1] - scale[0]) * size;
            tree.index = int(prototype);
            database.GetInstances().push_back(tree);
            ++placed;
        }
    }
    return true;
}

// A tree standing on its origin: a square trunk 0.4 wide up to 1.6, then a four-sided crown 3
// wide from 1.2 to 6. The trunk's vertices have dark uvs (v 0..0.2), the crown's light ones
// (v 0.5..1), so one two-colour texture paints both.
bool BuildTreeMesh(Mesh& mesh)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> triangles;
    // Appends four vertices of its own for each face instead of sharing corners, so each face
    // keeps one flat normal. v0 goes to the a-b edge and v1 to the c-d edge.
    auto quad = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d, float v0, float v1)
    {
        // Taken before the corners are pushed, so it is the index of this quad's first vertex.
        const auto base = uint16_t(positions.size());
        // Outward: seen from outside the corners run anticlockwise (the triangles take them the
        // other way round, as front faces go).
        const Vector3f n = Normalize(Cross(c - a, b - a));
        for (const Vector3f& p : {a, b, c, d})
        {
            positions.push_back(p);
            normals.push_back(n);
        }
        uvs.insert(uvs.end(), {Vector2f(0, v0), Vector2f(1, v0), Vector2f(1, v1), Vector2f(0, v1)});
        // The triangles are a-c-b and a-d-c. Where c and d are the same point the second has no
        // area and the first covers the whole face.
        for (uint16_t k : {0, 2, 1, 0, 3, 2})
            triangles.push_back(uint16_t(base + k));
    };
    // t and c are half-widths that scale the unit corners below: 0.2 gives the trunk's 0.4 and 1.5
    // the crown's 3. The crown starts at 1.2, under the trunk's top at 1.6, so the two overlap and
    // no gap shows.
    const float t = 0.2f, top = 1.6f, c = 1.5f, low = 1.2f, apex = 6.0f;
    const Vector3f corners[4] = {Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 0, 1), Vector3f(-1, 0, 1)};
    for (int i = 0; i < 4; ++i)
    {
        // The remainder joins the last corner back to the first, closing the ring.
        const Vector3f a = corners[i], b = corners[(i + 1) % 4];
        quad(Vector3f(a.x * t, 0, a.z * t), Vector3f(b.x * t, 0, b.z * t), Vector3f(b.x * t, top, b.z * t),
             Vector3f(a.x * t, top, a.z * t), 0.0f, 0.2f);
        // Each crown side is a quad whose top edge meets at the apex.
        quad(Vector3f(a.x * c, low, a.z * c), Vector3f(b.x * c, low, b.z * c), Vector3f(0, apex, 0),
             Vector3f(0, apex, 0), 0.5f, 1.0f);
    }
    // The crown's underside.
    quad(Vector3f(-c, low, c), Vector3f(c, low, c), Vector3f(c, low, -c), Vector3f(-c, low, -c), 0.5f, 0.6f);
    mesh.Clear(false);
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetUv(0, uvs.data(), uint32_t(uvs.size()));
    // Nine quads make 36 vertices and 54 indices, well inside 16-bit indices.
    mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    return true;
}

// Detail counts by height band, through the store's own layer writes.
bool FillDetails(const rapidjson::Value& d, TerrainData& data, std::string& error)
{
    // The resolution has no usable default: 0 fails the range test, so the source must give one,
    // while perPatch may be left out.
    float resolution = 0, perPatch = 16;
    if (!d.IsObject() || !Number(d, "resolution", resolution) || !Number(d, "perPatch", perPatch) ||
        !(resolution >= 8 && resolution <= 4096) || !(perPatch >= 8 && perPatch <= 1000))
    {
        error = "terrain details need a resolution of 8..4096 and a perPatch of 8..1000";
        return false;
    }
    DetailDatabase& details = data.GetDetailDatabase();
    details.SetDetailResolution(int(resolution), int(perPatch));
    // Read back from the database instead of reusing the requested resolution, so that the counts
    // array has the shape of the grid the layer write covers.
    const int side = details.GetPatchCount() * details.GetResolutionPerPatch();
    // Circles are kept flat, three floats each: u, v, radius.
    std::vector<float> bare;
    if (d.HasMember("bare"))
    {
        if (!d["bare"].IsArray())
        {
            error = "terrain detail \"bare\" is a list of [u, v, radius]";
            return false;
        }
        for (const rapidjson::Value& circle : d["bare"].GetArray())
        {
            if (!circle.IsArray() || circle.Size() != 3 || !circle[0].IsNumber() || !circle[1].IsNumber() ||
                !circle[2].IsNumber())
            {
                error = "a bare circle is [u, v, radius]";
                return false;
            }
            for (rapidjson::SizeType i = 0; i < 3; ++i)
                bare.push_back(circle[i].GetFloat());
        }
    }
    // Sizing the detail map alone is valid; the resolution is already set by now.
    if (!d.HasMember("layers"))
        return true;
    const rapidjson::Value& layers = d["layers"];
    // Fewer layers than prototypes is accepted, and the prototypes beyond the list are not written
    // here.
    if (!layers.IsArray() || layers.Size() > details.GetDetailPrototypes().size())
    {
        error = "terrain detail layers are a list, one per detail prototype at most";
        return false;
    }
    const Heightmap& map = data.GetHeightmap();
    // One buffer serves all layers. Each pass assigns each cell, zeros included, so nothing
    // carries over from the layer before.
    std::vector<int> counts(size_t(side) * size_t(side));
    for (rapidjson::SizeType k = 0; k < layers.Size(); ++k)
    {
        const rapidjson::Value& layer = layers[k];
        float band[2] = {0, 1}, count = 1, every = 1;
        if (!layer.IsObject() || !Numbers(layer, "band", band, 2) || !Number(layer, "count", count) ||
            !Number(layer, "every", every) || !(count >= 0 && count <= 255) || !(every >= 1))
        {
            error = "a terrain detail layer is {\"band\": [low, high], \"count\": 0..255, \"every\": 1 or more}";
            return false;
        }
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                // Samples at the cell's centre: on a side of 128, cell 0 lies at 0.5 / 128, about
                // 0.0039.
                const float u = (float(x) + 0.5f) / float(side), v = (float(y) + 0.5f) / float(side);
                // Divides by the height size, so the size must be set and positive;
                // FillTerrainFromDescription sees to both before calling.
                const float h = map.GetInterpolatedHeight(u, v) / map.GetSize().y;
                bool placed = h >= band[0] && h <= band[1];
                // Stops at the first circle that covers the cell, and a cell exactly on the rim
                // counts as covered. The distance is in terrain fractions, so on a terrain of 200
                // by 100 a radius of 0.1 reaches 20 units one way and 10 the other.
                for (size_t c = 0; placed && c + 2 < bare.size(); c += 3)
                    placed = (u - bare[c]) * (u - bare[c]) + (v - bare[c + 1]) * (v - bare[c + 1]) >
                             bare[c + 2] * bare[c + 2];
                // A fixed hash spreads the sparse layers without a visible grid.
                const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
                // every is cut to a whole number, so 2.5 acts as 2; it is at least 1, which rules
                // out a remainder by zero. With 1 the remainder is 0 for any hash and no cell is
                // dropped.
                placed = placed && hash % uint32_t(every) == 0;
                counts[size_t(y) * size_t(side) + size_t(x)] = placed ? int(count) : 0;
            }
        if (!details.SetLayer(0, 0, side, side, int(k), counts.data(), counts.size()))
        {
            error = "the terrain detail layer was refused";
            return false;
        }
    }
    return true;
}
} // namespace

// The order matters: resolution and size, then heights, then details, trees and paint, which all
// sample the finished heights. Missing parts are skipped; without "heights" the terrain is flat at
// 0.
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
    // Index of the last column. Dividing by it, not by the width, makes the height functions reach
    // their end values exactly on the far edge.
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
        // The functions capture by value because they are called after this block's parameters
        // have gone out of scope. The default amplitude of 0.25 keeps the sinusoid between 0.25
        // and 0.75.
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

    if (description.HasMember("details") && !FillDetails(description["details"], data, error))
        return false;
    if (description.HasMember("trees") && !FillTrees(description["trees"], data, error))
        return false;
    if (!description.HasMember("paint"))
        return true;
    const rapidjson::Value& paint = description["paint"];
    SplatDatabase& splat = data.GetSplatDatabase();
    const int layers = splat.GetDepth();
    // Unlike detail layers, the bands must match the splat layers one for one, since the weights
    // of a texel are shared out among all of them.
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
        // A missing texture stops the work here, which lets the mipmap loop at the end use the
        // same pointers without a test.
        if (texture == nullptr || !texture->InitTexture(res, res, kTexFormatARGB32, Texture2D::kInitMipMaps, 1))
        {
            error = "terrain alphamap " + std::to_string(j) + " is no texture";
            return false;
        }
    }
    // Each alphamap carries four layers, one per colour channel: five layers need two maps, and
    // with one map 4 < 5 fails.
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
            // Weights are interleaved: all layers of one texel lie side by side, then the next
            // texel in the row.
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
    // Done last, because the smaller levels are derived from the painted full-size one.
    for (int j = 0; j < splat.GetAlphamapCount(); ++j)
        splat.GetAlphaTexture(j)->RebuildMipMap();
    return true;
}

bool BuildClothFlagMesh(Mesh& mesh)
{
    // A 1 m sheet of 20 × 20 vertices facing −z, the top row at y = 0, all on bone 0 with an
    // identity bind pose: a cloth pinned by its coefficients hangs from it.
    constexpr int kSide = 20;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<BoneInfluence> weights;
    std::vector<uint16_t> triangles;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
        {
            // Dividing by kSide - 1 puts the last row and column exactly at 1, with 1/19 between
            // neighbours. Rows go downward, and v falls from 1 at the top to 0 at the bottom.
            positions.emplace_back(float(column) / float(kSide - 1), -float(row) / float(kSide - 1), 0.0f);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            uvs.emplace_back(float(column) / float(kSide - 1), 1.0f - float(row) / float(kSide - 1));
            // Full weight on the first influence, which names bone 0; the other three weigh
            // nothing.
            weights.push_back(BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        }
    for (int row = 0; row + 1 < kSide; ++row)
        for (int column = 0; column + 1 < kSide; ++column)
        {
            // a and b lie on the upper row, c and d straight below them. Row 1, column 2 gives 22,
            // 23, 42 and 43, so the triangles are 22-23-42 and 23-43-42. The loops stop one short
            // of the edge so that b, c and d exist.
            const uint16_t a = uint16_t(row * kSide + column), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                           d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    const uint32_t count = uint32_t(positions.size());
    mesh.Clear(false);
    mesh.SetVertices(positions.data(), count);
    mesh.SetNormals(normals.data(), count);
    mesh.SetUv(0, uvs.data(), count);
    mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    mesh.SetBoneWeights(weights.data(), count);
    const Matrix4x4f pose = Matrix4x4f::identity;
    mesh.SetBindposes(&pose, 1);
    mesh.RecalculateBounds();
    return true;
}

bool BuildDetailRockMesh(const std::string& name, Mesh& mesh)
{
    if (name == "ClothFlag")
        return BuildClothFlagMesh(mesh);
    if (name == "TreeTrunkAndCrown")
        return BuildTreeMesh(mesh);
    if (name != "DetailRock")
        return false;
    // A squashed octahedron whose ring is pushed in and out, so no two stones look alike once
    // the generation turns and scales them.
    const Vector3f positions[] = {Vector3f(0.0f, 0.55f, 0.05f),  Vector3f(0.5f, 0.18f, 0.1f),
                                  Vector3f(0.05f, 0.22f, 0.45f), Vector3f(-0.45f, 0.15f, 0.0f),
                                  Vector3f(-0.05f, 0.2f, -0.5f), Vector3f(0.0f, -0.05f, 0.0f)};
    Vector3f normals[6];
    Vector2f uvs[6];
    for (int i = 0; i < 6; ++i)
    {
        // Normals point away from a centre inside the stone, and each vertex is shared by its
        // faces, so the shading runs smoothly across the edges.
        normals[i] = Normalize(positions[i] - Vector3f(0.0f, 0.15f, 0.0f));
        // Projects the texture straight down: x and z lie within -0.5..0.5, so the shift brings
        // them into 0..1.
        uvs[i] = Vector2f(positions[i].x + 0.5f, positions[i].z + 0.5f);
    }
    // Vertex 0 is the top, 1 to 4 the ring and 5 the bottom. The first four triangles fan round
    // the top; the last four fan round the bottom with the ring taken the other way, so they face
    // outward too.
    const uint16_t triangles[] = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 5, 1, 2, 5, 2, 3, 5, 3, 4, 5, 4, 1};
    mesh.Clear(false);
    mesh.SetVertices(positions, 6);
    mesh.SetNormals(normals, 6);
    mesh.SetUv(0, uvs, 6);
    mesh.SetIndices(triangles, 24, 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    return true;
}
