#pragma once
// The table of frequently used managed classes and methods: 32 pointer-sized entries in a
// fixed order, filled after the assemblies are loaded and cleared before a reload. Modules
// that need more classes register a fill and a clear callback.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    ScriptingImagePtr orvaneEngineImage; // the engine's managed library
    ScriptingClassPtr enumClass;         // the base enum class
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr intptr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr int16;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr hashtable;
    ScriptingClassPtr arrayList;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr byte;
    ScriptingClassPtr charClass;
    ScriptingClassPtr int32;
    ScriptingClassPtr string;
    ScriptingClassPtr floatSingle;
    ScriptingClassPtr floatSingleArray;
    ScriptingClassPtr floatDouble;
    ScriptingMethodMono IEnumerator_MoveNext;
    ScriptingMethodMono IEnumerator_Current;
    ScriptingMethodMono IDisposable_Dispose;
};
static_assert(sizeof(CommonScriptingClasses) == 32 * sizeof(void*), "32 pointer-sized entries");

// Up to 64 of each; run in registration order before the table is filled or cleared.
void SetupModuleScriptingClasses(void (*fill)(), void (*clear)());
bool AreModuleScriptingClassesSetUp(void (*fill)(), void (*clear)());
void FillCommonScriptingClasses(CommonScriptingClasses& classes);
void ClearCommonScriptingClasses(CommonScriptingClasses& classes);
// Tests only: forgets the module callbacks.
void ResetModuleScriptingClassesForTests();

// The class; a missing one is logged ("Unable to find type ...") by RequireType.
ScriptingClassPtr RequireType(const char* assembly, const char* nameSpace, const char* name);
ScriptingClassPtr OptionalType(const char* assembly, const char* nameSpace, const char* name);
ScriptingMethodMono RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName);
ScriptingMethodMono OptionalMethod(const char* assembly, const char* nameSpace, const char* className,
                                   const char* methodName);
