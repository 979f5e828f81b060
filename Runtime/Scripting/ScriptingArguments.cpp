/*
 * Collects the arguments of one managed call in the form the runtime takes: an array of pointers.
 * Values are copied into the list's own slots and passed by the slot's address, while managed
 * references and structs are passed by the pointer given. Before the call, the list can be trimmed
 * to a method's parameter count or checked against its parameters.
 */
#include "Runtime/Scripting/ScriptingArguments.h"

#include "Runtime/Scripting/ScriptingApi.h"

#include <cstring>

ScriptingArguments::ScriptingArguments()
{
    std::memset(m_Values, 0, sizeof(m_Values));
    std::memset(m_Arguments, 0, sizeof(m_Arguments));
    std::memset(m_Kinds, 0, sizeof(m_Kinds));
    m_Count = 0;
}

// Needs size to fit in a Slot. The members of the union share one address, so the pointer to the
// slot serves as a pointer to a bool, an int or a float alike.
void ScriptingArguments::AddValue(ArgType kind, const void* value, size_t size)
{
    if (m_Count >= kMaxArgs)
    {
        m_Overflowed = true;
        return;
    }
    std::memcpy(&m_Values[m_Count], value, size);
    m_Arguments[m_Count] = &m_Values[m_Count];
    m_Kinds[m_Count] = kind;
    ++m_Count;
}

// Stores the pointer itself and copies nothing behind it.
void ScriptingArguments::AddPointer(ArgType kind, void* pointer)
{
    if (m_Count >= kMaxArgs)
    {
        m_Overflowed = true;
        return;
    }
    m_Arguments[m_Count] = pointer;
    m_Kinds[m_Count] = kind;
    ++m_Count;
}

void ScriptingArguments::AddBoolean(bool value)
{
    AddValue(ARGTYPE_BOOLEAN, &value, sizeof(value));
}

void ScriptingArguments::AddInt(int value)
{
    AddValue(ARGTYPE_INT, &value, sizeof(value));
}

void ScriptingArguments::AddFloat(float value)
{
    AddValue(ARGTYPE_FLOAT, &value, sizeof(value));
}

void ScriptingArguments::AddString(const char* text)
{
    // A full list makes no string that nobody would receive.
    if (m_Count >= kMaxArgs)
    {
        m_Overflowed = true;
        return;
    }
    AddPointer(ARGTYPE_STRING, scripting_string_new(text));
}

void ScriptingArguments::AddString(const std::string& text)
{
    // Passing c_str() means the text ends at its first null character, whatever the string's size.
    AddString(text.c_str());
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    AddPointer(ARGTYPE_OBJECT, object);
}

// The data stays with the caller and must live until the call has been made.
void ScriptingArguments::AddStruct(void* data)
{
    AddPointer(ARGTYPE_STRUCT, data);
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    AddPointer(ARGTYPE_ARRAY, array);
}

void ScriptingArguments::AddEnum(int value)
{
    AddValue(ARGTYPE_ENUM, &value, sizeof(value));
}

void ScriptingArguments::AddInt64(long long value)
{
    AddValue(ARGTYPE_INT64, &value, sizeof(value));
}

void ScriptingArguments::AddIntPtr(void* value)
{
    // An IntPtr is a value type, so the runtime needs the address of a slot holding the pointer,
    // not the pointer itself as for an object.
    AddValue(ARGTYPE_INTPTR, &value, sizeof(value));
}

void ScriptingArguments::AdjustArgumentsToMatchMethod(const ScriptingMethodMono& method)
{
    const int parameterCount = scripting_method_get_argument_count(method.method);
    // Three arguments for a one-parameter method become one; for a five-parameter method they stay
    // three. The overflow mark is left as it is.
    if (parameterCount < m_Count)
        m_Count = parameterCount;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(const ScriptingMethodMono& method) const
{
    if (scripting_method_get_argument_count(method.method) != m_Count)
        return false;
    for (int i = 0; i < m_Count; ++i)
    {
        // Other kinds are accepted by count alone, and a null reference fits any class.
        if (m_Kinds[i] != ARGTYPE_OBJECT || m_Arguments[i] == nullptr)
            continue;
        ScriptingClassPtr argumentClass = scripting_object_get_class(static_cast<ScriptingObjectPtr>(m_Arguments[i]));
        ScriptingClassPtr parameterClass =
            scripting_class_from_type(scripting_method_get_nth_argumenttype(method.method, i));
        if (!scripting_class_is_subclass_of(argumentClass, parameterClass))
            return false;
    }
    return true;
}
