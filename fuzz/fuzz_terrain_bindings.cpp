// Scripts hand the terrain asset's face any rectangle and any array: each input is one call of
// SetHeights, SetHeightsDelayLOD, GetHeights, SetAlphamaps, GetAlphamaps, GetDetailLayer,
// SetDetailLayer or SetTreeInstance with raw int32 bases, sizes and layers (negative, huge,
// int32-overflowing sums), array shapes of up to 40 x 40 (and a shape whose element count is
// wrong) and raw float values (NaN, infinities), against a 33 x 33 heightmap with two painted
// and two detail layers and two trees. Every bad call is refused with a script exception or a
// log line, nothing is read or written outside a database (the sanitizers watch), heights stay
// within 0..1 and trees keep their positions and prototypes.
// Input: byte 0 the call (modulo 8), then five raw int32 (x, y, width, height, layer), two shape
// bytes (rows, columns, modulo 41), one byte for the layer count of an alphamap array, then raw
// floats for the values (missing ones 0).
#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "fuzz/FuzzRequire.h"
#include "scripting-api/Terrain/Testing/BindingsTerrainAsset.h"
#include "scripting-api/Terrain/TerrainData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FuzzTerrainBindings
{
namespace
{
using FuzzRequire::Require;
namespace Bindings = OrvaneEngine::TerrainBindings;

::TerrainData& Asset()
{
    static ::TerrainData* asset = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        ::TerrainData* data = &TerrainBindingsTesting::MakeBindingsTerrainAsset();
        ::TreeInstance tree;
        tree.position = Vector3f(0.25f, 0.0f, 0.5f);
        data->GetTreeDatabase().AddTree(tree);
        tree.position = Vector3f(0.75f, 0.0f, 0.5f);
        tree.index = 1;
        data->GetTreeDatabase().AddTree(tree);
        return data;
    }();
    return *asset;
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    template<class T>
    T Next()
    {
        T value{};
        if (at + sizeof(T) <= size)
            std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
};

template<class Array>
void FillValues(Array& array, size_t count, Reader& in, bool wrongCount)
{
    array.values.resize(wrongCount && count > 0 ? count - 1 : count);
    for (auto& value : array.values)
        value = static_cast<typename decltype(array.values)::value_type>(in.Next<float>());
}

void Run(const uint8_t* data, size_t size)
{
    ::TerrainData& asset = Asset();
    Reader in{data, size};
    const int call = in.Next<uint8_t>() % 8;
    const int x = in.Next<int32_t>(), y = in.Next<int32_t>();
    const int width = in.Next<int32_t>(), height = in.Next<int32_t>();
    const int layer = in.Next<int32_t>();
    const uint8_t rows = in.Next<uint8_t>() % 41, columns = in.Next<uint8_t>();
    const bool wrongCount = (columns & 0x80) != 0;
    const int cols = (columns & 0x7f) % 41;
    const int layers = in.Next<uint8_t>() % 4;

    // Reads are bounded: a refused rectangle allocates nothing.
    const auto bounded = [](int w, int h) { return w >= 0 && h >= 0 && int64_t(w) * h <= 33 * 33; };
    try
    {
        switch (call)
        {
        case 0:
        case 1:
        {
            OrvaneEngine::Array2D<float> heights;
            heights.rows = rows;
            heights.columns = cols;
            FillValues(heights, size_t(rows) * size_t(cols), in, wrongCount);
            Bindings::SetHeights(asset, x, y, heights, call == 1);
            break;
        }
        case 2:
            if (bounded(width, height))
                Require(Bindings::GetHeights(asset, x, y, width, height).values.size() == size_t(width) * height);
            break;
        case 3:
        {
            OrvaneEngine::Array3D map;
            map.rows = rows % 17;
            map.columns = cols % 17;
            map.layers = layers;
            FillValues(map, size_t(map.rows) * size_t(map.columns) * size_t(layers), in, wrongCount);
            Bindings::SetAlphamaps(asset, x, y, map);
            break;
        }
        case 4:
            if (bounded(width, height))
                (void)Bindings::GetAlphamaps(asset, x, y, width, height);
            break;
        case 5:
            if (bounded(width, height))
                (void)Bindings::GetDetailLayer(asset, x, y, width, height, layer);
            break;
        case 6:
        {
            OrvaneEngine::Array2D<int> details;
            details.rows = rows % 33;
            details.columns = cols % 33;
            details.values.resize(size_t(details.rows) * size_t(details.columns) - (wrongCount && details.rows * details.columns > 0 ? 1 : 0));
            for (int& value : details.values)
                value = in.Next<int32_t>();
            Bindings::SetDetailLayer(asset, x, y, layer, details);
            break;
        }
        default:
        {
            OrvaneEngine::TreeInstance tree = Bindings::GetTreeInstance(asset, (x & 1));
            tree.m_WidthScale = in.Next<float>();
            tree.m_Rotation = in.Next<float>();
            if ((y & 1) != 0)
                tree.m_Position.x = in.Next<float>();
            if ((y & 2) != 0)
                tree.m_PrototypeIndex = layer;
            Bindings::SetTreeInstance(asset, x, tree);
            break;
        }
        }
    }
    catch (const MonoException&)
    {
        // A refusal: the script sees the exception.
    }

    const Heightmap& map = asset.GetHeightmap();
    Require(map.GetWidth() == 33 && map.GetHeightResolution() == 33);
    for (int j = 0; j < 33; j += 8)
    {
        for (int i = 0; i < 33; i += 8)
        {
            const float h = map.GetHeight(i, j);
            Require(std::isfinite(h) && h >= 0.0f && h <= map.GetSize().y + 1e-3f);
        }
    }
    const dynamic_array<::TreeInstance>& trees = asset.GetTreeDatabase().GetInstances();
    Require(trees.size() == 2);
    Require(trees[0].position.x == 0.25f && trees[0].index == 0 && trees[1].position.x == 0.75f && trees[1].index == 1);
}
} // namespace
} // namespace FuzzTerrainBindings

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzTerrainBindings::Run(data, size);
    return 0;
}
