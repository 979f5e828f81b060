/*
 * Ties a script asset to its managed class by resolving the stored assembly, namespace and class
 * name into a reference-counted script cache. Loading fills the three names, then one of the awake
 * methods looks the class up and takes the cache; a script created from code has its names set
 * from the class and then goes through the same awake. The script holds one reference on its
 * cache, given back on rebuild, clean-up or destruction.
 */
#include "Runtime/Scripting/MonoScript.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"

ORVANE_IMPLEMENT_OBJECT(MonoScript, false)

void RegisterClass_MonoScript()
{
    RegisterInitializeClassCallback(MonoScript::kClassID, &MonoScript::RegisterClass, nullptr, nullptr, nullptr);
}

MonoScript::~MonoScript()
{
    ReleaseScriptCache();
}

void MonoScript::ReleaseScriptCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    // Cleared so that the destructor, running after MainThreadCleanup, does not give the same
    // reference back twice.
    m_ScriptCache = nullptr;
}

void MonoScript::MainThreadCleanup()
{
    ReleaseScriptCache();
}

void MonoScript::Rebuild(ScriptingClassPtr klass)
{
    ReleaseScriptCache();
    // A null class still yields a cache, one that has no class, so m_ScriptCache is set even when
    // the lookup failed.
    m_ScriptCache = AcquireMonoScriptCache(klass, this);
}

void MonoScript::RebuildFromAwake()
{
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        Rebuild(manager->GetMonoClassWithAssemblyName(m_ClassName, m_Namespace, m_AssemblyName));
        return;
    }
    // Without a script manager (tools and tests that load no global managers) the class is
    // looked up in the linked assembly of that name.
    Rebuild(scripting_class_from_fullname(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    // The loading thread resolved the class already; a class it did not find is looked up
    // again, the assemblies may have been loaded since.
    if ((mode & kDidLoadThreaded) != 0 && m_ScriptCache != nullptr && m_ScriptCache->GetClass() != nullptr)
        return;
    RebuildFromAwake();
}

void MonoScript::AwakeFromLoadThreaded()
{
    RebuildFromAwake();
}

std::string MonoScript::GetScriptFullClassName() const
{
    // "Game" and "Player" give "Game.Player"; with no namespace the result is "Player", without a
    // leading dot.
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

void MonoScript::InitializeAndRegisterScript(const std::string& text, const std::string& className,
                                             const std::string& nameSpace, const std::string& assemblyName,
                                             bool isEditorScript)
{
    SetScript(text);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash.Reset();
    // This sets names and registers only; the class is not resolved until an awake or Rebuild, and
    // a cache held from before stays as it was.
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->GetMonoScriptManager().RegisterRuntimeScript(*this);
}

void MonoScript::InitializeAndRegisterScript(ScriptingClassPtr klass)
{
    const char* name = mono_class_get_name(klass);
    const char* nameSpace = scripting_class_get_namespace(klass);
    const char* assembly = scripting_class_get_assemblyname(klass);
    // Assembly names are stored with their extension: a class from "Game" gets "Game.dll".
    InitializeAndRegisterScript(std::string(), name != nullptr ? name : "", nameSpace != nullptr ? nameSpace : "",
                                std::string(assembly != nullptr ? assembly : "") + ".dll", false);
}

void MonoScript::ConvertAssemblyIdentifier()
{
    // The two special identifiers also overwrite the namespace. Any other is wrapped: "CSharp"
    // becomes "Assembly - CSharp.dll".
    if (m_AssemblyName == "Orvane Engine Special")
    {
        m_AssemblyName = "OrvaneEngine.dll";
        m_Namespace = "OrvaneEngine";
    }
    else if (m_AssemblyName == "Orvane Editor Special")
    {
        m_AssemblyName = "OrvaneEditor.dll";
        m_Namespace = "OrvaneEditor";
    }
    else
        m_AssemblyName = "Assembly - " + m_AssemblyName + ".dll";
}

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass)
{
    auto* script =
        static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // The names must be in place before the awake below, which looks the class up by them.
    script->InitializeAndRegisterScript(klass);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text of the base is not stored with a script asset.
    NamedObject::Transfer(transfer);
    // A pass that only remaps object references ends here, as the fields below hold none.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 16);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
    transfer.Transfer(m_ClassName, "m_ClassName", 16);
    transfer.Transfer(m_Namespace, "m_Namespace", 16);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Converted only when the old field was really read; otherwise a name already in today's
        // form would be wrapped a second time.
        if (TransferFieldReportingPresence(transfer, m_AssemblyName, "m_AssemblyIdentifier", 16))
            ConvertAssemblyIdentifier();
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
