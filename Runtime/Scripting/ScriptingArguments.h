#pragma once
// ScriptingArguments: the argument list of one call into a script, room for exactly 10
// arguments. By-value arguments live in the list's own slots and the runtime receives
// pointers to them, so a list is neither copied nor moved.
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <string>

class ScriptingArguments
{
public:
    enum
    {
        kMaxArgs = 10
    };
    enum ArgType : int32_t
    {
        ARGTYPE_BOOLEAN = 0,
        ARGTYPE_INT = 1,
        ARGTYPE_FLOAT = 2,
        ARGTYPE_STRING = 3,
        ARGTYPE_OBJECT = 4,
        ARGTYPE_STRUCT = 5,
        ARGTYPE_ARRAY = 6,
        ARGTYPE_ENUM = 7,
        ARGTYPE_INT64 = 8,
        ARGTYPE_INTPTR = 9,
    };

    ScriptingArguments();
    ScriptingArguments(const ScriptingArguments&) = delete;
    ScriptingArguments& operator=(const ScriptingArguments&) = delete;

    // Each writes at the current count and counts it; an eleventh argument is not written
    // and marks the list as overflowed.
    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    void AddString(const char* text);
    void AddString(const std::string& text);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* data);
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int value);
    void AddInt64(long long value);
    void AddIntPtr(void* value);

    void** InMonoFormat() { return m_Arguments; }
    int GetCount() const { return m_Count; }
    int GetKind(int index) const { return m_Kinds[index]; }
    bool HasOverflowed() const { return m_Overflowed; }

    // Drops arguments from the end until the count is at most the method's parameter count.
    void AdjustArgumentsToMatchMethod(const ScriptingMethodMono& method);
    // The counts agree and every non-null object argument is of its parameter's class.
    bool CheckArgumentsAgainstMethod(const ScriptingMethodMono& method) const;

private:
    void AddValue(ArgType kind, const void* value, size_t size);
    void AddPointer(ArgType kind, void* pointer);

    union Slot
    {
        bool boolValue;
        int32_t intValue;
        float floatValue;
        long long int64Value;
        void* pointerValue;
    };
    Slot m_Values[kMaxArgs];
    void* m_Arguments[kMaxArgs];
    int32_t m_Kinds[kMaxArgs];
    int32_t m_Count;
    bool m_Overflowed = false;
};
