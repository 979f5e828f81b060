/*
 * Turns the variant sent with a message into one managed reference, by visiting it with an
 * overload for each alternative and wrapping the result in a ScriptRef.
 */
#include "scripting-api/SendMessageValue.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <typeinfo>

namespace
{
// The C++ type selects the managed class, and boxing copies the number, so the reference may point
// at a short-lived value.
template<class T>
MonoObject* BoxedMessageNumber(const T& value)
{
    return mono_value_box(mono_domain_get(), mono_orvane_class_for_cpp_type(typeid(T)), &value);
}
} // namespace

namespace OrvaneEngine
{
ScriptRef<MonoObject> BoxSendMessageValue(const SendMessageValue& value)
{
    // Exact overloads keep a bool or a float from converting silently to another number type.
    struct Boxer
    {
        MonoObject* operator()(std::monostate) const { return nullptr; }
        MonoObject* operator()(int32_t number) const { return BoxedMessageNumber(number); }
        MonoObject* operator()(float number) const { return BoxedMessageNumber(number); }
        MonoObject* operator()(double number) const { return BoxedMessageNumber(number); }
        MonoObject* operator()(bool flag) const { return mono_orvane_box_boolean(flag); }
        MonoObject* operator()(const std::string& text) const
        {
            // Passing the length keeps text with embedded zero characters whole.
            return mono_string_new_len(mono_domain_get(), text.data(), text.size());
        }
        MonoObject* operator()(MonoObject* object) const { return object; }
    };
    return ScriptRef<MonoObject>(std::visit(Boxer{}, value));
}
} // namespace OrvaneEngine
