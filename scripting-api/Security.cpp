/*
 * Formats a token as hex text and looks up methods of the cross-domain helper type, raising a
 * script exception as soon as the type or the method is not found.
 */
#include "scripting-api/Security.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/Format.h"

namespace OrvaneEngine
{
std::string Security::TokenToHex(MonoArray* token)
{
    // Eight bytes are indexed below without further checks, so the length is tested first; bytes
    // after the eighth are ignored.
    if (token == nullptr || token->length < 8)
        return std::string();
    const unsigned char* b = token->data.get();
    return Format("%02X%02X%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}

ScriptingMethodMono Security::GetOrvaneCrossDomainHelperMethod(const std::string& methodName)
{
    ScriptingClassPtr helper = scripting_class_from_fullname(kHelperAssembly, kHelperNamespace, kHelperClass);
    if (helper == nullptr)
        Scripting::RaiseSecurityException("Cannot find the cross-domain helper type %s.%s", kHelperNamespace,
                                          kHelperClass);
    // As in Mono's own lookup, a count of -1 matches any number of parameters.
    ScriptingMethodMono method = scripting_class_get_method_from_name(helper, methodName.c_str(), -1);
    if (method.method == nullptr)
        Scripting::RaiseSecurityException("Cannot find the cross-domain helper method %s", methodName.c_str());
    return method;
}
} // namespace OrvaneEngine
