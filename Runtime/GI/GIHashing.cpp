/*
 * Chains the raw bytes of materials, lights and ambient settings into 128-bit hashes, and picks
 * out the lights and objects that go with them. HashBytesInto carries the running state, so the
 * order of the calls is part of the result. The environment hash takes either the skybox material,
 * mixed with the sun's direction, or the ambient colours, which are scaled by intensity in gamma
 * space and then made linear. Settings and lights are read anew on each call, and comparing with
 * an earlier hash is left to the caller.
 */
#include "Runtime/GI/GIHashing.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/OrvanePropertySheet.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Utilities/SpookyV2.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace GIHashingDetail
{
constexpr int kClassMeshRendererExact = 23;
constexpr int kClassTerrainExact = 218;
constexpr int kClassLightExact = 108;
// Goes in last in ComputeEnvironmentLightingHash, setting its result apart from the bare
// ComputeEnvironmentHashFromSkybox value for the same sky.
constexpr uint32_t kEnvironmentHashSalt = 0x0C02C18Au;

void HashName(const char* name, Hash128& hash)
{
    if (name != nullptr)
        HashBytesInto(name, std::strlen(name), hash);
}

int32_t ColorSpaceValue()
{
    return GetActiveColorSpace() == kLinearColorSpace ? 1 : 0;
}


// Scales the colour while it is still in gamma space, since ToLinearRGB runs afterwards. The
// intensity thus multiplies the gamma value, not the linear light.
ColorRGBAf GammaTimesIntensity(const ColorRGBAf& color)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float intensity = settings != nullptr ? settings->GetAmbientIntensity() : 1.0f;
    return color * intensity;
}

ColorRGBAf ToLinearRGB(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

const ColorRGBAf kNoColor(0.0f, 0.0f, 0.0f, 0.0f);
} // namespace GIHashingDetail


// Hashing A and then B does not give the result of one call over the joined bytes, so splitting,
// merging or reordering calls changes the hashes built on them.
void HashBytesInto(const void* bytes, size_t length, Hash128& hash)
{
    SpookyHash::Hash128(bytes, length, &hash.hashData.u64[0], &hash.hashData.u64[1]);
}

// Works in steps of a thousandth: 1.2344 becomes 1234.9 and gives 1234, while 1.2346 becomes
// 1235.1 and gives 1235. Negative values are also cut toward zero, so -1.2 becomes -1199.5 and
// gives -1199. The result fits an int for magnitudes up to about 2.1 million.
int QuantiseForHash(float x)
{
    return static_cast<int>(x * 1000.0f + 0.5f);
}

Hash128 QuantisedMatrixHash(const Matrix4x4f& matrix)
{
    int32_t values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = QuantiseForHash(matrix.GetPtr()[i]);
    Hash128 hash;
    HashBytesInto(values, sizeof(values), hash);
    return hash;
}

Hash128 QuantisedVectorHash(const Vector3f& vector)
{
    const int32_t values[3] = {QuantiseForHash(vector.x), QuantiseForHash(vector.y), QuantiseForHash(vector.z)};
    Hash128 hash;
    HashBytesInto(values, sizeof(values), hash);
    return hash;
}

namespace gi
{
// The black flag overrides the baked one: flags 2 give true, 6 (baked and black) false, 1
// (realtime only) false.
bool HasBakedEmissive(Orvane::Material& material)
{
    const uint32_t flags = material.GetGlobalIlluminationFlags();
    return (flags & kBakedEmissive) != 0 && (flags & kEmissiveIsBlack) == 0;
}

bool HasRealtimeEmissive(Orvane::Material& material)
{
    const uint32_t flags = material.GetGlobalIlluminationFlags();
    return (flags & kRealtimeEmissive) != 0 && (flags & kEmissiveIsBlack) == 0;
}

// Gives each property a hash of its own, sorts these hashes and then hashes the sorted block,
// which is why the order of entries in the sheet's containers does not matter. Values go in as
// exact float bits, not quantised, so even the smallest edit of a float or colour counts.
Hash128 ComputeAllPropsHash(Orvane::Material* material)
{
    if (material == nullptr)
        return Hash128();
    const OrvanePropertySheet& sheet = material->GetSavedProperties();
    std::vector<Hash128> parts;
    parts.reserve(sheet.m_TexEnvs.size() + sheet.m_Floats.size() + sheet.m_Colors.size());
    // The texture itself is left out: a swapped texture of the same tiling feeds GI the same.
    for (const auto& [name, env] : sheet.m_TexEnvs)
    {
        Hash128 h;
        // The name goes in before the values, so two properties trading their values changes the
        // result.
        GIHashingDetail::HashName(name.GetName(), h);
        const float scale[2] = {env.m_Scale.x, env.m_Scale.y};
        const float offset[2] = {env.m_Offset.x, env.m_Offset.y};
        HashBytesInto(scale, sizeof(scale), h);
        HashBytesInto(offset, sizeof(offset), h);
        parts.push_back(h);
    }
    for (const auto& [name, value] : sheet.m_Floats)
    {
        Hash128 h;
        GIHashingDetail::HashName(name.GetName(), h);
        HashValueInto(value, h);
        parts.push_back(h);
    }
    for (const auto& [name, color] : sheet.m_Colors)
    {
        Hash128 h;
        GIHashingDetail::HashName(name.GetName(), h);
        const float rgba[4] = {color.r, color.g, color.b, color.a};
        HashBytesInto(rgba, sizeof(rgba), h);
        parts.push_back(h);
    }
    std::sort(parts.begin(), parts.end());

    Hash128 hash;
    if (!parts.empty())
        HashBytesInto(parts.data(), parts.size() * sizeof(Hash128), hash);
    const uint32_t flags = material->GetGlobalIlluminationFlags();
    HashValueInto(flags, hash);
    const std::string& keywords = material->GetShaderKeywordsText();
    HashBytesInto(keywords.data(), keywords.size(), hash);
    return hash;
}
} // namespace gi

