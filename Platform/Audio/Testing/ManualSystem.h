#pragma once
// A software kit's system on manual output with no worker thread: the caller pulls every block
// and runs every load. Fuzz targets and benchmarks start their audio managers on it.
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"

namespace audiokit
{
inline FMOD::System* CreateManualSystem()
{
    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    SetWorkerThreadEnabled(system, false);
    system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
    return system;
}
} // namespace audiokit
