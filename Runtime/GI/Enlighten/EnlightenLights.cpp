// The light stage of the realtime GI runtime: the scene's realtime lights go to the kit by
// content hash, so a changed light is removed and added again under its new hash.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Intensity and bounce scale the gamma colour before decoding: a channel of 1 with intensity 2 and
// bounce 1 becomes about 4.59. Alpha is scaled but not decoded. Nothing is clamped or checked
// here; BuildKitLight rejects results that are not finite.
void GetIndirectIntensity(const Light& light, float out[4])
{
    const ColorRGBAf c = light.GetColor();
    const float scale = light.GetIntensity() * light.GetBounceIntensity();
    out[0] = GIGammaToLinear(c.r * scale);
    out[1] = GIGammaToLinear(c.g * scale);
    out[2] = GIGammaToLinear(c.b * scale);
    out[3] = c.a * scale;
}

// The light shines along its transform's local +Z axis. A point light, or a light without a
// transform, gets the zero vector, and the fourth component stays 0 because this is a direction
// and not a position.
void GetEnlightenLightDirection(const Light& light, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (light.GetType() == kLightPoint)
        return;
    const Transform* transform = light.GetGameObjectPtr() != nullptr
                                     ? light.GetGameObjectPtr()->QueryComponent<Transform>()
                                     : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f d = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    out[0] = d.x;
    out[1] = d.y;
    out[2] = d.z;
}

// Fills all 15 entries: the first two are fixed at 0 and entries 2 to 14 sample the engine's
// attenuation curve, so the bounced light fades with distance as the direct light does.
void EnlightenRuntimeManager::ComputeFalloffTable(Enlighten::InputLightFalloffTable& table)
{
    table.values[0] = 0.0f;
    table.values[1] = 0.0f;
    // The kit samples at squared normalised distances, the argument the engine's curve takes.
    for (int i = 2; i < 15; ++i)
        table.values[i] = LightAttenuateNormalized(Enlighten::InputLightFalloffTable::g_TableSampleIndices[i]);
}

namespace
{
const Enlighten::InputLightFalloffTable& SharedFalloffTable()
{
    // Built on first use and shared by every point and spot light, since the curve depends on no
    // light's own values. The language makes initialisation of a function static happen once even
    // with several threads.
    static const Enlighten::InputLightFalloffTable table = []
    {
        Enlighten::InputLightFalloffTable t;
        EnlightenRuntimeManager::ComputeFalloffTable(t);
        return t;
    }();
    return table;
}
} // namespace

const Enlighten::InputLightFalloffTable& EnlightenRuntimeManager::GetFalloffTable()
{
    // The manager owns this copy, made on the first request and deleted in its destructor; the
    // reference is valid no longer than the manager.
    if (m_FalloffTable == nullptr)
        m_FalloffTable = new Enlighten::InputLightFalloffTable(SharedFalloffTable());
    return *m_FalloffTable;
}

// Returns whether the light was queued. A light without bounce or of an unsupported type is left
// out, which is a normal outcome and not an error.
bool EnlightenRuntimeManager::SetEnlightenLight(const Hash128& hash, const Light& light, HLRTManager* updateManager)
{
    if (updateManager == nullptr)
        return false;
    Enlighten::KitLight kit;
    if (!BuildKitLight(hash, light, kit))
    {
        // The set remembers hashes already reported, so a broken light warns once per content hash
        // and not on every resend. Lights with zero bounce and area lights are skipped silently,
        // as they are not meant to be sent.
        if (light.GetBounceIntensity() != 0.0f && light.GetType() != kLightArea &&
            m_NonFiniteLightsReported.insert(hash).second)
            WarningString(("Realtime GI: light " + Hash128ToString(hash) +
                           " has a colour, intensity, range or angle that is not finite; it is not sent.")
                              .c_str());
        return false;
    }
    updateManager->EnqueueUpdateLight(kit);
    return true;
}

