#pragma once
// Change hashes of what feeds realtime GI (environment, sky, lights, materials), the lights that
// take part in it and small lookups. The runtime compares these hashes from frame to frame and
// recomputes its inputs only when one moved, so every value is quantised or order-free where a
// tiny float wobble or a reordering must not count as a change.
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Light;
class Object;
class Renderer;
class Terrain;
namespace Orvane
{
class Material;
}

// Chains bytes into a hash: the current words are the seeds, the result is written back.
void HashBytesInto(const void* bytes, size_t length, Hash128& hash);

template<class T>
void HashValueInto(const T& value, Hash128& hash)
{
    HashBytesInto(&value, sizeof(T), hash);
}

// x * 1000 + 0.5 truncated toward zero.
int QuantiseForHash(float x);
Hash128 QuantisedMatrixHash(const Matrix4x4f& matrix);
Hash128 QuantisedVectorHash(const Vector3f& vector);

namespace gi
{
enum MaterialLightmapFlags : unsigned
{
    kRealtimeEmissive = 1,
    kBakedEmissive = 2,
    kEmissiveIsBlack = 4
};

bool HasBakedEmissive(Orvane::Material& material);
bool HasRealtimeEmissive(Orvane::Material& material);
// Every saved property (texture tiling, floats, colours; not the texture itself), order-free,
// then the GI flags and the keyword text. Zero for null.
Hash128 ComputeAllPropsHash(Orvane::Material* material);
} // namespace gi

Hash128 ComputeSkyboxHash(Orvane::Material& skybox);
Hash128 ComputeEnvironmentHashFromSkybox();
Hash128 ComputeEnvironmentLightingHash();

ColorRGBAf GetEnvironmentColorFromGuiGamma();
ColorRGBAf GetEnvironmentEquatorColorFromGuiGamma();
ColorRGBAf GetEnvironmentGroundColorFromGuiGamma();
ColorRGBAf GetEnvironmentColorFromGuiLinear();
ColorRGBAf GetEnvironmentEquatorColorFromGuiLinear();
ColorRGBAf GetEnvironmentGroundColorFromGuiLinear();

// Appends the scene's enabled, active, non-asset lights whose lightmapping mode the mask holds
// (area lights count as baked only); returns how many were appended.
int ExtractLights(dynamic_array<Light*>& lights, LightmappingMask mask, bool includeAll = false);
Hash128 ComputeHashForLight(const Light& light);

// Loaded objects only; nothing is loaded. The typed lookups match the class exactly.
Object* GetObjectFromInstanceId(int instanceID);
Renderer* GetRendererFromInstanceId(int instanceID);
Terrain* GetTerrainFromInstanceId(int instanceID);
Light* GetLightFromInstanceId(int instanceID);
