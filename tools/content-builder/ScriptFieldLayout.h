#pragma once
// The stored layout of a script component's own fields, from a declaration in the content
// source: the builder has no script runtime to generate it from. A declaration lists fields in
// stored order as [name, type] or [name, type, default]; a type is one of
//
//   bool  int  float  string          basic values, as the engine stores script fields
//   PPtr<$Class>                      a reference, written {"id": N} or {"file": NAME, "id": N}
//   Name                              a structure declared in the source's "types", or built in
//   Name[]                            a list of such structures
//   bool[]  int[]  float[]  string[]  a list of basic values, written as a JSON list
//   GUIStyle  GUIStyle[]              a GUI style (or a list of them), stored as the engine
//                                     stores that native value: its own fields, by its names
//
// "types" maps a structure's name (as the script runtime names the class, "Button/Clicked")
// to its field list, or to "event" for the layout of every serialisable event. Built in are the
// event's persistent state: PersistentCallGroup, PersistentCall and ArgumentCache.
#include "Runtime/Serialize/TypeTree.h"

#include <rapidjson/document.h>

#include <string>

// Appends the declared fields under the parent node; false with the reason in error for an
// unknown type, a malformed declaration or structures nested too deeply.
bool AddDeclaredScriptFields(TypeTree& tree, const TypeTreeIterator& parent, const rapidjson::Value& fields,
                             const rapidjson::Value* types, std::string& error);

// The declared fields alone under a root "Base" of the class's name, from the declaration's
// JSON text, to be set beside the layout the engine generates for the class.
bool DeclaredScriptFieldsTree(const std::string& className, const std::string& declaration, TypeTree& tree,
                              std::string& error);

// Adds the declared defaults to a value of the fields (and of every structure inside it) where
// the value leaves them out, so a call state left unsaid is on, as a new call is.
void AddDeclaredScriptDefaults(rapidjson::Value& value, const rapidjson::Value& fields, const rapidjson::Value* types,
                               rapidjson::Document::AllocatorType& allocator);
