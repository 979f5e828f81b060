#pragma once
// The cache builders of the JSON transfer functions: each adds the class's JSON queue of its
// kind to a new cache record. The JSON module registers them while it is initialized.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CachedSerializationData;
class JSONRead;
class JSONWrite;

template<class TF>
void WriteQueueForTransferFunctionIntoCache2(ScriptingClassPtr klass, CachedSerializationData& data,
                                             bool& depthLimitReported);
extern template void WriteQueueForTransferFunctionIntoCache2<JSONRead>(ScriptingClassPtr, CachedSerializationData&,
                                                                       bool&);
extern template void WriteQueueForTransferFunctionIntoCache2<JSONWrite>(ScriptingClassPtr, CachedSerializationData&,
                                                                        bool&);
