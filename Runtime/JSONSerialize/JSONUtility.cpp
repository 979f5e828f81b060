#include "Runtime/JSONSerialize/JSONUtility.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <memory>

namespace
{
// The transfer flags of every JsonUtility conversion.
constexpr TransferInstructionFlags kJSONUtilityTransferFlags = 0x4000;
constexpr int kMonoBehaviourClassID = 114;

struct ReaderDeleter
{
    void operator()(JSONRead* reader) const { DestroyJSONReader(reader); }
};
using ReaderHolder = std::unique_ptr<JSONRead, ReaderDeleter>;

// The parser's English messages by error code. Debian's library words code 2 differently
// ("must not be followed by"); scripts see the text they always saw.
const char* ParseErrorMessage(int code)
{
    static const char* const kMessages[] = {
        "No error.",
        "The document is empty.",
        "The document root must not follow by other values.",
        "Invalid value.",
        "Missing a name for object member.",
        "Missing a colon after a name of object member.",
        "Missing a comma or '}' after an object member.",
        "Missing a comma or ']' after an array element.",
        "Incorrect hex digit after \\u escape in string.",
        "The surrogate pair in string is invalid.",
        "Invalid escape character in string.",
        "Missing a closing quotation mark in string.",
        "Invalid encoding in string.",
        "Number too big to be stored in double.",
        "Miss fraction part in number.",
        "Miss exponent in number.",
        "Terminate parsing due to Handler error.",
        "Unspecific syntax error.",
    };
    if (code < 0 || code >= int(sizeof(kMessages) / sizeof(kMessages[0])))
        return "Unknown error.";
    return kMessages[code];
}

// The object's fields as JSON text, handed to consume(characters, size).
template<class Consume>
void WriteObjectText(ScriptingObjectPtr object, bool prettyPrint, Consume&& consume)
{
    JSONWrite writer(kJSONUtilityTransferFlags, nullptr);
    TransferScriptingObject(writer, object, scripting_object_get_class(object), nullptr);
    writer.WithText(prettyPrint, consume);
}

bool IsEngineObjectClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    return core != nullptr && core->object != nullptr && klass != nullptr &&
           scripting_class_is_subclass_of(klass, core->object);
}

// Script components and scriptable objects: the engine objects whose fields are the script's.
bool IsScriptObjectClass(ScriptingClassPtr klass)
{
    return Scripting::GetClassIDFromScriptingClass(klass) == kMonoBehaviourClassID;
}
} // namespace

JSONRead* CreateReaderFromString(char* json, std::string& error)
{
    ReaderHolder reader(
        ORVANE_NEW_ALIGNED(JSONRead, kMemTempAlloc, 16)(json, kJSONUtilityTransferFlags, kMemDefault, true));
    if (reader == nullptr)
        return nullptr;
    if (reader->HasParseError())
    {
        error = std::string("JSON parse error: ") + ParseErrorMessage(int(reader->GetParseErrorCode()));
        return nullptr;
    }
    if (!reader->GetRoot().IsObject())
    {
        error = "JSON must represent an object type.";
        return nullptr;
    }
    return reader.release();
}

void DestroyJSONReader(JSONRead* reader)
{
    ORVANE_DELETE(reader, kMemTempAlloc);
}

void JSONUtility::SerializeObject(ScriptingObjectPtr object, OrvaneStr& out, bool prettyPrint)
{
    if (object == nullptr)
        return;
    WriteObjectText(object, prettyPrint, [&](const char* text, size_t size) { out.assign(text, size); });
}

ScriptingObjectPtr JSONUtility::DeserializeObject(std::string& json, ScriptingClassPtr klass, std::string& error)
{
    ReaderHolder reader(CreateReaderFromString(json.data(), error));
    if (reader == nullptr)
        return nullptr;
    ScriptingObjectPtr instance = scripting_object_new(klass);
    if (instance == nullptr)
        return nullptr;
    Scripting::RuntimeObjectInitLogException(instance);
    TransferScriptingObject(*reader, instance, klass, nullptr);
    return instance;
}

