#pragma once
// SetPropertyUtility: the rule every UI property setter follows. The new value is stored only
// when it differs from the current one, and the result says whether it was, so the setter
// marks its element dirty only on a real change.
#include "scripting-api/Color.h"
#include "scripting-api/ObjectRef.h"

#include <cmath>
#include <type_traits>

namespace OrvaneEngine::UI::SetPropertyUtility
{
// Float equality per component: a NaN component always counts as a change.
inline bool SetColor(Color& current, const Color& value)
{
    if (current.r == value.r && current.g == value.g && current.b == value.b && current.a == value.a)
        return false;
    current = value;
    return true;
}

// Value types with a typed equality.
template<class T>
bool SetEquatableStruct(T& current, const T& value)
{
    if (current.Equals(value))
        return false;
    current = value;
    return true;
}

// Other value types and enumerations, under the general equality of a boxed value: for floats
// that is exact, with NaN equal to NaN.
template<class T>
bool SetStruct(T& current, const T& value)
{
    bool same = false;
    if constexpr (std::is_floating_point_v<T>)
        same = current == value || (std::isnan(current) && std::isnan(value));
    else
        same = current == value;
    if (same)
        return false;
    current = value;
    return true;
}

// Engine object handles. The null test asks whether the handle is empty: a handle to a
// destroyed object is not null here, though its equality treats it as null.
template<class T>
requires std::is_base_of_v<ObjectRefBase, T>
bool SetClass(T& current, const T& value)
{
    const bool currentEmpty = current.GetWrapper() == nullptr;
    const bool valueEmpty = value.GetWrapper() == nullptr;
    if ((currentEmpty && valueEmpty) || (!currentEmpty && current.Equals(value)))
        return false;
    current = value;
    return true;
}

// Plain script objects: reference equality.
template<class T>
bool SetClass(ScriptRef<T>& current, const ScriptRef<T>& value)
{
    if (current.Get() == value.Get())
        return false;
    current = value;
    return true;
}
} // namespace OrvaneEngine::UI::SetPropertyUtility
