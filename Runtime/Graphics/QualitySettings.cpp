/*
 * Keeps a list of quality levels and the index of the current one, and pushes the current level's
 * values to textures, LOD, the screen and VR eye textures. Loading reads the data, brings it into
 * range, lets the saved player preference replace the index, then applies the cheap settings. Some
 * setters merely store a clamped value, while others store, run the consistency check and apply.
 * Work that reapplies the resolution is kept apart and runs on request. The code relies on a
 * non-empty list and an index inside it, which CheckConsistency restores.
 */
#include "Runtime/Graphics/QualitySettings.h"

#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VR/VRDevice.h"

#include <algorithm>
#include <cmath>

namespace
{
// Also the keys under which old data stores its levels, so renaming one stops that data from being
// found. The order must match the rows of the default table.
const char* const kLevelNames[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

// The upper bound is applied last, so it wins if the bounds cross: limits of 0 and -1 give -1.
int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Only 1, 2 and 4 cascades (and blend weights) exist: 3 falls back to 2.
int ClampOneTwoFour(int value)
{
    // Values outside the range move to the nearest end first: 0 gives 1 and 9 gives 4.
    const int clamped = Clamp(value, 1, 4);
    return clamped == 3 ? 2 : clamped;
}

// Rounds down to a supported count: 3 gives 2, 6 gives 4 and 16 gives 8. One sample or fewer is
// stored as 0, meaning off.
int ClampAntiAliasing(int samples)
{
    if (samples <= 1)
        return 0;
    if (samples <= 3)
        return 2;
    if (samples <= 7)
        return 4;
    return 8;
}
} // namespace

// Fills in the defaults at once, so the object has levels and a valid index before any data is
// loaded.
QualitySettings::QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Reset();
}

