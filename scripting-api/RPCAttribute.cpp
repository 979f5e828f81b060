/*
 * Registers the empty attribute type under its namespace and class name.
 */
#include "scripting-api/RPCAttribute.h"

#include "scripting-api/ScriptAttributeRegistration.h"

namespace OrvaneEngine
{
void RegisterRPCAttribute()
{
    RegisterScriptAttribute<RPC>("OrvaneEngine", "RPC");
}
} // namespace OrvaneEngine
