#pragma once
// The part of the script-facing download that the engine reads: its native download, null
// once disposed. Coroutines that yield a download wait on it.
#include "Platform/ManagedRuntime/MonoObject.h"

class WWW;

struct WWWScriptObject : MonoObject
{
    WWW* m_Ptr = nullptr;
};
