#pragma once
// RuntimeInitializeOnLoadManager: the global manager that lists the static script methods
// to run while the first scene loads, one group before its objects are awoken and one after.
// The build writes the lists in execution order, the engine's own methods in separate lists
// that run first; at run time each method is only found by name and called.
#include "Runtime/BaseClasses/GameManager.h"

#include <string>
#include <vector>

class AwakeFromLoadQueue;

enum RuntimeInitializeLoadType : int
{
    kAfterSceneLoad = 0,
    kBeforeSceneLoad = 1,
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(RuntimeInitializeOnLoadManager, GlobalGameManager, 300, "RuntimeInitializeOnLoadManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct ClassInfo
    {
        int m_AssemblyNameIndex = 0;
        int m_NamespaceIndex = 0;
        std::string m_ClassName;
        int m_NumOfMethods = 0;
        int m_MethodIndex = 0;
        bool m_IsOrvaneClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        static constexpr bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo
    {
        int m_ClassIndex = 0;
        std::string m_MethodName;
        int m_OrderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        static constexpr bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode) override {}

    void ExecuteInitializeOnLoad(RuntimeInitializeLoadType loadType);
    // Runs the methods of one execution-order list; an index outside the tables is skipped with
    // a log line, a class or method not found is skipped silently.
    void ExecuteInitializeOnLoad(const std::vector<int>& order);

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<std::string> m_AssemblyNames;
    std::vector<std::string> m_NamespaceNames;
    std::vector<ClassInfo> m_ClassInfos;
    std::vector<ClassMethodInfo> m_ClassMethodInfos;
    std::vector<int> m_BeforeOrvaneMethodExecutionOrders;
    std::vector<int> m_AfterOrvaneMethodExecutionOrders;
    std::vector<int> m_BeforeMethodExecutionOrders;
    std::vector<int> m_AfterMethodExecutionOrders;
};

// The scene loader's callbacks: act for loading modes 2 (the first scene) and 4 only.
void RuntimeInitializeOnSceneLoadedBeforeAwake(int sceneHandle, AwakeFromLoadQueue& queue, int loadingMode);
void RuntimeInitializeOnSceneLoadedAfterAwake(int sceneHandle, AwakeFromLoadQueue& queue, int loadingMode);

void RegisterClass_RuntimeInitializeOnLoadManager();
