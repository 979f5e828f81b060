#pragma once
// A terrain asset's heights and painting described in a content source, written through the
// engine's own heightmap and splat database so errors, bounds and alphamaps are stored as a real
// asset stores them:
//   "terrain": {"resolution": R, "size": [x, y, z],
//               "heights": {"function": "sinusoid", "amplitude": A, "periods": [px, pz]}
//                        | {"function": "ramp", "low": L, "high": H} | {"function": "flat", "height": F},
//               "paint": [[low, high], ...]}
// "paint" gives each layer (in the order of the asset's splat layers) the band of heights, as
// fractions of the height size, where it lies; the bands blend over a small margin.
#include <rapidjson/document.h>

#include <string>

class TerrainData;

bool FillTerrainFromDescription(const rapidjson::Value& description, TerrainData& data, std::string& error);
