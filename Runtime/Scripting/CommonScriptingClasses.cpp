/*
 * Looks up the managed classes and methods that native code uses often and stores them in the
 * table the caller passes. The Require functions wrap the Optional ones and add an error message,
 * so a missing type costs a log line and does not by itself end the fill. Other modules hook in
 * with a pair of callbacks kept in two file-level lists, which run before the table itself is
 * filled or cleared.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
CallbackArrayBase<void (*)()> gModuleScriptingClassFills;
CallbackArrayBase<void (*)()> gModuleScriptingClassClears;

constexpr const char* kCommonCorlib = "mscorlib.dll";
} // namespace

// Only stores the pair. A module that registers after a fill has to fill its own classes once, as
// FillCoreScriptingClasses does.
void SetupModuleScriptingClasses(void (*fill)(), void (*clear)())
{
    gModuleScriptingClassFills.Register(fill);
    gModuleScriptingClassClears.Register(clear);
}

// The two lists are searched separately, so true does not prove that both callbacks came from one
// SetupModuleScriptingClasses call.
bool AreModuleScriptingClassesSetUp(void (*fill)(), void (*clear)())
{
    return gModuleScriptingClassFills.IsRegistered(fill) && gModuleScriptingClassClears.IsRegistered(clear);
}

void ResetModuleScriptingClassesForTests()
{
    gModuleScriptingClassFills.Clear();
    gModuleScriptingClassClears.Clear();
}

ScriptingClassPtr OptionalType(const char* assembly, const char* nameSpace, const char* name)
{
    return scripting_class_from_fullname(assembly, nameSpace, name);
}

// A missing enum class is logged as "Unable to find type [mscorlib.dll]System.Enum", and the
// caller still gets the null.
ScriptingClassPtr RequireType(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = OptionalType(assembly, nameSpace, name);
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", assembly, nameSpace, name).c_str());
    return klass;
}

ScriptingMethodMono OptionalMethod(const char* assembly, const char* nameSpace, const char* className,
                                   const char* methodName)
{
    return Scripting::GetMethod(assembly, nameSpace, className, methodName);
}

ScriptingMethodMono RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName)
{
    ScriptingMethodMono method = OptionalMethod(assembly, nameSpace, className, methodName);
    if (method.IsNull())
        ErrorString(
            Format("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className).c_str());
    return method;
}

void FillCommonScriptingClasses(CommonScriptingClasses& classes)
{
    // The module fills run before an entry below is written, so they must not depend on this
    // table: it holds old or zeroed entries at that point.
    gModuleScriptingClassFills.Invoke();

    ScriptingClassPtr engineObject = RequireType("OrvaneEngine.dll", "OrvaneEngine", "Object");
    classes.orvaneEngineImage = scripting_class_get_image(engineObject);
    classes.enumClass = RequireType(kCommonCorlib, "System", "Enum");
    classes.iEnumerator = RequireType(kCommonCorlib, "System.Collections", "IEnumerator");
    classes.systemObject = RequireType(kCommonCorlib, "System", "Object");
    classes.intptr = RequireType(kCommonCorlib, "System", "IntPtr");
    classes.uInt16 = RequireType(kCommonCorlib, "System", "UInt16");
    classes.uInt32 = RequireType(kCommonCorlib, "System", "UInt32");
    classes.int16 = RequireType(kCommonCorlib, "System", "Int16");
    classes.int64 = RequireType(kCommonCorlib, "System", "Int64");
    classes.boolean = RequireType(kCommonCorlib, "System", "Boolean");
    classes.multicastDelegate = RequireType(kCommonCorlib, "System", "MulticastDelegate");
    classes.hashtable = RequireType(kCommonCorlib, "System.Collections", "Hashtable");
    classes.arrayList = RequireType(kCommonCorlib, "System.Collections", "ArrayList");
    classes.dateTime = RequireType(kCommonCorlib, "System", "DateTime");
    classes.iDictionary = RequireType(kCommonCorlib, "System.Collections", "IDictionary");
    classes.iList = RequireType(kCommonCorlib, "System.Collections", "IList");
    classes.byte = RequireType(kCommonCorlib, "System", "Byte");
    classes.charClass = RequireType(kCommonCorlib, "System", "Char");
    classes.int32 = RequireType(kCommonCorlib, "System", "Int32");
    classes.string = RequireType(kCommonCorlib, "System", "String");
    classes.floatSingle = RequireType(kCommonCorlib, "System", "Single");
    // Derived from the entry above, so floatSingle has to be resolved first.
    classes.floatSingleArray = scripting_array_class_get(classes.floatSingle, 1);
    classes.floatDouble = RequireType(kCommonCorlib, "System", "Double");
    classes.IEnumerator_MoveNext = RequireMethod(kCommonCorlib, "System.Collections", "IEnumerator", "MoveNext");
    classes.IEnumerator_Current = RequireMethod(kCommonCorlib, "System.Collections", "IEnumerator", "get_Current");
    classes.IDisposable_Dispose = RequireMethod(kCommonCorlib, "System", "IDisposable", "Dispose");
}

void ClearCommonScriptingClasses(CommonScriptingClasses& classes)
{
    // The modules clear first, while the table still has its entries.
    gModuleScriptingClassClears.Invoke();
    // One memset empties the whole table, so the struct may hold only members for which zero bytes
    // mean null.
    std::memset(static_cast<void*>(&classes), 0, sizeof(classes));
}
