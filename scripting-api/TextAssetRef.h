#pragma once
// TextAssetRef: a script's handle of a text asset: its stored bytes as UTF-8 text or as a new
// byte array. Members on a dead handle follow the internal-call rule.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/ObjectRef.h"

#include <string>

namespace OrvaneEngine
{
struct TextAsset : Object
{
};

class TextAssetRef : public ObjectRef<TextAsset>
{
public:
    using ObjectRef<TextAsset>::ObjectRef;
    TextAssetRef(const ObjectRef<TextAsset>& other) : ObjectRef<TextAsset>(other) {}

    std::string get_text() const;
    // A copy: the script may change it freely.
    ScriptRef<MonoArray> get_bytes() const;
    std::string ToString() const { return get_text(); }

    static void Register();
};
} // namespace OrvaneEngine
