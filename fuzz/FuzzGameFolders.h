#pragma once
// The game library's log and file helpers write below the application's folders; a fuzz
// target gives them none, so nothing is written (the managed log then keeps to the engine
// log), and silences the engine log.
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>

inline void QuietGameFolders()
{
    static const bool once = []
    {
        AppFolders::Configure(AppFolders::Folders{});
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)once;
}
