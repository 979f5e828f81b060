/*
 * Passes text to standard output and keeps two process-wide values: a flag in an atomic, and a
 * host-name string object made under a lock on the first request.
 */
#include "Platform/ManagedRuntime/RuntimeHooks.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace
{
constexpr const char* kDefaultEmbeddingHostName = "Orvane";
// Checks stay on unless the engine turns them off.
std::atomic<bool> s_SocketSecurityEnabled{true};
} // namespace

void mono_orvane_write_to_stdout(MonoString* text)
{
    size_t length = 0;
    const char* bytes = mono_orvane_string_bytes(text, &length);
    if (bytes != nullptr && length > 0)
        std::fwrite(bytes, 1, length, stdout);
    // Runs even when there was nothing to write, so earlier buffered output still goes out.
    std::fflush(stdout);
}

MonoString* mono_orvane_get_embedding_host_name()
{
    static std::mutex s_Mutex;
    static MonoString* s_Name = nullptr;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // The check and the creation share one lock, so two first callers cannot each make a string. A
    // failed creation leaves null, and the next call tries again.
    if (s_Name == nullptr)
    {
        s_Name = mono_string_new_wrapper(kDefaultEmbeddingHostName);
        // Kept for the process: the collector's next pass must not free it.
        if (s_Name != nullptr)
            s_Name->Retain();
    }
    return s_Name;
}

bool mono_orvane_socket_security_enabled()
{
    return s_SocketSecurityEnabled.load(std::memory_order_relaxed);
}

void mono_orvane_set_socket_security_enabled(bool enabled)
{
    s_SocketSecurityEnabled.store(enabled, std::memory_order_relaxed);
}
