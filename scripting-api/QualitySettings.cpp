/*
 * Connects the static script properties to the engine's quality settings manager, the graphics
 * device and the player settings. Level properties go through two helpers: Read picks a field of
 * the current level by member pointer, and Write calls the manager's setter for it. Both look the
 * manager up on every call, so nothing is cached and a change of level shows in the next read. The
 * queued-frames limit bypasses the levels and lives on the device, and the colour spaces are read
 * from the player settings.
 */
#include "scripting-api/QualitySettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
using Level = ::QualitySettings::QualitySetting;

// The current level's value, or the default level's without a manager.
template<class T>
T Read(T Level::*field)
{
    // The manager can exist while its level list is still empty; GetCurrent is then avoided, as
    // there is no level to return. A freshly constructed Level supplies the defaults, so they are
    // stated in one place, the engine's own struct.
    const ::QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetQualitySettings().empty())
        return Level().*field;
    return settings->GetCurrent().*field;
}

// Uses the same two conditions as Read, so a write is dropped without an error exactly when a read
// would give defaults. Value is deduced from both the setter and the argument, so the two types
// must match exactly.
template<class Value>
void Write(void (::QualitySettings::*setter)(Value), Value value)
{
    if (::QualitySettings* settings = GetQualitySettingsPtr())
        if (!settings->GetQualitySettings().empty())
            (settings->*setter)(value);
}
} // namespace

// Gives an empty list when there is no manager, so a script can loop over the names without a
// special case.
std::vector<std::string> QualitySettings::get_names()
{
    const ::QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetQualitySettingsNames() : std::vector<std::string>();
}

// The answer 0 can mean the first level or that there is no manager; an empty get_names tells the
// cases apart.
int QualitySettings::GetQualityLevel()
{
    const ::QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    ::QualitySettings* settings = GetQualitySettingsPtr();
    // The index is handed over as it came. Holding it within the levels is the manager's part, and
    // IncreaseLevel and DecreaseLevel rely on that.
    if (settings != nullptr && !settings->GetQualitySettings().empty())
        settings->SetCurrentIndex(index, applyExpensiveChanges);
}

void QualitySettings::IncreaseLevel(bool applyExpensiveChanges)
{
    // At the last level this stores and applies it again.
    SetQualityLevel(GetQualityLevel() + 1, applyExpensiveChanges);
}

void QualitySettings::DecreaseLevel(bool applyExpensiveChanges)
{
    // At level 0 this passes -1, which is clamped back to 0, so the first level is stored and
    // applied again.
    SetQualityLevel(GetQualityLevel() - 1, applyExpensiveChanges);
}

