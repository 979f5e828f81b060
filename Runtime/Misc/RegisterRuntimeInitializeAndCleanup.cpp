#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
constinit RuntimeInitializeAndCleanupTable s_RuntimeInitializeAndCleanupTable;
}

bool RuntimeInitializeAndCleanupTable::Register(CallbackFunction initialize, CallbackFunction cleanup, int order,
                                                void* userData)
{
    if (m_Count >= kMaxRegistrations)
    {
        ErrorString(Format("RegisterRuntimeInitializeAndCleanup: all %d entries are in use; registration refused.",
                           static_cast<int>(kMaxRegistrations))
                        .c_str());
        return false;
    }
    m_Entries[m_Count++] = Entry{order, userData, initialize, cleanup, false};
    return true;
}

void RuntimeInitializeAndCleanupTable::ExecuteInitializations()
{
    std::stable_sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
    // Index-based on purpose: an initialiser may register further entries.
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].initialized || m_Entries[i].initialize == nullptr)
            continue;
        Entry entry = m_Entries[i];
        entry.initialize(entry.userData);
        m_Entries[i].initialized = true;
    }
}

void RuntimeInitializeAndCleanupTable::ExecuteCleanup()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup(m_Entries[i].userData);
    }
    for (int i = 0; i < m_Count; ++i)
        m_Entries[i].initialized = false;
}

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize,
                                                                         CallbackFunction cleanup, int order,
                                                                         void* userData)
{
    Register(initialize, cleanup, order, userData);
}

bool RegisterRuntimeInitializeAndCleanup::Register(CallbackFunction initialize, CallbackFunction cleanup, int order,
                                                   void* userData)
{
    return s_RuntimeInitializeAndCleanupTable.Register(initialize, cleanup, order, userData);
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    s_RuntimeInitializeAndCleanupTable.ExecuteInitializations();
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    s_RuntimeInitializeAndCleanupTable.ExecuteCleanup();
}

RuntimeInitializeAndCleanupTable& RegisterRuntimeInitializeAndCleanup::GetTable()
{
    return s_RuntimeInitializeAndCleanupTable;
}
