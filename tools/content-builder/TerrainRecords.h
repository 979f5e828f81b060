#pragma once
// A terrain asset's heights and painting described in a content source, written through the
// engine's own heightmap and splat database so errors, bounds and alphamaps are stored as a real
// asset stores them:
//   "terrain": {"resolution": R, "size": [x, y, z],
//               "heights": {"function": "sinusoid", "amplitude": A, "periods": [px, pz]}
//                        | {"function": "ramp", "low": L, "high": H} | {"function": "flat", "height": F},
//               "paint": [[low, high], ...],
//               "details": {"resolution": R, "perPatch": P,
//                           "layers": [{"band": [low, high], "count": C, "every": E}, ...],
//                           "bare": [[u, v, radius], ...]},
//               "trees": [{"prototype": K, "count": N, "band": [low, high], "seed": S, "scale": [min, max],
//                          "area": [u0, v0, u1, v1]}, ...]}
// "paint" gives each layer (in the order of the asset's splat layers) the band of heights, as
// fractions of the height size, where it lies; the bands blend over a small margin. "details"
// sizes the detail map and gives detail layer k (prototype k of the asset's fields) C instances on
// every sample whose height lies in its band (on one sample in E, spread by a hash, when E is
// given), except inside the bare circles (in normalised terrain coordinates). "trees" scatters N
// instances of tree prototype K (of the asset's fields) where the height lies in the band, each
// scaled between min and max, over the whole terrain or over the area (normalised terrain
// coordinates) when it is given.
#include <rapidjson/document.h>

#include <string>

class Mesh;
class TerrainData;

bool FillTerrainFromDescription(const rapidjson::Value& description, TerrainData& data, std::string& error);
// "DetailRock": a small lumpy stone (positions, normals, uvs; one unit across) for detail layers,
// which need a mesh with texture coordinates; "TreeTrunkAndCrown": a trunk under a pointed crown,
// 6 high, standing on its origin; "ClothFlag": a 1 m sheet of 20 × 20 vertices facing −z, its top
// row at y = 0, skinned to one bone, for a cloth. False, touching nothing, for any other name.
bool BuildDetailRockMesh(const std::string& name, Mesh& mesh);
