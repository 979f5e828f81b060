#include "scripting-api/UI/WidgetSupport.h"

#include "scripting-api/Debug.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <cmath>
#include <limits>
#include <string>

namespace OrvaneEngine::UI
{
bool AliveScript(const MonoObject* object)
{
    return object != nullptr && NativeOf(object) != nullptr;
}

RectTransformRef StoredRect(const ScriptRef<MonoObject>& stored)
{
    if (stored.Get() == nullptr)
        return RectTransformRef();
    return RectTransformRef::From(ObjectRefBase(static_cast<OrvaneEngine::Object*>(stored.Get())));
}

ScriptRef<MonoObject> StoreRect(const RectTransformRef& rect)
{
    return ScriptRef<MonoObject>(rect.GetWrapper());
}

RectTransformRef ParentRect(const RectTransformRef& rect)
{
    if (!rect)
        return RectTransformRef();
    return RectTransformRef::From(rect.get_parent());
}

std::string DescribeObject(const MonoObject* object)
{
    if (object == nullptr)
        return "null";
    return ObjectRefBase(static_cast<OrvaneEngine::Object*>(const_cast<MonoObject*>(object))).ToString();
}

bool RefuseNaN(float value, const char* what, const MonoObject* widget, bool& warned)
{
    if (!std::isnan(value))
        return false;
    if (!warned)
    {
        warned = true;
        Debug::LogWarning(std::string("A NaN ") + what + " was ignored by " + DescribeObject(widget) + ".");
    }
    return true;
}

float ClampInfinity(float value)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    if (std::isinf(value))
        return value > 0.0f ? kMax : -kMax;
    return value;
}
} // namespace OrvaneEngine::UI
