// The engine tests' program releases the headless display before main returns.
#include "Platform/GLES/Testing/GlesTestEnvironment.h"

namespace
{
[[maybe_unused]] const bool s_GlesTestEnvironment = GlesTesting::InstallGlesTestEnvironment();
}