// Translates an engine light into the kit's form. All rejections come before the first write to
// the kit light, so after a false result the caller's object is unchanged.
bool EnlightenRuntimeManager::BuildKitLight(const Hash128& hash, const Light& light, Enlighten::KitLight& kit)
{
    if (light.GetBounceIntensity() == 0.0f)
        return false;
    const LightType type = light.GetType();
    if (type != kLightSpot && type != kLightDirectional && type != kLightPoint)
        return false;
    float colour[4], direction[4];
    GetIndirectIntensity(light, colour);
    GetEnlightenLightDirection(light, direction);
    // Range and angle are checked for every type, also for a directional light that uses neither.
    // A NaN bounce intensity passes the zero test above and is caught here through the colour.
    bool finite = std::isfinite(light.GetRange()) && std::isfinite(light.GetSpotAngle());
    for (int k = 0; k < 4; ++k)
        finite = finite && std::isfinite(colour[k]) && std::isfinite(direction[k]);
    if (!finite)
        return false;
    kit = Enlighten::KitLight();
    // The guid is the content hash itself, which lets UpdateLights remove a light later with
    // nothing but its old hash.
    kit.guid = Hash128ToGuid(hash);
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (const Transform* transform =
            light.GetGameObjectPtr() != nullptr ? light.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr)
    {
        const Vector3f p = transform->GetPosition();
        position[0] = p.x;
        position[1] = p.y;
        position[2] = p.z;
    }
    if (type == kLightPoint)
    {
        kit.type = Enlighten::LIGHT_TYPE_POINT;
        std::memcpy(kit.point.position, position, sizeof(position));
        std::memcpy(kit.point.colour, colour, sizeof(colour));
        kit.point.flags = 0;
        kit.point.range = light.GetRange();
        kit.point.falloff = SharedFalloffTable();
        kit.point.guid = kit.guid;
        kit.info = Enlighten::UpdateLightInfo{false, true, 0, 1};
    }
    else if (type == kLightSpot)
    {
        kit.type = Enlighten::LIGHT_TYPE_SPOT;
        std::memcpy(kit.spot.position, position, sizeof(position));
        std::memcpy(kit.spot.direction, direction, sizeof(direction));
        std::memcpy(kit.spot.colour, colour, sizeof(colour));
        kit.spot.flags = 0;
        kit.spot.range = light.GetRange();
        kit.spot.outerAngle = light.GetSpotAngle() * 3.14159265358979f / 180.0f;
        // Narrows the cone on the tangent of the half angle, not on the angle. A spot angle of 90
        // degrees has a half-angle tangent of 1, so the inner angle is 2 * atan(0.71875), about
        // 1.246 radians or 71 degrees.
        kit.spot.innerAngle = 2.0f * std::atan(0.71875f * std::tan(kit.spot.outerAngle / 2.0f));
        kit.spot.falloff = SharedFalloffTable();
        kit.spot.guid = kit.guid;
        kit.info = Enlighten::UpdateLightInfo{false, true, 0, 1};
    }
    else
    {
        kit.type = Enlighten::LIGHT_TYPE_DIRECTIONAL;
        std::memcpy(kit.directional.direction, direction, sizeof(direction));
        std::memcpy(kit.directional.colour, colour, sizeof(colour));
        kit.directional.flags = -1;
        kit.directional.guid = kit.guid;
        kit.info = Enlighten::UpdateLightInfo{true, true, 0, 1};
    }
    return true;
}

// Compares the lights last handed over with those the scene wants now. With realtime GI off or no
// settings the wanted list stays empty, so every light counts as removed.
void EnlightenRuntimeManager::UpdateLights()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const bool realtime = settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps;
    dynamic_array<Light*> lights;
    if (realtime)
        ExtractLights(lights, kLightmappingRealtimeOnly);
    gi::SortedHashArray<LightData> wanted;
    for (Light* light : lights)
        wanted.push_back(LightData{ComputeHashForLight(*light), light->GetInstanceID()});
    gi::JobArray<LightData, LightData> changes;
    if (gi::CompareHashes(m_Lights, wanted, changes) > 0)
        UpdateLights(changes);
}

void EnlightenRuntimeManager::UpdateLights(const gi::JobArray<LightData, LightData>& changes)
{
    // Removals go first, so a moved light's old entry leaves the kit before the entry under its
    // new hash is added.
    for (const LightData& removed : changes.removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveLight(Hash128ToGuid(removed.hash));
        m_Lights.remove(removed.hash);
    }
    for (const LightData& added : changes.added)
    {
        // Recorded before and regardless of whether the light is sent. A rejected light then
        // matches its hash on the next frame and is not tried again until its content changes.
        m_Lights.push_back(added);
        if (const Light* light = GetLightFromInstanceId(added.instanceID))
            SetEnlightenLight(added.hash, *light, m_UpdateManager);
    }
}