int QualitySettings::get_pixelLightCount()
{
    // The member pointer fixes both the field and the return type, so a getter needs no cast or
    // null check of its own.
    return Read(&Level::pixelLightCount);
}
void QualitySettings::set_pixelLightCount(int value)
{
    Write(&::QualitySettings::SetPixelLightCount, value);
}
int QualitySettings::get_shadowProjection()
{
    return Read(&Level::shadowProjection);
}
void QualitySettings::set_shadowProjection(int value)
{
    Write(&::QualitySettings::SetShadowProjection, value);
}
int QualitySettings::get_shadowCascades()
{
    return Read(&Level::shadowCascades);
}
void QualitySettings::set_shadowCascades(int value)
{
    Write(&::QualitySettings::SetShadowCascades, value);
}
float QualitySettings::get_shadowDistance()
{
    return Read(&Level::shadowDistance);
}
void QualitySettings::set_shadowDistance(float value)
{
    Write(&::QualitySettings::SetShadowDistance, value);
}
float QualitySettings::get_shadowNearPlaneOffset()
{
    return Read(&Level::shadowNearPlaneOffset);
}
void QualitySettings::set_shadowNearPlaneOffset(float value)
{
    Write(&::QualitySettings::SetShadowNearPlaneOffset, value);
}
float QualitySettings::get_shadowCascade2Split()
{
    return Read(&Level::shadowCascade2Split);
}
void QualitySettings::set_shadowCascade2Split(float value)
{
    Write(&::QualitySettings::SetShadowCascade2Split, value);
}
Vector3 QualitySettings::get_shadowCascade4Split()
{
    // The engine and the scripts have separate vector types, so the split is copied component by
    // component in both directions.
    const Vector3f split = Read(&Level::shadowCascade4Split);
    return Vector3(split.x, split.y, split.z);
}
void QualitySettings::set_shadowCascade4Split(const Vector3& value)
{
    // Value is spelled out because deduction would fail: the setter's parameter gives const
    // Vector3f& while the argument gives Vector3f. The temporary lives until the whole call ends,
    // so the reference stays valid inside the setter.
    Write<const Vector3f&>(&::QualitySettings::SetShadowCascade4Split, Vector3f(value.x, value.y, value.z));
}
int QualitySettings::get_masterTextureLimit()
{
    // The level stores this limit under the name textureQuality; the setter below goes through
    // SetMasterTextureLimit.
    return Read(&Level::textureQuality);
}
void QualitySettings::set_masterTextureLimit(int value)
{
    Write(&::QualitySettings::SetMasterTextureLimit, value);
}
int QualitySettings::get_anisotropicFiltering()
{
    // The script name and the level's field differ here too: the field is anisotropicTextures.
    return Read(&Level::anisotropicTextures);
}
void QualitySettings::set_anisotropicFiltering(int value)
{
    Write(&::QualitySettings::SetAnisotropicTextures, value);
}
float QualitySettings::get_lodBias()
{
    return Read(&Level::lodBias);
}
void QualitySettings::set_lodBias(float value)
{
    Write(&::QualitySettings::SetLODBias, value);
}
int QualitySettings::get_maximumLODLevel()
{
    return Read(&Level::maximumLODLevel);
}
void QualitySettings::set_maximumLODLevel(int value)
{
    Write(&::QualitySettings::SetMaximumLODLevel, value);
}
int QualitySettings::get_particleRaycastBudget()
{
    return Read(&Level::particleRaycastBudget);
}
void QualitySettings::set_particleRaycastBudget(int value)
{
    Write(&::QualitySettings::SetParticleRaycastBudget, value);
}
bool QualitySettings::get_softVegetation()
{
    return Read(&Level::softVegetation);
}
void QualitySettings::set_softVegetation(bool value)
{
    Write(&::QualitySettings::SetSoftVegetation, value);
}
bool QualitySettings::get_realtimeReflectionProbes()
{
    return Read(&Level::realtimeReflectionProbes);
}
void QualitySettings::set_realtimeReflectionProbes(bool value)
{
    Write(&::QualitySettings::SetRealtimeReflectionProbes, value);
}
bool QualitySettings::get_billboardsFaceCameraPosition()
{
    return Read(&Level::billboardsFaceCameraPosition);
}
void QualitySettings::set_billboardsFaceCameraPosition(bool value)
{
    Write(&::QualitySettings::SetBillboardsFaceCameraPosition, value);
}
int QualitySettings::get_vSyncCount()
{
    return Read(&Level::vSyncCount);
}
void QualitySettings::set_vSyncCount(int value)
{
    // Getter and setter work on the current level, so after SetQualityLevel the getter reports the
    // new level's own count.
    Write(&::QualitySettings::SetVSyncCount, value);
}
int QualitySettings::get_antiAliasing()
{
    return Read(&Level::antiAliasing);
}
void QualitySettings::set_antiAliasing(int value)
{
    Write(&::QualitySettings::SetAntiAliasing, value);
}
int QualitySettings::get_blendWeights()
{
    return Read(&Level::blendWeights);
}
void QualitySettings::set_blendWeights(int value)
{
    Write(&::QualitySettings::SetBlendWeights, value);
}
int QualitySettings::get_asyncUploadTimeSlice()
{
    return Read(&Level::asyncUploadTimeSlice);
}
void QualitySettings::set_asyncUploadTimeSlice(int value)
{
    Write(&::QualitySettings::SetAsyncUploadTimeSlice, value);
}
int QualitySettings::get_asyncUploadBufferSize()
{
    return Read(&Level::asyncUploadBufferSize);
}
void QualitySettings::set_asyncUploadBufferSize(int value)
{
    Write(&::QualitySettings::SetAsyncUploadBufferSize, value);
}

int QualitySettings::get_maxQueuedFrames()
{
    // Without a graphics device the answer is -1, which is also the lowest value the setter lets
    // through.
    return IsGfxDevice() ? GetGfxDevice().GetMaxBufferedFrames() : -1;
}

void QualitySettings::set_maxQueuedFrames(int value)
{
    // The value is clamped before it reaches the device: 25 becomes 10 and -5 becomes -1. Without
    // a device the call does nothing, and the value is not remembered for later.
    if (IsGfxDevice())
        GetGfxDevice().SetMaxBufferedFrames(std::clamp(value, -1, 10));
}

int QualitySettings::get_desiredColorSpace()
{
    // This is the colour space the project asks for; get_activeColorSpace returns the validated
    // one, so the two can differ. Both give 0 without player settings.
    const PlayerSettings* player = GetPlayerSettingsPtr();
    return player != nullptr ? player->GetDesiredColorSpace() : 0;
}

int QualitySettings::get_activeColorSpace()
{
    const PlayerSettings* player = GetPlayerSettingsPtr();
    return player != nullptr ? player->GetValidatedColorSpace() : 0;
}
} // namespace OrvaneEngine
