#include "Runtime/JSONSerialize/JSONSerializeModule.h"

#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/CachedSerializationData.h"
#include "Runtime/Scripting/Serialization/JSONSerializationCache.h"

void _RegisterModule_JSONSerialize()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_JSONSerialize, &RegisterModuleICalls_JSONSerialize,
                                        &InitializeModule_JSONSerialize, &CleanupModule_JSONSerialize);
}

// No engine classes; the JsonUtility internal calls have registration functions of their own.
void RegisterModuleClasses_JSONSerialize(ClassRegistrationContext&) {}
void RegisterModuleICalls_JSONSerialize() {}

void InitializeModule_JSONSerialize()
{
    RegisterSerializationCacheBuilder(&WriteQueueForTransferFunctionIntoCache2<JSONRead>);
    RegisterSerializationCacheBuilder(&WriteQueueForTransferFunctionIntoCache2<JSONWrite>);
}

void CleanupModule_JSONSerialize()
{
    UnregisterSerializationCacheBuilder(&WriteQueueForTransferFunctionIntoCache2<JSONRead>);
    UnregisterSerializationCacheBuilder(&WriteQueueForTransferFunctionIntoCache2<JSONWrite>);
}
