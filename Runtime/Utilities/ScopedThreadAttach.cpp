#include "Runtime/Utilities/ScopedThreadAttach.h"

#include "Platform/ManagedRuntime/ScriptingThreadAttach.h"
#include "Runtime/Threads/Thread.h"

ScopedThreadAttach::ScopedThreadAttach(MonoDomain* domain)
{
    if (Thread::CurrentThreadIsMainThread())
        return;
    m_Handle = AttachScriptingThread(domain);
}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (m_Handle != 0)
        DetachScriptingThread(m_Handle);
}
