#pragma once
// Binds the members of a face as the instance internal calls of its script class. The native a
// script calls takes the script object (the engine object's wrapper) first, as every instance
// call does, and runs the member on a handle of it (a component's face), or on the wrapper
// itself where the face is the wrapper class (an asset's); so a call on a destroyed object
// raises the null-reference exception from the member's own lookup, before any effect.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "scripting-api/ObjectRef.h"

#include <string_view>
#include <type_traits>

namespace OrvaneEngine
{
template<auto Member>
struct FaceMemberCall;

template<class Face, class Result, class... Args, Result (Face::*Member)(Args...) const>
struct FaceMemberCall<Member>
{
    static Result Call(Object* self, Args... args)
    {
        if constexpr (std::is_base_of_v<Object, Face>)
        {
            if (self == nullptr)
                ObjectRefBase::RaiseNullReference();
            return (static_cast<const Face*>(self)->*Member)(static_cast<Args>(args)...);
        }
        else
            return (Face(self).*Member)(static_cast<Args>(args)...);
    }
};

class FaceCalls
{
public:
    // Members are registered as "<className>::<member>".
    explicit FaceCalls(std::string_view className) : m_Binder(className) {}

    template<auto Member>
    FaceCalls& Bind(const char* member)
    {
        m_Binder.template Instance<&FaceMemberCall<Member>::Call>(member);
        return *this;
    }
    template<auto Function>
    FaceCalls& Static(const char* member)
    {
        m_Binder.template Static<Function>(member);
        return *this;
    }

private:
    InternalCallBinder<Object*> m_Binder;
};
} // namespace OrvaneEngine