bool JSONUtility::DeserializeObjectOverwriting(std::string& json, ScriptingObjectPtr object, std::string& error)
{
    ReaderHolder reader(CreateReaderFromString(json.data(), error));
    if (reader == nullptr)
        return false;
    TransferScriptingObject(*reader, object, scripting_object_get_class(object), nullptr);
    return true;
}

ScriptingObjectPtr FromJsonShared(ICallString& json, ScriptingObjectPtr target, ScriptingClassPtr klass)
{
    // The copy is the buffer the reader parses in place.
    std::string text = json.AsUTF8();
    std::string error;
    if (target != nullptr)
        JSONUtility::DeserializeObjectOverwriting(text, target, error);
    else
        target = JSONUtility::DeserializeObject(text, klass, error);
    // The message is formatted before the throw, and the strings are freed by the unwinding.
    if (!error.empty())
        Scripting::RaiseArgumentException("%s", error.c_str());
    return target;
}

ScriptingStringPtr JsonUtility_CUSTOM_ToJson(ScriptingObjectPtr object, unsigned char prettyPrint)
{
    if (object == nullptr)
        return scripting_string_new("");
    ScriptingClassPtr klass = scripting_object_get_class(object);
    if (IsEngineObjectClass(klass) && !IsScriptObjectClass(klass))
        Scripting::RaiseArgumentException("JsonUtility.ToJson does not support engine types.");
    // Straight from the writer's text into the script string.
    ScriptingStringPtr text = nullptr;
    WriteObjectText(object, prettyPrint != 0,
                    [&](const char* characters, size_t size) { text = scripting_string_new(characters, size); });
    return text;
}

ScriptingObjectPtr JsonUtility_CUSTOM_FromJson(ICallString json, ScriptingObjectPtr type)
{
    if (json.IsNull() || json.Length() == 0)
        return nullptr;
    if (type == nullptr)
        Scripting::RaiseArgumentNullException("type");
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    if (klass == nullptr || scripting_class_is_abstract(klass) || IsEngineObjectClass(klass))
        Scripting::RaiseArgumentException("Cannot deserialize JSON to new instances of type '%s.'",
                                          klass != nullptr ? scripting_class_get_name(klass) : "");
    return FromJsonShared(json, nullptr, klass);
}

void JsonUtility_CUSTOM_FromJsonOverwrite(ICallString json, ScriptingObjectPtr objectToOverwrite)
{
    if (json.IsNull() || json.Length() == 0)
        return;
    if (objectToOverwrite == nullptr)
        Scripting::RaiseArgumentNullException("objectToOverwrite");
    ScriptingClassPtr klass = scripting_object_get_class(objectToOverwrite);
    if (IsEngineObjectClass(klass) && !IsScriptObjectClass(klass))
        Scripting::RaiseArgumentException("Engine types cannot be overwritten from JSON outside of the Editor.");
    FromJsonShared(json, objectToOverwrite, klass);
}

namespace
{
// The natives scripts call: the text crosses as the script's string.
ScriptingObjectPtr JsonUtility_FromJsonNative(ScriptingStringPtr json, ScriptingObjectPtr type)
{
    return JsonUtility_CUSTOM_FromJson(ICallString{json}, type);
}

void JsonUtility_FromJsonOverwriteNative(ScriptingStringPtr json, ScriptingObjectPtr objectToOverwrite)
{
    JsonUtility_CUSTOM_FromJsonOverwrite(ICallString{json}, objectToOverwrite);
}
} // namespace

void Register_OrvaneEngine_JsonUtility_ToJson()
{
    InternalCallBinder<void>("OrvaneEngine.JsonUtility").Static<&JsonUtility_CUSTOM_ToJson>("ToJson");
}
void Register_OrvaneEngine_JsonUtility_FromJson()
{
    InternalCallBinder<void>("OrvaneEngine.JsonUtility").Static<&JsonUtility_FromJsonNative>("FromJson");
}
void Register_OrvaneEngine_JsonUtility_FromJsonOverwrite()
{
    InternalCallBinder<void>("OrvaneEngine.JsonUtility")
        .Static<&JsonUtility_FromJsonOverwriteNative>("FromJsonOverwrite");
}