// Replaces whatever the vector held with six levels. Fields without a column in the table, such as
// shadowProjection, keep the values a new QualitySetting starts with.
void QualitySettings::InitializeDefaultQualitySettings(std::vector<QualitySetting>& levels)
{
    // The rows are filled by position, so the field order here must follow the columns. Swapping
    // two neighbouring ints would still compile and silently mix up the settings.
    struct Row
    {
        int pixelLights, shadows, resolution, cascades;
        float distance;
        int blendWeights, textureQuality, anisotropic, antiAliasing, vSync;
        bool softParticles, softVegetation, realtimeReflectionProbes, billboards;
        float lodBias;
        int particleBudget;
    };
    // Row 3, Good, reads as two pixel lights, shadows 2, resolution 1, two cascades over a
    // distance of 40, and ends with an LOD bias of 1 and a particle budget of 256.
    static const Row kRows[6] = {
        {0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
        {0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
        {1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, false, false, 0.7f, 64},
        {2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
        {3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
        {4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
    };
    levels.assign(6, QualitySetting());
    for (int i = 0; i < 6; ++i)
    {
        const Row& row = kRows[i];
        QualitySetting& level = levels[i];
        level.name = kLevelNames[i];
        level.pixelLightCount = row.pixelLights;
        level.shadows = row.shadows;
        level.shadowResolution = row.resolution;
        level.shadowCascades = row.cascades;
        level.shadowDistance = row.distance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropic;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSync;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
        level.realtimeReflectionProbes = row.realtimeReflectionProbes;
        level.billboardsFaceCameraPosition = row.billboards;
        level.lodBias = row.lodBias;
        level.particleRaycastBudget = row.particleBudget;
    }
}

void QualitySettings::Reset()
{
    Super::Reset();
    InitializeDefaultQualitySettings(m_QualitySettings);
    m_StrippedMaximumLODLevel = 0;
    // The last of the six default levels; the list has to be filled before this index means
    // anything.
    m_CurrentQuality = 5;
}

void QualitySettings::ClampCurrentIndex()
{
    // Needs a non-empty list: with no levels the upper bound is -1 and so is the result.
    // CheckConsistency adds a level before calling this.
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, static_cast<int>(m_QualitySettings.size()) - 1);
}

// Repairs every level, not just the current one, since a later switch applies a level without
// checking it again.
void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
    {
        // The defaults are built in a separate vector because the function fills in all six, and
        // just the fourth, Good, is wanted as the fallback.
        std::vector<QualitySetting> defaults;
        InitializeDefaultQualitySettings(defaults);
        m_QualitySettings.push_back(defaults[3]);
    }
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = Clamp(level.shadows, 0, 2);
        level.shadowResolution = Clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = Clamp(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
        level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
        // Written so that a NaN from outside data also ends at 0.
        if (!(level.shadowDistance >= 0.0f))
            level.shadowDistance = 0.0f;
        if (!(level.shadowNearPlaneOffset >= 0.0f))
            level.shadowNearPlaneOffset = 0.0f;
        level.blendWeights = ClampOneTwoFour(level.blendWeights);
        level.textureQuality = Clamp(level.textureQuality, 0, 10);
        level.anisotropicTextures = Clamp(level.anisotropicTextures, 0, 2);
        level.vSyncCount = Clamp(level.vSyncCount, 0, 2);
        // The negated test also catches NaN, for which every ordered comparison is false.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = Clamp(level.maximumLODLevel, 0, 7);
    }
    // Comes last because the list may have gained its fallback level above.
    ClampCurrentIndex();
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Runs before the preference is read, so that the index passed as its default is already
    // valid.
    CheckConsistency();
    // The saved choice overrides the index from the loaded data.
    m_CurrentQuality = PlayerPrefs::GetInt(kPreferenceKey, m_CurrentQuality);
    // The saved index may come from a longer list: 5 with three levels becomes 2.
    ClampCurrentIndex();
    // No previous level is known and the expensive part is not requested, so loading does not
    // reapply the resolution.
    ApplySettings(-1, false);
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    // Taken before the change, so that ApplySettings can compare the old level with the new one.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = index;
    ClampCurrentIndex();
    // Saves the clamped index, not the requested one: asking for 9 out of six levels stores 5.
    PlayerPrefs::SetInt(kPreferenceKey, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

int QualitySettings::GetMaximumLODLevelForRendering() const
{
    const int level = GetCurrent().maximumLODLevel;
    // While the world plays, the larger value wins: a level of 1 with a stripped maximum of 2
    // gives 2. Otherwise the level's own 1 is returned.
    return IsWorldPlaying() ? std::max(level, m_StrippedMaximumLODLevel) : level;
}

// Pushes the cheap settings every time and the expensive ones on request. A previous index outside
// the list, such as -1, means the old state is unknown.
void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisoLimit(static_cast<Texture::AnisotropicFiltering>(level.anisotropicTextures));
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        lod->SetLODBias(level.lodBias);
        // The cast relies on a value that is not negative. The level's own is held to 0 to 7 by
        // CheckConsistency, and taking the larger of two cannot lower it.
        lod->SetMaximumLODLevel(static_cast<uint32_t>(GetMaximumLODLevelForRendering()));
    }
    if (!applyExpensiveChanges)
        return;
    const bool known = previousIndex >= 0 && previousIndex < static_cast<int>(m_QualitySettings.size());
    const QualitySetting* previous = known ? &m_QualitySettings[previousIndex] : nullptr;
    // An unknown previous level counts as changed. Among the defaults, going from Fastest to Fast
    // skips this because both have anti-aliasing 0 and vSync 0, while Good to Beautiful runs it
    // because anti-aliasing goes from 0 to 2.
    if (previous == nullptr || previous->antiAliasing != level.antiAliasing || previous->vSyncCount != level.vSyncCount)
        ApplyExpensiveSettings();
}

void QualitySettings::ApplyExpensiveSettings()
{
    // Each manager may be absent, and its step is then skipped.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ReapplyRequestedResolution();
    PlayerSettings* player = GetPlayerSettingsPtr();
    if (player == nullptr || !player->GetVirtualRealitySupported())
        return;
    // The cast gives null both for a missing device and for one of another type, so one test
    // covers both.
    if (auto* device = dynamic_cast<VRDevice*>(GetIVRDevice()))
        device->RequestRecreateEyeTextures();
}

// The names are copied in list order, so a name's position is the index to pass to
// SetCurrentIndex.
std::vector<std::string> QualitySettings::GetQualitySettingsNames() const
{
    std::vector<std::string> names;
    names.reserve(m_QualitySettings.size());
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

// ---- Setters ----

void QualitySettings::SetShadowProjection(int projection)
{
    // Clamped on the spot, because this setter and the other shadow setters store the value
    // without calling CheckConsistency or applying anything.
    Current().shadowProjection = Clamp(projection, 0, 1);
}

void QualitySettings::SetShadowCascades(int cascades)
{
    Current().shadowCascades = ClampOneTwoFour(cascades);
}

// A script's value that is not a finite number would turn the shadow planes into NaN: it becomes
// 0, as a stored NaN does at load, and the log says so.
namespace
{
float FiniteShadowValue(float value, const char* what)
{
    // Negative values become 0 quietly; NaN and both infinities become 0 with a warning.
    if (std::isfinite(value))
        return value < 0.0f ? 0.0f : value;
    WarningString(Format("QualitySettings: %s is not a finite number; 0 is used instead", what).c_str());
    return 0.0f;
}
} // namespace

void QualitySettings::SetShadowDistance(float distance)
{
    Current().shadowDistance = FiniteShadowValue(distance, "the shadow distance");
}

void QualitySettings::SetShadowNearPlaneOffset(float offset)
{
    Current().shadowNearPlaneOffset = FiniteShadowValue(offset, "the shadow near plane offset");
}

void QualitySettings::SetShadowCascade2Split(float split)
{
    Current().shadowCascade2Split = Clamp01(split);
}

void QualitySettings::SetShadowCascade4Split(const Vector3f& split)
{
    // Each component is limited on its own: (0.1, 1.5, -2) becomes (0.1, 1, 0).
    Current().shadowCascade4Split = Vector3f(Clamp01(split.x), Clamp01(split.y), Clamp01(split.z));
}

// Takes a pointer to member, so one routine serves all the int fields. An unchanged value returns
// early and costs no reapplication.
void QualitySettings::SetAndApply(int QualitySetting::*field, int value, bool expensive)
{
    if (Current().*field == value)
        return;
    Current().*field = value;
    // The raw value was stored just above and is brought into range here, before anything reads
    // it: an anti-aliasing value of 3 is applied as 2.
    CheckConsistency();
    // Goes straight to the expensive part, since the cheap part reads neither vSyncCount nor
    // antiAliasing, the two fields set this way.
    if (expensive)
        ApplyExpensiveSettings();
    else
        ApplySettings(-1, false);
}

void QualitySettings::SetVSyncCount(int count)
{
    SetAndApply(&QualitySetting::vSyncCount, count, true);
}

void QualitySettings::SetAntiAliasing(int samples)
{
    SetAndApply(&QualitySetting::antiAliasing, samples, true);
}

void QualitySettings::SetAnisotropicTextures(int mode)
{
    SetAndApply(&QualitySetting::anisotropicTextures, mode, false);
}

// Repeats the steps of SetAndApply because that helper accepts int fields and this one is a float.
// A negative bias or NaN ends as 0.
void QualitySettings::SetLODBias(float bias)
{
    if (Current().lodBias == bias)
        return;
    Current().lodBias = bias;
    CheckConsistency();
    ApplySettings(-1, false);
}

void QualitySettings::SetMaximumLODLevel(int level)
{
    SetAndApply(&QualitySetting::maximumLODLevel, level, false);
}

void QualitySettings::SetParticleRaycastBudget(int budget)
{
    SetAndApply(&QualitySetting::particleRaycastBudget, budget, false);
}

void QualitySettings::SetBlendWeights(int weights)
{
    SetAndApply(&QualitySetting::blendWeights, weights, false);
}

// The value is stored as textureQuality, held to 0 to 10, and reaches Texture through
// ApplySettings.
void QualitySettings::SetMasterTextureLimit(int limit)
{
    SetAndApply(&QualitySetting::textureQuality, limit, false);
}

// This and the buffer size are limited here because CheckConsistency does not touch them: 0
// becomes 1 and 50 becomes 33.
void QualitySettings::SetAsyncUploadTimeSlice(int milliseconds)
{
    Current().asyncUploadTimeSlice = Clamp(milliseconds, 1, 33);
}

void QualitySettings::SetAsyncUploadBufferSize(int megabytes)
{
    Current().asyncUploadBufferSize = Clamp(megabytes, 2, 512);
}

// The cast is unchecked, so the manager must already be registered; callers that may run without
// it should use the pointer form and test the result.
QualitySettings& GetQualitySettings()
{
    return static_cast<QualitySettings&>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

QualitySettings* GetQualitySettingsPtr()
{
    return dynamic_object_cast<QualitySettings>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
}

ORVANE_IMPLEMENT_OBJECT(QualitySettings, false)

void RegisterClass_QualitySettings()
{
    RegisterInitializeClassCallback(QualitySettings::kClassID, &QualitySettings::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

// The order of these calls is the stored layout and the strings are the field names, so moving or
// renaming one changes what existing data loads as.
template<class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    constexpr uint32_t kFlag = 0x800;
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kFlag);
    // The name has variable length, so the stream is realigned before the numbers; the run of
    // bools further down needs the same.
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount", kFlag);
    transfer.Transfer(shadows, "shadows", kFlag);
    transfer.Transfer(shadowResolution, "shadowResolution", kFlag);
    transfer.Transfer(shadowProjection, "shadowProjection", kFlag);
    transfer.Transfer(shadowCascades, "shadowCascades", kFlag);
    transfer.Transfer(shadowDistance, "shadowDistance", kFlag);
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", kFlag);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", kFlag);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kFlag | 0x200000);
    transfer.Transfer(blendWeights, "blendWeights", kFlag);
    transfer.Transfer(textureQuality, "textureQuality", kFlag);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kFlag);
    transfer.Transfer(antiAliasing, "antiAliasing", kFlag);
    transfer.Transfer(softParticles, "softParticles", kFlag);
    transfer.Transfer(softVegetation, "softVegetation", kFlag | 0x1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", kFlag);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", kFlag);
    transfer.Align();
    // Version 1 held a bool in this place. It is read under its old name and true becomes a
    // vSyncCount of 1; writing always uses the count.
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
    {
        bool syncToVBL = false;
        transfer.Transfer(syncToVBL, "syncToVBL");
        vSyncCount = syncToVBL ? 1 : 0;
    }
    else
    {
        transfer.Transfer(vSyncCount, "vSyncCount", kFlag);
    }
    transfer.Transfer(lodBias, "lodBias", kFlag);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kFlag);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kFlag);
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice", kFlag);
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize", kFlag);
    transfer.Align();
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    constexpr uint32_t kFlag = 0x800;
    // Read first, but data of version 4 or older replaces it below with the stored mobile default.
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kFlag);
    // Old layouts matter just when reading, so the writing instantiations contain the current
    // layout alone.
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // Six fixed levels stored by name, each read over its default.
            std::vector<QualitySetting> levels;
            InitializeDefaultQualitySettings(levels);
            for (int i = 0; i < 6; ++i)
            {
                // A field that the stored level lacks keeps its default from the table, because
                // the level was filled in before the read.
                transfer.Transfer(levels[i], kLevelNames[i]);
                // Data this old always ends with projection 0, whatever the default or the read
                // left there.
                if (transfer.IsVersionSmallerOrEqual(2))
                    levels[i].shadowProjection = 0;
            }
            // The finished list replaces the old one without copying its levels.
            m_QualitySettings.swap(levels);
        }
        else
        {
            transfer.Transfer(m_QualitySettings, "m_QualitySettings", kFlag);
        }
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            // These values stand when the data lacks the fields. All four are read, to keep a
            // sequential stream in step, though just the mobile one is used.
            int standalone = 3, web = 3, mobile = 2, editor = 3;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(web, "m_DefaultWebPlayerQuality");
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
            transfer.Transfer(editor, "m_EditorQuality");
            m_CurrentQuality = mobile;
            // The names are replaced only when the list has exactly six entries, as they could not
            // be matched to a list of another length.
            if (m_QualitySettings.size() == 6)
                for (int i = 0; i < 6; ++i)
                    m_QualitySettings[i].name = kLevelNames[i];
        }
    }
    else
    {
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kFlag);
    }
    // Outside both branches, so it follows the levels when reading and when writing. Range checks
    // are left to AwakeFromLoad.
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)
