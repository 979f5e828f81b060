/*
 * Gives the kit GPU textures for a system's outputs and pushes pending updates into a shared
 * atlas. AllocateSolutionSpace creates a texture for one output type over the system's place in
 * the atlas, UpdateGpuTexture flushes the types marked pending and flags the atlas dirty, and the
 * destructor gives back what is still held. m_HoldsShare records, per type, whether one unit of
 * the atlas's use count belongs to this object.
 */
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

#include "Runtime/GI/Enlighten/DynamicOutputTextures.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/OrvaneGPUTexture.h"
#include "Runtime/Math/ActiveColorSpace.h"

AtlasedSystem::~AtlasedSystem()
{
    for (int type = 0; type < Enlighten::kOutputTextureTypeCount; ++type)
    {
        if (m_Atlas != nullptr && m_HoldsShare[type])
            m_Atlas->m_UseCount.fetch_sub(1);
        m_HoldsShare[type] = false;
        m_UpdatePending[type] = false;
        if (m_OutputTextures[type] != nullptr)
            m_OutputTextures[type]->Release();
        m_OutputTextures[type] = nullptr;
    }
}

Enlighten::IGpuTexture* AtlasedSystem::AllocateSolutionSpace(Enlighten::IGpuTextureAllocator*, int outputType,
                                                             Enlighten::TextureFormat format)
{
    if (outputType < 0 || outputType >= Enlighten::kOutputTextureTypeCount || !EnlightenRuntimeManager::IsAvailable())
        return nullptr;
    EnlightenRuntimeManager& manager = EnlightenRuntimeManager::Get();
    const int width = GetOutputWidth();
    const int height = GetOutputHeight();
    const int pitch = manager.GetSystemTexturePitch(GetId(), outputType);
    DynamicOutputTextures* atlas = nullptr;
    Texture2D* texture = nullptr;
    size_t offset = 0;
    manager.GetSystemTexturePointer(GetId(), atlas, outputType, width, height, &texture, &offset);
    auto* updater = new OrvaneGPUTextureUpdater(format, static_cast<uint32_t>(pitch), texture, offset, width, height,
                                                GetActiveColorSpace(), 5.0f, outputType);
    OrvaneGPUTexture* gpuTexture = OrvaneGPUTexture::Create(updater);
    if (m_OutputTextures[outputType] != nullptr)
    {
        // The old share must go back while m_Atlas still points to its former atlas; the
        // assignment below may replace that pointer.
        if (m_Atlas != nullptr && m_HoldsShare[outputType])
            m_Atlas->m_UseCount.fetch_sub(1);
        m_OutputTextures[outputType]->Release();
    }
    // Without an atlas the texture still exists but finds no pixels: the kit writes nothing.
    if (atlas != nullptr)
        m_Atlas = atlas;
    m_HoldsShare[outputType] = atlas != nullptr;
    m_OutputTextures[outputType] = gpuTexture;
    return gpuTexture;
}

void AtlasedSystem::UpdateGpuTexture()
{
    for (int type = 0; type < Enlighten::kOutputTextureTypeCount; ++type)
    {
        if (!m_UpdatePending[type])
            continue;
        if (m_OutputTextures[type] != nullptr)
            m_OutputTextures[type]->GetUpdater()->Update();
        m_UpdatePending[type] = false;
        // Set after Update, so the flag stands for texels already handed over. The index is the
        // atlas's own texture type, which GetDynamicTextureType derives from the output type.
        if (m_Atlas != nullptr)
            m_Atlas->m_Dirty[EnlightenRuntimeManager::GetDynamicTextureType(type)] = true;
    }
}
