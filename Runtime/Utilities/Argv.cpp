/*
 * Answers option queries by scanning the stored argument array on each call. SetupArgv must run
 * first: until then the count is zero and no option is found. It also computes three flags once,
 * which their getters just return.
 */
#include "Runtime/Utilities/Argv.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
int s_Argc = 0;
const char* const* s_Argv = nullptr;
bool s_IsBatchmode = false;
bool s_IsAutomated = false;
bool s_IsRunningNativeTests = false;

bool IsOption(const char* argument, const std::string& name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name.c_str()) == 0;
}
} // namespace

void SetupArgv(int argc, const char* const* argv)
{
    // A null array counts as zero arguments, so the scans never dereference it. Both fields must
    // be set before the HasARGV calls below, which read them.
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
    s_IsBatchmode = HasARGV("batchmode");
    s_IsAutomated = HasARGV("automated");
    s_IsRunningNativeTests = HasARGV("runNativeTests");

    if (HasARGV("stackTraceLogType"))
    {
        const std::string value = GetFirstValueForARGV("stackTraceLogType");
        // An unrecognised or missing value leaves the trace type unchanged.
        if (value == "None")
            SetStackTraceLogType(kStackTraceLogNone);
        else if (value == "ScriptOnly")
            SetStackTraceLogType(kStackTraceLogScriptOnly);
        else if (value == "Full")
            SetStackTraceLogType(kStackTraceLogFull);
    }
}

bool HasARGV(const std::string& name)
{
    for (int i = 0; i < s_Argc; ++i)
    {
        if (IsOption(s_Argv[i], name))
            return true;
    }
    return false;
}

std::vector<std::string> GetValuesForARGV(const std::string& name)
{
    std::vector<std::string> values;
    int i = 0;
    while (i < s_Argc && !IsOption(s_Argv[i], name))
        ++i;
    // Steps past the option itself; if it was not found, i already equals s_Argc and the result
    // stays empty.
    for (++i; i < s_Argc; ++i)
    {
        const char* argument = s_Argv[i];
        // For "-name a b -5" the values are a and b: a negative number ends the list too.
        if (argument == nullptr || argument[0] == '-')
            break;
        values.emplace_back(argument);
    }
    return values;
}

std::string GetFirstValueForARGV(const std::string& name)
{
    std::vector<std::string> values = GetValuesForARGV(name);
    return values.empty() ? std::string() : values.front();
}

bool IsBatchmode()
{
    return s_IsBatchmode;
}

bool IsHumanControllingUs()
{
    return !(s_IsBatchmode || s_IsAutomated);
}

bool IsRunningUnitTests()
{
    return s_IsRunningNativeTests;
}
