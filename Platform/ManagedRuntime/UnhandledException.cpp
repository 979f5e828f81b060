/*
 * Keeps one process-wide list of handlers for exceptions that nobody caught and raises the event
 * from a script thread's entry or from std::terminate. Both paths first turn the C++ exception
 * into a managed object, and both swallow what a handler throws. The list is read and changed
 * under its mutex, but handlers are called from a copy with the mutex released.
 */
#include "Platform/ManagedRuntime/UnhandledException.h"

#include "Platform/ManagedRuntime/MonoInvoke.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
struct Handler
{
    MonoUnhandledExceptionMethod method;
    void* target;
    bool operator==(const Handler& other) const { return method == other.method && target == other.target; }
};

struct HandlerList
{
    std::mutex mutex;
    std::vector<Handler> handlers;
};

// Never destroyed: a thread may still raise the event while the process exits.
HandlerList& Handlers()
{
    static HandlerList* s_List = new HandlerList();
    return *s_List;
}

std::terminate_handler s_PreviousTerminate = nullptr;
std::once_flag s_TerminateInstalled;

[[noreturn]] void TerminateWithEvent()
{
    // A second terminate from inside a handler must not come back here.
    static std::atomic<bool> s_Entered{false};
    // The flag stays set, so a terminate on a second thread also skips the event and goes on to
    // the previous handler.
    if (!s_Entered.exchange(true))
    {
        // Terminate can run with no exception in flight, for example when a joinable std::thread
        // is destroyed; the event is not raised then.
        if (std::exception_ptr current = std::current_exception())
        {
            MonoException* exception = nullptr;
            try
            {
                // Rethrowing makes this the exception being handled while the capture call runs in
                // the catch block.
                std::rethrow_exception(current);
            }
            catch (...)
            {
                exception = mono_orvane_capture_exception(nullptr);
            }
            try
            {
                mono_orvane_raise_unhandled_exception(exception, true);
            }
            catch (...)
            {
            }
        }
    }
    if (s_PreviousTerminate != nullptr)
        s_PreviousTerminate();
    // Reached when there was no previous handler or it returned, as this function must not return.
    std::abort();
}
} // namespace

void mono_orvane_add_unhandled_exception_handler(MonoUnhandledExceptionMethod method, void* target)
{
    if (method == nullptr)
        return;
    HandlerList& list = Handlers();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.handlers.push_back({method, target});
}

void mono_orvane_remove_unhandled_exception_handler(MonoUnhandledExceptionMethod method, void* target)
{
    HandlerList& list = Handlers();
    std::lock_guard<std::mutex> lock(list.mutex);
    // A multicast removal takes the last matching entry.
    auto found = std::find(list.handlers.rbegin(), list.handlers.rend(), Handler{method, target});
    // The base of a reverse iterator lies one past its element, hence the step. With A, B, A and A
    // to remove, found is index 2, the next one is index 1, and its base is index 2, which is
    // erased.
    if (found != list.handlers.rend())
        list.handlers.erase(std::next(found).base());
}

int mono_orvane_unhandled_exception_handler_count()
{
    HandlerList& list = Handlers();
    std::lock_guard<std::mutex> lock(list.mutex);
    return static_cast<int>(list.handlers.size());
}

void mono_orvane_raise_unhandled_exception(MonoObject* exception, bool isTerminating)
{
    std::vector<Handler> handlers;
    {
        HandlerList& list = Handlers();
        std::lock_guard<std::mutex> lock(list.mutex);
        // Copying lets a handler add or remove handlers without locking the mutex twice. Such a
        // change counts from the next raise on, so a handler removed meanwhile may still be called
        // once.
        handlers = list.handlers;
    }
    ScriptRef<System::UnhandledExceptionEventArgs> args =
        Scripting::New<System::UnhandledExceptionEventArgs>(exception, isTerminating);
    for (const Handler& handler : handlers)
        handler.method(handler.target, nullptr, *args);
}

void mono_orvane_run_script_thread(void (*body)(void* userData), void* userData)
{
    if (body == nullptr)
        return;
    ScriptRef<MonoException> escaped;
    try
    {
        body(userData);
        return;
    }
    catch (...)
    {
        escaped = mono_orvane_capture_exception(nullptr);
    }
    try
    {
        mono_orvane_raise_unhandled_exception(escaped.Get(), false);
    }
    catch (...)
    {
        // A handler that threw: the thread ends all the same.
    }
}

void mono_orvane_install_terminate_handler()
{
    // Installing twice would save TerminateWithEvent as its own previous handler, and it would
    // then call itself without end.
    std::call_once(s_TerminateInstalled, [] { s_PreviousTerminate = std::set_terminate(&TerminateWithEvent); });
}

void mono_orvane_reset_unhandled_exception_handlers_for_tests()
{
    HandlerList& list = Handlers();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.handlers.clear();
}
