#pragma once
// A script field's reference to an engine object, as the JSON transfers see it: the
// instance ID under "m_FileID" and "m_PathID" (the engine's own GUI-style references are
// written by instance ID alone).
#include "Runtime/BaseClasses/PPtr.h"

struct MonoPPtr : PPtrBase
{
    static const char* GetTypeString() { return "PPtr<$>"; }
};