// Adds the sun's local -Z axis, turned into world space, to the material's hash, so turning the
// sun counts as a change while the material stays the same. If the settings, the sun, its game
// object or the transform is missing, the direction stays (0, 0, -1), as for an unrotated sun.
Hash128 ComputeSkyboxHash(Orvane::Material& skybox)
{
    Vector3f direction(0.0f, 0.0f, -1.0f);
    const RenderSettings* settings = GetRenderSettingsPtr();
    Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    if (sun != nullptr && sun->GetGameObjectPtr() != nullptr)
        if (Transform* transform = sun->GetGameObjectPtr()->QueryComponent<Transform>())
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    Hash128 hash = gi::ComputeAllPropsHash(&skybox);
    const Hash128 sunHash = QuantisedVectorHash(direction);
    HashValueInto(sunHash, hash);
    return hash;
}

Hash128 ComputeEnvironmentHashFromSkybox()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    Orvane::Material* skybox = settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
    Hash128 hash;
    if (skybox != nullptr)
        hash = ComputeSkyboxHash(*skybox);
    const int32_t colorSpace = GIHashingDetail::ColorSpaceValue();
    HashValueInto(colorSpace, hash);
    const float intensity = settings != nullptr ? settings->GetAmbientIntensity() : 1.0f;
    HashValueInto(intensity, hash);
    return hash;
}

// Missing settings and an intensity that is not positive both give the default hash, so with
// ambient light off, changes of mode, colour or skybox go unnoticed.
Hash128 ComputeEnvironmentLightingHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return Hash128();
    const float intensity = settings->GetAmbientIntensity();
    // The negated test also catches NaN, for which intensity <= 0 would be false.
    if (!(intensity > 0.0f))
        return Hash128();
    const int mode = settings->GetAmbientMode();
    Hash128 hash;
    // Skybox mode without a material falls through to the ambient colours below.
    if (mode == RenderSettings::kAmbientSkybox && settings->GetSkyboxMaterial() != nullptr)
    {
        hash = ComputeEnvironmentHashFromSkybox();
    }
    else
    {
        const int32_t colorSpace = GIHashingDetail::ColorSpaceValue();
        if (mode == 1)
        {
            const ColorRGBAf colors[3] = {GetEnvironmentColorFromGuiLinear(), GetEnvironmentEquatorColorFromGuiLinear(),
                                          GetEnvironmentGroundColorFromGuiLinear()};
            for (const ColorRGBAf& c : colors)
            {
                const float rgba[4] = {c.r, c.g, c.b, c.a};
                HashBytesInto(rgba, sizeof(rgba), hash);
            }
            HashValueInto(colorSpace, hash);
        }
        else
        {
            const ColorRGBAf c = GetEnvironmentColorFromGuiLinear();
            // For black, neither the colour nor the colour space goes in, so switching between
            // gamma and linear then changes nothing, and alpha alone makes no difference.
            if (c.r != 0.0f || c.g != 0.0f || c.b != 0.0f)
            {
                const float rgba[4] = {c.r, c.g, c.b, c.a};
                HashBytesInto(rgba, sizeof(rgba), hash);
                HashValueInto(colorSpace, hash);
            }
        }
        // The skybox branch has already mixed the intensity in through
        // ComputeEnvironmentHashFromSkybox, so only the colour branches add it here.
        HashValueInto(intensity, hash);
    }
    HashValueInto(GIHashingDetail::kEnvironmentHashSalt, hash);
    return hash;
}

ColorRGBAf GetEnvironmentColorFromGuiGamma()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? GIHashingDetail::GammaTimesIntensity(settings->GetAmbientSkyColor()) : GIHashingDetail::kNoColor;
}

