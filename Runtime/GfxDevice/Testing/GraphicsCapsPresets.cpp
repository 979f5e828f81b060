/*
 * Builds graphics caps from a base with full support, from which a preset lowers single fields,
 * and swaps them into the process-wide record. The guard copies the old caps before it overwrites
 * them, so nested scopes restore correctly when they end in reverse order.
 */
#include "Runtime/GfxDevice/Testing/GraphicsCapsPresets.h"

GraphicsCaps MakeGraphicsCaps(GraphicsCapsPreset preset)
{
    GraphicsCaps caps;
    caps.maxTextureSize = 16384;
    caps.maxCubeMapSize = 16384;
    caps.maxRenderTextureSize = 16384;
    caps.npotTexture = 2;
    caps.npotRT = 2;
    caps.hasRenderToTexture = true;
    // Every format starts out supported, and no preset takes one away.
    for (bool& supported : caps.supportsTextureFormat)
        supported = true;
    switch (preset)
    {
    case GraphicsCapsPreset::kThisHost:
        break;
    case GraphicsCapsPreset::kRestrictedNPOT:
        caps.npotTexture = 1;
        caps.npotRT = 1;
        caps.compressedTexturesNeedPOT = true;
        break;
    case GraphicsCapsPreset::kNoNPOT:
        caps.npotTexture = 0;
        caps.npotRT = 0;
        break;
    case GraphicsCapsPreset::kMaxSize512:
        caps.maxTextureSize = 512;
        caps.maxCubeMapSize = 512;
        caps.maxRenderTextureSize = 512;
        break;
    }
    return caps;
}

ScopedGraphicsCapsPreset::ScopedGraphicsCapsPreset(GraphicsCapsPreset preset) : m_Saved(GetGraphicsCaps())
{
    GetGraphicsCaps() = MakeGraphicsCaps(preset);
}

ScopedGraphicsCapsPreset::~ScopedGraphicsCapsPreset()
{
    GetGraphicsCaps() = m_Saved;
}
