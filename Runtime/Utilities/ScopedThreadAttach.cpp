/*
 * Attaches the calling thread unless it is the main one; a handle left at zero makes the
 * destructor skip the detach.
 */
#include "Runtime/Utilities/ScopedThreadAttach.h"

#include "Runtime/Scripting/ScriptingThreadAttach.h"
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
