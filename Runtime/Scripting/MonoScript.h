#pragma once
// MonoScript: a script asset naming one managed class by assembly, namespace and name, with
// the class's execution order; holds the shared script cache of the resolved class.
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"

#include <string>

class MonoScript : public TextAsset
{
    ORVANE_DECLARE_OBJECT(MonoScript, TextAsset, kClassMonoScript, "MonoScript")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    MonoScript(MemLabelIdentifier label, ObjectCreationMode mode) : TextAsset(label, mode) {}
    ~MonoScript() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void MainThreadCleanup() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    void InitializeAndRegisterScript(const std::string& text, const std::string& className,
                                     const std::string& nameSpace, const std::string& assemblyName,
                                     bool isEditorScript);
    void InitializeAndRegisterScript(ScriptingClassPtr klass);
    void Rebuild(ScriptingClassPtr klass);
    void RebuildFromAwake();

    std::string GetScriptClassName() const override { return m_ClassName; }
    std::string GetScriptFullClassName() const;
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    ScriptingClassPtr GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr; }
    int GetScriptType() const { return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : -1; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ReleaseScriptCache();
    // Old data named the assembly by an identifier ("Orvane Engine Special", ...).
    void ConvertAssemblyIdentifier();

    int m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

// A run-time script asset for the class, awakened as created from code (which resolves it).
MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass);
void RegisterClass_MonoScript();
