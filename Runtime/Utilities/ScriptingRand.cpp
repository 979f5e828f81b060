#include "Runtime/Utilities/ScriptingRand.h"

#include "Runtime/Utilities/Rand.h"

#include <ctime>

Rand& GetScriptingRand()
{
    // Seeded by the first caller, at the latest by the static initialiser below.
    static Rand s_ScriptingRand(static_cast<uint32_t>(time(nullptr)));
    return s_ScriptingRand;
}

namespace
{
const bool s_ScriptingRandSeeded = (GetScriptingRand(), true);
}
