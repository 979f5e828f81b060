#pragma once
// QualitySettings: the named quality levels and the index of the current one. Renderers,
// shadows, skinning and the asynchronous uploads read the current level; changing it pushes
// texture filtering and the mip limit into the textures and, for anti-aliasing and vertical
// sync, asks the screen to reapply its resolution. The current index persists in the player
// preferences.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"

#include <string>
#include <vector>

class QualitySettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(QualitySettings, GlobalGameManager, 47, "QualitySettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct QualitySetting
    {
        std::string name = "Fastest";
        int pixelLightCount = 0;
        int shadows = 0;
        int shadowResolution = 0;
        int shadowProjection = 1;
        int shadowCascades = 1;
        float shadowDistance = 15.0f;
        float shadowNearPlaneOffset = 2.0f;
        float shadowCascade2Split = 0.33333334f;
        Vector3f shadowCascade4Split = Vector3f(0.06666667f, 0.2f, 0.46666667f);
        int blendWeights = 1;
        int textureQuality = 1;
        int anisotropicTextures = 0;
        int antiAliasing = 0;
        int vSyncCount = 0;
        bool softParticles = false;
        bool softVegetation = false;
        bool realtimeReflectionProbes = false;
        bool billboardsFaceCameraPosition = false;
        float lodBias = 0.3f;
        int maximumLODLevel = 0;
        int particleRaycastBudget = 4;
        int asyncUploadTimeSlice = 2;
        int asyncUploadBufferSize = 4;

        static const char* GetTypeString() { return "QualitySetting"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    static constexpr const char* kPreferenceKey = "OrvaneGraphicsQuality";

    QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode);

    // The six default levels, level 5 current.
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeDefaultQualitySettings(std::vector<QualitySetting>& levels);

    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Clamped into the levels, stored in the preferences, then applied against the previous one.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    void ApplyExpensiveSettings();

    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    const std::vector<QualitySetting>& GetQualitySettings() const { return m_QualitySettings; }
    std::vector<QualitySetting>& GetQualitySettingsForEditing() { return m_QualitySettings; }
    std::vector<std::string> GetQualitySettingsNames() const;
    float GetShadowDistanceForRendering() const { return GetCurrent().shadowDistance; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }
    // The maximum LOD level renderers use: the level's, raised to the stripped one while playing.
    int GetMaximumLODLevelForRendering() const;

    // ---- Setters of the current level ----
    void SetPixelLightCount(int count) { Current().pixelLightCount = count; }
    void SetShadowProjection(int projection);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetShadowDistanceTemporarily(float distance) { SetShadowDistance(distance); }
    void SetShadowNearPlaneOffset(float offset);
    void SetShadowCascade2Split(float split);
    void SetShadowCascade4Split(const Vector3f& split);
    void SetSoftVegetation(bool value) { Current().softVegetation = value; }
    void SetRealtimeReflectionProbes(bool value) { Current().realtimeReflectionProbes = value; }
    void SetBillboardsFaceCameraPosition(bool value) { Current().billboardsFaceCameraPosition = value; }
    void SetVSyncCount(int count);
    void SetAntiAliasing(int samples);
    void SetAnisotropicTextures(int mode);
    void SetLODBias(float bias);
    void SetMaximumLODLevel(int level);
    void SetParticleRaycastBudget(int budget);
    void SetBlendWeights(int weights);
    void SetMasterTextureLimit(int limit);
    void SetAsyncUploadTimeSlice(int milliseconds);
    void SetAsyncUploadBufferSize(int megabytes);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    QualitySetting& Current() { return m_QualitySettings[m_CurrentQuality]; }
    void ClampCurrentIndex();
    // Sets an int of the current level; on a change, checks and applies (expensively or not).
    void SetAndApply(int QualitySetting::*field, int value, bool expensive);

    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0;
    int m_CurrentQuality = 0;
};

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();
void RegisterClass_QualitySettings();
