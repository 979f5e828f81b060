#pragma once
// ScopedThreadAttach: keeps a worker thread attached to the scripting runtime for a scope.
// Off the main thread it attaches on construction and detaches at its end; on the main
// thread (always attached) it does nothing.
#include <pthread.h>

struct MonoDomain;

class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(MonoDomain* domain);
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

    bool IsAttached() const { return m_Handle != 0; }

private:
    pthread_t m_Handle = 0; // 0 when nothing was attached
};
