#pragma once
// The textures of one realtime lightmap atlas: irradiance, directional and directionality.
// Systems of the atlas write disjoint rectangles of them; the use count counts the output
// textures the systems hold (changed from the kit's command thread when a system goes), and
// the textures are destroyed only by ReleaseTextures on the main thread once it is 0.
#include "Runtime/BaseClasses/PPtr.h"

#include <atomic>

class Texture2D;

enum DynamicTextureType
{
    kDynamicTextureIrradiance = 0,
    kDynamicTextureDirectional = 1,
    kDynamicTextureDirectionality = 2,
    kDynamicTextureTypeCount = 3
};

struct DynamicOutputTextures
{
    PPtr<Texture2D> m_Textures[kDynamicTextureTypeCount];
    bool m_Dirty[kDynamicTextureTypeCount] = {false, false, false};
    std::atomic<int> m_UseCount{1};

    // Refused (logged) while in use; otherwise destroys the three textures.
    void ReleaseTextures();
};
