#pragma once
// Script objects to JSON text and back: the native side of the script class JsonUtility.
// Each call builds one reader or writer and a fresh command queue for the object's class.
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <string>

class JSONRead;
class OrvaneStr;

namespace JSONUtility
{
// The object's fields as the members of one JSON object; nothing for a null object.
void SerializeObject(ScriptingObjectPtr object, OrvaneStr& out, bool prettyPrint);
// A new instance of klass (constructor run) read from json, which is parsed in place; null
// with error set when the text is refused.
ScriptingObjectPtr DeserializeObject(std::string& json, ScriptingClassPtr klass, std::string& error);
// Reads json (parsed in place) into object; false with error set when the text is refused.
bool DeserializeObjectOverwriting(std::string& json, ScriptingObjectPtr object, std::string& error);
} // namespace JSONUtility

// A reader over json (parsed in place: it must outlive the reader), or null with error set
// for malformed text or a top value that is not an object. Free it with DestroyJSONReader.
JSONRead* CreateReaderFromString(char* json, std::string& error);
void DestroyJSONReader(JSONRead* reader);

// Common part of FromJson and FromJsonOverwrite: the object read into (target or a new one).
ScriptingObjectPtr FromJsonShared(ICallString& json, ScriptingObjectPtr target, ScriptingClassPtr klass);

// The internal calls "OrvaneEngine.JsonUtility::ToJson", "::FromJson", "::FromJsonOverwrite".
// Misuse raises the script exceptions.
ScriptingStringPtr JsonUtility_CUSTOM_ToJson(ScriptingObjectPtr object, unsigned char prettyPrint);
ScriptingObjectPtr JsonUtility_CUSTOM_FromJson(ICallString json, ScriptingObjectPtr type);
void JsonUtility_CUSTOM_FromJsonOverwrite(ICallString json, ScriptingObjectPtr objectToOverwrite);

void Register_OrvaneEngine_JsonUtility_ToJson();
void Register_OrvaneEngine_JsonUtility_FromJson();
void Register_OrvaneEngine_JsonUtility_FromJsonOverwrite();
