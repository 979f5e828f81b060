#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>

void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = std::clamp(resolution, kMinAlphamapResolution, kMaxAlphamapResolution);
}
