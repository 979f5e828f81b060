#pragma once
// The terrain asset the terrain face's tests and its fuzz target share: a 33 x 33 heightmap,
// an alphamap of 16 with two painted layers, two detail layers on a 32-sample detail map and
// two tree prototypes.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Terrain/TerrainData.h"

namespace TerrainBindingsTesting
{
template<class T>
dynamic_array<T> TwoOf()
{
    dynamic_array<T> out(kMemTempAlloc);
    out.push_back(T());
    out.push_back(T());
    return out;
}

inline ::TerrainData& MakeBindingsTerrainAsset()
{
    auto* data =
        static_cast<::TerrainData*>(Object::Produce(::TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    data->GetHeightmap().SetResolution(33);
    data->GetSplatDatabase().SetAlphamapResolution(16);
    data->GetSplatDatabase().SetSplatPrototypes(TwoOf<SplatPrototype>());
    data->GetDetailDatabase().SetDetailPrototypes(TwoOf<DetailPrototype>());
    data->GetDetailDatabase().SetDetailResolution(32, 8);
    data->GetTreeDatabase().SetTreePrototypes(TwoOf<TreePrototype>());
    return *data;
}
} // namespace TerrainBindingsTesting
