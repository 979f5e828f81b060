/*
 * Hands a text asset's stored bytes to scripts, as a string or as a new byte array. Both internal
 * calls turn the script object into the native asset and copy its bytes out. The C++ handle's
 * getters go through the same two functions, so both sides get the same result.
 */
#include "scripting-api/TextAssetRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/TextAsset.h"
#include "scripting-api/EngineClassRegistration.h"

#include <cstdint>
#include <cstring>

namespace
{
// The cast doesn't check the type: self must wrap a text asset, as it does for calls bound to that
// class.
const ::TextAsset& NativeTextAsset(const OrvaneEngine::Object* self)
{
    return static_cast<const ::TextAsset&>(OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self));
}

MonoString* TextAsset_get_text(OrvaneEngine::Object* self)
{
    const std::string& script = NativeTextAsset(self).GetScript();
    return mono_string_new_len(mono_domain_get(), script.data(), script.size());
}

MonoArray* TextAsset_get_bytes(OrvaneEngine::Object* self)
{
    const std::string& script = NativeTextAsset(self).GetScript();
    ScriptingArrayPtr bytes =
        scripting_array_new(mono_orvane_class_for_cpp_type(typeid(uint8_t)), 1, static_cast<intptr_t>(script.size()));
    // An empty array may have no data pointer, and memcpy needs valid pointers even for zero
    // bytes.
    if (!script.empty())
        std::memcpy(bytes->data.get(), script.data(), script.size());
    return bytes;
}
} // namespace

namespace OrvaneEngine
{
std::string TextAssetRef::get_text() const
{
    // Bytes that are no UTF-8 give a null string: no text.
    ScriptRef<MonoString> text(TextAsset_get_text(GetWrapper()));
    return text ? text->text : std::string();
}

ScriptRef<MonoArray> TextAssetRef::get_bytes() const
{
    return TextAsset_get_bytes(GetWrapper());
}

void TextAssetRef::Register()
{
    // Object is looked up as the parent, so it has to be registered before this runs.
    EngineClassBuilder("OrvaneEngine", "TextAsset").Parent(EngineClass("Object")).CppType<TextAsset>();
    InternalCallBinder<Object*>("OrvaneEngine.TextAsset")
        .Instance<&TextAsset_get_text>("get_text")
        .Instance<&TextAsset_get_bytes>("get_bytes");
}
} // namespace OrvaneEngine
