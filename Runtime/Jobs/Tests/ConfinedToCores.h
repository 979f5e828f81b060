#pragma once
// Confines a test's thread, and the job workers it starts meanwhile, to a few processors, so that
// the job system counts only those cores.
#include <sched.h>

// Confines the calling thread (and the workers it starts) to its first `cores` allowed
// processors while alive.
class ConfinedToCores
{
public:
    explicit ConfinedToCores(int cores)
    {
        CPU_ZERO(&m_Saved);
        m_Ok = sched_getaffinity(0, sizeof(m_Saved), &m_Saved) == 0 && CPU_COUNT(&m_Saved) >= cores;
        if (!m_Ok)
            return;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &m_Saved))
            {
                CPU_SET(cpu, &narrow);
                ++taken;
            }
        m_Ok = sched_setaffinity(0, sizeof(narrow), &narrow) == 0;
    }
    ~ConfinedToCores()
    {
        if (m_Ok)
            sched_setaffinity(0, sizeof(m_Saved), &m_Saved);
    }
    bool Ok() const { return m_Ok; }

private:
    cpu_set_t m_Saved;
    bool m_Ok = false;
};
