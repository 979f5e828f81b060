/*
 * Keeps one process-wide set of installed pointers; each install replaces all three.
 */
#include "Platform/Metal/MetalStandIn.h"

namespace mtl
{
namespace
{
StandIn s_Installed;
}

void InstallStandIn(const StandIn& standIn)
{
    s_Installed = standIn;
}

const StandIn& InstalledStandIn()
{
    return s_Installed;
}
} // namespace mtl
