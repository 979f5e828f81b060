#pragma once
// The framework bundle: its descriptor classes are looked up by name at run time, so the
// device names none of them at link time. A class makes fresh descriptor objects.
#include "Platform/Metal/MetalObjects.h"

#include <map>
#include <memory>
#include <string>

namespace mtl
{
class Class
{
public:
    using Factory = Object* (*)();
    Class(std::string name, Factory factory) : m_Name(std::move(name)), m_Factory(factory) {}
    const std::string& Name() const { return m_Name; }
    // A new object of the class, owned by the caller.
    Object* New() const { return m_Factory(); }

private:
    std::string m_Name;
    Factory m_Factory;
};

// A new descriptor of the class; null when there is no class or it makes another type.
template<class T>
std::unique_ptr<T> NewObject(const Class* cls)
{
    if (cls == nullptr)
        return nullptr;
    std::unique_ptr<Object> object(cls->New());
    T* typed = dynamic_cast<T*>(object.get());
    if (typed == nullptr)
        return nullptr;
    object.release();
    return std::unique_ptr<T>(typed);
}

class Bundle
{
public:
    // Holds the fourteen descriptor classes.
    Bundle();
    // Null when the bundle has no class of the name.
    const Class* ClassNamed(const std::string& name) const;
    // For tests: the bundle loses the class.
    void RemoveClass(const std::string& name) { m_Classes.erase(name); }
    size_t ClassCount() const { return m_Classes.size(); }

private:
    std::map<std::string, Class> m_Classes;
};
} // namespace mtl
