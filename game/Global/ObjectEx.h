// A typed cast: the value when it is a T, else null.
#pragma once

#include <memory>

class ObjectEx
{
public:
    template<class T, class U>
    static T* CastTo(U* value)
    {
        return dynamic_cast<T*>(value);
    }
    template<class T, class U>
    static std::shared_ptr<T> CastTo(const std::shared_ptr<U>& value)
    {
        return std::dynamic_pointer_cast<T>(value);
    }
};

// Two floats.
class VqVector2
{
public:
    VqVector2() = default;
    VqVector2(float x, float y) : x(x), y(y) {}
    float x = 0.0f;
    float y = 0.0f;
};
