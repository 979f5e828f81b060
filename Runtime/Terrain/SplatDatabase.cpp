#include "Runtime/Terrain/SplatDatabase.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>

void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = std::clamp(resolution, kMinAlphamapResolution, kMaxAlphamapResolution);
}

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    TRANSFER(texture);
    TRANSFER(normalMap);
    TRANSFER(tileSize);
    TRANSFER(tileOffset);
    TRANSFER(specularMetallic);
    TRANSFER(smoothness);
}

template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Splats);
    TRANSFER(m_AlphaTextures);
    TRANSFER(m_AlphamapResolution);
    TRANSFER(m_BaseMapResolution);
    TRANSFER(m_ColorSpace);
    TRANSFER(m_MaterialRequiresMetallic);
    TRANSFER(m_MaterialRequiresSmoothness);
    transfer.Align();
}

INSTANTIATE_TEMPLATE_TRANSFER(SplatDatabase)
