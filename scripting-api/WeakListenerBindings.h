#pragma once
// WeakListenerBindings: calls a list of methods on one target, as a weakly held event
// listener is called. One method that throws is logged and the next still runs.
#include <span>

struct MonoMethod;
struct MonoObject;

namespace OrvaneEngine
{
struct WeakListenerBindings
{
    // A null target calls nothing.
    static void InvokeCallbacks(MonoObject* target, std::span<MonoMethod* const> methods, void** parameters);
    static constexpr const char* kInvokeFailedMessage = "Error Invoking OrvaneEvent";
};
} // namespace OrvaneEngine
