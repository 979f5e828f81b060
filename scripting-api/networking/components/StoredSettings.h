#pragma once
// The stored forms the networking components share: the scripting runtime's serializer holds
// script strings and script arrays, so texts and reference lists are mirrored through them when
// a component is saved, copied or loaded.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking::StoredSettings
{
void Store(ScriptRef<MonoString>& stored, const std::string& text);
// An absent stored text keeps the constructor's value.
void Load(const ScriptRef<MonoString>& stored, std::string& text);

MonoObject*& ArraySlot(MonoArray* array, uintptr_t index);

// The references as a script array of the element class; nothing is stored without the class.
template<class Ref>
void StoreArray(ScriptRef<MonoArray>& stored, MonoClass* elementClass, const std::vector<Ref>& refs)
{
    if (elementClass == nullptr)
        return;
    ScriptRef<MonoArray> array(mono_array_new(mono_domain_get(), elementClass, refs.size()));
    if (array.Get() == nullptr)
        return;
    for (size_t i = 0; i < refs.size(); ++i)
        mono_gc_wbarrier_set_arrayref(array.Get(), &ArraySlot(array.Get(), i), refs[i].GetWrapper());
    stored = std::move(array);
}

// The stored array back into references of T (an element of another type becomes none). An
// absent array keeps the list; one longer than `most` keeps its first `most` and returns true.
template<class T, class Ref>
bool LoadArray(const ScriptRef<MonoArray>& stored, std::vector<Ref>& refs, size_t most)
{
    MonoArray* array = stored.Get();
    if (array == nullptr)
        return false;
    const size_t count = std::min(size_t(array->length), most);
    refs.clear();
    refs.reserve(count);
    for (uintptr_t i = 0; i < count; ++i)
        refs.emplace_back(dynamic_cast<T*>(ArraySlot(array, i)));
    return size_t(array->length) > most;
}
} // namespace OrvaneEngine::Networking::StoredSettings
