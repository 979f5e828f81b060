// The command functions and queue builders for the two JSON transfer functions, the entry
// that serializes one managed object with them, and the cache builders the JSON module
// registers.
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Scripting/Serialization/JSONSerializationCache.h"
#include "Runtime/Scripting/Serialization/SerializationCommandFunctions.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"

// JSON reading and writing have separate kinds, so each gets its own queue in the cache.
template<>
TransferRequestSignature SignatureFor<JSONRead>()
{
    return {kTransferKindJSONRead, 0};
}
template<>
TransferRequestSignature SignatureFor<JSONWrite>()
{
    return {kTransferKindJSONWrite, 0};
}

// Instantiated here and not beside the binary transfer functions, so that code does not depend on
// the JSON headers.
template void BuildSerializationCommandQueueFor<JSONRead>(const BuildSerializationCommandQueueArgs&,
                                                          SerializationCommandQueueBuilder&, bool);
template void BuildSerializationCommandQueueFor<JSONWrite>(const BuildSerializationCommandQueueArgs&,
                                                           SerializationCommandQueueBuilder&, bool);

void TransferScriptingObject(JSONRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    ManagedFieldSerialization::TransferScriptingObjectWith(transfer, instance, klass, cache);
}
void TransferScriptingObject(JSONWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    ManagedFieldSerialization::TransferScriptingObjectWith(transfer, instance, klass, cache);
}

// Takes the arguments that BuildSerializationCacheFor passes to a registered builder, so an
// instance can be given to RegisterSerializationCacheBuilder. Its queue then joins the binary ones
// in the same CachedSerializationData. A cache built before the registration does not gain the
// entry.
template<class TF>
void WriteQueueForTransferFunctionIntoCache2(ScriptingClassPtr klass, CachedSerializationData& data,
                                             bool& depthLimitReported)
{
    ManagedFieldSerialization::AppendCacheEntry<TF>(data, klass, depthLimitReported);
}
// The template body is only in this file, so these two lines provide the instances that other code
// can link to and register.
template void WriteQueueForTransferFunctionIntoCache2<JSONRead>(ScriptingClassPtr, CachedSerializationData&, bool&);
template void WriteQueueForTransferFunctionIntoCache2<JSONWrite>(ScriptingClassPtr, CachedSerializationData&, bool&);
