#pragma once
// QualitySettings: the script face of the quality levels. Each property reads the current
// level's value and writes it through the quality settings' own setter; level changes are
// clamped into the levels and stored in the preferences ("OrvaneGraphicsQuality"). Without a
// quality settings manager there are no levels: reads give the defaults and writes go nowhere.
#include "scripting-api/Vector3.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class QualitySettings
{
public:
    static std::vector<std::string> get_names();
    static int GetQualityLevel();
    static void SetQualityLevel(int index) { SetQualityLevel(index, true); }
    static void SetQualityLevel(int index, bool applyExpensiveChanges);
    static int get_currentLevel() { return GetQualityLevel(); }
    static void set_currentLevel(int index) { SetQualityLevel(index, true); }
    static void IncreaseLevel() { IncreaseLevel(false); }
    static void IncreaseLevel(bool applyExpensiveChanges);
    static void DecreaseLevel() { DecreaseLevel(false); }
    static void DecreaseLevel(bool applyExpensiveChanges);

    static int get_pixelLightCount();
    static void set_pixelLightCount(int value);
    static int get_shadowProjection();
    static void set_shadowProjection(int value);
    static int get_shadowCascades();
    static void set_shadowCascades(int value);
    static float get_shadowDistance();
    static void set_shadowDistance(float value);
    static float get_shadowNearPlaneOffset();
    static void set_shadowNearPlaneOffset(float value);
    static float get_shadowCascade2Split();
    static void set_shadowCascade2Split(float value);
    static Vector3 get_shadowCascade4Split();
    static void set_shadowCascade4Split(const Vector3& value);
    static int get_masterTextureLimit();
    static void set_masterTextureLimit(int value);
    static int get_anisotropicFiltering();
    static void set_anisotropicFiltering(int value);
    static float get_lodBias();
    static void set_lodBias(float value);
    static int get_maximumLODLevel();
    static void set_maximumLODLevel(int value);
    static int get_particleRaycastBudget();
    static void set_particleRaycastBudget(int value);
    static bool get_softVegetation();
    static void set_softVegetation(bool value);
    static bool get_realtimeReflectionProbes();
    static void set_realtimeReflectionProbes(bool value);
    static bool get_billboardsFaceCameraPosition();
    static void set_billboardsFaceCameraPosition(bool value);
    static int get_vSyncCount();
    static void set_vSyncCount(int value);
    static int get_antiAliasing();
    static void set_antiAliasing(int value);
    static int get_blendWeights();
    static void set_blendWeights(int value);
    static int get_asyncUploadTimeSlice();
    static void set_asyncUploadTimeSlice(int value);
    static int get_asyncUploadBufferSize();
    static void set_asyncUploadBufferSize(int value);

    // The device's limit of frames queued ahead; a set is held to -1..10.
    static int get_maxQueuedFrames();
    static void set_maxQueuedFrames(int value);
    static int get_desiredColorSpace();
    static int get_activeColorSpace();
};
} // namespace OrvaneEngine
