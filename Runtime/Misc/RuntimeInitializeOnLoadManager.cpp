#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr int kFirstSceneLoadingMode = 2;
constexpr int kRuntimeInitializeLoadingMode = 4;

bool IsRuntimeInitializeLoadingMode(int loadingMode)
{
    return loadingMode == kFirstSceneLoadingMode || loadingMode == kRuntimeInitializeLoadingMode;
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return dynamic_object_cast<RuntimeInitializeOnLoadManager>(
        GetManagerPtrFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
}

template<class T>
bool IsIndexInLoadTable(int index, const std::vector<T>& table)
{
    return index >= 0 && static_cast<size_t>(index) < table.size();
}
} // namespace

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(RuntimeInitializeLoadType loadType)
{
    // Copies: a method may change what the lists hold.
    if (loadType == kBeforeSceneLoad)
    {
        ExecuteInitializeOnLoad(std::vector<int>(m_BeforeOrvaneMethodExecutionOrders));
        ExecuteInitializeOnLoad(std::vector<int>(m_BeforeMethodExecutionOrders));
    }
    else
    {
        ExecuteInitializeOnLoad(std::vector<int>(m_AfterOrvaneMethodExecutionOrders));
        ExecuteInitializeOnLoad(std::vector<int>(m_AfterMethodExecutionOrders));
    }
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(const std::vector<int>& order)
{
    for (int index : order)
    {
        // The lists come from a file: every index is checked against its table.
        if (!IsIndexInLoadTable(index, m_ClassMethodInfos))
        {
            ErrorString(
                Format("RuntimeInitializeOnLoadManager: method index %d is outside the method table; skipped.", index)
                    .c_str());
            continue;
        }
        const ClassMethodInfo& method = m_ClassMethodInfos[static_cast<size_t>(index)];
        if (!IsIndexInLoadTable(method.m_ClassIndex, m_ClassInfos))
        {
            ErrorString(Format("RuntimeInitializeOnLoadManager: class index %d is outside the class table; skipped.",
                               method.m_ClassIndex)
                            .c_str());
            continue;
        }
        const ClassInfo& info = m_ClassInfos[static_cast<size_t>(method.m_ClassIndex)];
        if (!IsIndexInLoadTable(info.m_AssemblyNameIndex, m_AssemblyNames) ||
            !IsIndexInLoadTable(info.m_NamespaceIndex, m_NamespaceNames))
        {
            ErrorString(Format("RuntimeInitializeOnLoadManager: class %s names an assembly or namespace outside "
                               "their tables; skipped.",
                               info.m_ClassName.c_str())
                            .c_str());
            continue;
        }
        ScriptingClassPtr klass = scripting_class_from_fullname(
            m_AssemblyNames[static_cast<size_t>(info.m_AssemblyNameIndex)].c_str(),
            m_NamespaceNames[static_cast<size_t>(info.m_NamespaceIndex)].c_str(), info.m_ClassName.c_str());
        if (klass == nullptr)
            continue;
        ScriptingMethodMono found = scripting_class_get_method_from_name(klass, method.m_MethodName.c_str(), -1);
        if (found.IsNull())
            continue;
        // A raised exception is logged by the invocation; the next method runs regardless.
        ScriptingInvocation invocation(found);
        invocation.Invoke();
    }
}

void RuntimeInitializeOnSceneLoadedBeforeAwake(int, AwakeFromLoadQueue&, int loadingMode)
{
    if (!IsRuntimeInitializeLoadingMode(loadingMode))
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteInitializeOnLoad(kBeforeSceneLoad);
}

void RuntimeInitializeOnSceneLoadedAfterAwake(int, AwakeFromLoadQueue&, int loadingMode)
{
    if (!IsRuntimeInitializeLoadingMode(loadingMode))
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteInitializeOnLoad(kAfterSceneLoad);
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GlobalCallbacks::Get().beforeSceneAwakeFromLoad.Register(&RuntimeInitializeOnSceneLoadedBeforeAwake);
    GlobalCallbacks::Get().afterSceneAwakeFromLoad.Register(&RuntimeInitializeOnSceneLoadedAfterAwake);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GlobalCallbacks::Get().beforeSceneAwakeFromLoad.Unregister(&RuntimeInitializeOnSceneLoadedBeforeAwake);
    GlobalCallbacks::Get().afterSceneAwakeFromLoad.Unregister(&RuntimeInitializeOnSceneLoadedAfterAwake);
}

ORVANE_IMPLEMENT_OBJECT(RuntimeInitializeOnLoadManager, false)

void RegisterClass_RuntimeInitializeOnLoadManager()
{
    RegisterInitializeClassCallback(
        RuntimeInitializeOnLoadManager::kClassID, &RuntimeInitializeOnLoadManager::RegisterClass,
        &RuntimeInitializeOnLoadManager::InitializeClass, nullptr, &RuntimeInitializeOnLoadManager::CleanupClass);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Transfer(m_IsOrvaneClass, "m_IsOrvaneClass");
    transfer.Align();
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeOrvaneMethodExecutionOrders, "m_BeforeOrvaneMethodExecutionOrders");
    transfer.Transfer(m_AfterOrvaneMethodExecutionOrders, "m_AfterOrvaneMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)