ColorRGBAf GetEnvironmentEquatorColorFromGuiGamma()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? GIHashingDetail::GammaTimesIntensity(settings->GetAmbientEquatorColor()) : GIHashingDetail::kNoColor;
}

ColorRGBAf GetEnvironmentGroundColorFromGuiGamma()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? GIHashingDetail::GammaTimesIntensity(settings->GetAmbientGroundColor()) : GIHashingDetail::kNoColor;
}

ColorRGBAf GetEnvironmentColorFromGuiLinear()
{
    return GIHashingDetail::ToLinearRGB(GetEnvironmentColorFromGuiGamma());
}

ColorRGBAf GetEnvironmentEquatorColorFromGuiLinear()
{
    return GIHashingDetail::ToLinearRGB(GetEnvironmentEquatorColorFromGuiGamma());
}

ColorRGBAf GetEnvironmentGroundColorFromGuiLinear()
{
    return GIHashingDetail::ToLinearRGB(GetEnvironmentGroundColorFromGuiGamma());
}

// Appends after whatever the list already holds, without clearing it. includeAll lifts only the
// mask test: persistent, disabled and inactive lights stay out either way.
int ExtractLights(dynamic_array<Light*>& lights, LightmappingMask mask, bool includeAll)
{
    LightManager& manager = GetLightManager();
    int appended = 0;
    for (size_t i = 0; i < manager.GetLightCount(); ++i)
    {
        Light* light = manager.GetLight(i);
        if (light == nullptr || light->IsPersistent() || !light->GetEnabled())
            continue;
        Orvane::GameObject* go = light->GetGameObjectPtr();
        if (go == nullptr || !go->IsActive())
            continue;
        const int m = light->GetType() == kLightArea ? static_cast<int>(kLightmappingBakedOnly)
                                                     : light->GetLightData().m_Lightmapping;
        // Every bit of the light's mode must be in the mask: mode 3 with mask 1 leaves 1 and is
        // skipped, while mode 1 passes mask 3.
        if ((m & mask) != m && !includeAll)
            continue;
        lights.push_back(light);
        ++appended;
    }
    return appended;
}

// Only the matrix is quantised; range, spot angle, colour and both intensities go in as exact
// bits, so the smallest change to one of them counts.
Hash128 ComputeHashForLight(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    Hash128 hash;
    const int32_t type = data.m_Type;
    HashValueInto(type, hash);
    Matrix4x4f matrix = data.m_LocalToWorld;
    // A directional light lights the same from anywhere: only its rotation counts.
    if (data.m_Type == kLightDirectional)
        matrix.SetColumn(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    const Hash128 matrixHash = QuantisedMatrixHash(matrix);
    HashValueInto(matrixHash, hash);
    HashValueInto(data.m_Range, hash);
    HashValueInto(data.m_SpotAngle, hash);
    const float rgba[4] = {data.m_Color.r, data.m_Color.g, data.m_Color.b, data.m_Color.a};
    HashBytesInto(rgba, sizeof(rgba), hash);
    HashValueInto(data.m_Intensity, hash);
    const float bounce = light.GetBounceIntensity();
    HashValueInto(bounce, hash);
    const int32_t shadowType = data.m_Shadows.m_Type;
    HashValueInto(shadowType, hash);
    const unsigned char zeros[16] = {};
    // These bytes do not depend on the light, yet each chained call takes part in the result.
    // Dropping them, or joining them into one call of 16 bytes, changes the hash.
    HashBytesInto(zeros, 4, hash);
    HashBytesInto(zeros, 4, hash);
    HashBytesInto(zeros, 8, hash);
    return hash;
}

Object* GetObjectFromInstanceId(int instanceID)
{
    return Object::IDToPointer(instanceID);
}

namespace GIHashingDetail
{
// The class ID match is what makes the static_cast below valid, so T must fit the ID passed in. An
// object of a derived class has an ID of its own and gives null, as does an instance ID that finds
// no object.
template<class T>
T* ExactClassFromInstanceId(int instanceID, int classID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || static_cast<int>(object->GetClassID()) != classID)
        return nullptr;
    return static_cast<T*>(object);
}
} // namespace GIHashingDetail

// The return type is the base class, but only mesh renderers come back; other kinds of Renderer
// give null.
Renderer* GetRendererFromInstanceId(int instanceID)
{
    return GIHashingDetail::ExactClassFromInstanceId<Renderer>(instanceID, GIHashingDetail::kClassMeshRendererExact);
}

Terrain* GetTerrainFromInstanceId(int instanceID)
{
    return GIHashingDetail::ExactClassFromInstanceId<Terrain>(instanceID, GIHashingDetail::kClassTerrainExact);
}

Light* GetLightFromInstanceId(int instanceID)
{
    return GIHashingDetail::ExactClassFromInstanceId<Light>(instanceID, GIHashingDetail::kClassLightExact);
}
