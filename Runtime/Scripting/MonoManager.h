#pragma once
// MonoManager: the script manager, the global manager of the scripting backend. Its data
// lists the build's script assemblies and script assets; its awake loads the assemblies
// (statically linked script modules, found by the file names under "Managed"), fills the
// common and core class tables, and from then on it answers class lookups by name and by
// assembly.
#include "Runtime/Scripting/ScriptingManager.h"

#include <chrono>
#include <string>
#include <vector>

class MonoManager : public ScriptingManager
{
    ORVANE_DECLARE_OBJECT(MonoManager, ScriptingManager, 116, "MonoManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Assembly indices: the engine library, a slot the player never loads, then the scripts.
    enum
    {
        kEngineAssembly = 0,
        kEditorAssembly = 1,
        kScriptAssemblies = 2,
    };
    // Results of a reload.
    enum
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineOrEditorAssemblies = 2,
    };
    using AssemblyMask = std::vector<bool>;
    struct ReloadData
    {
        std::chrono::steady_clock::time_point start;
    };

    MonoManager(MemLabelIdentifier label, ObjectCreationMode mode);

    // Loads the assemblies (ReloadAssembly); the mode is not consulted.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void RebuildClassIDToScriptingClass() override;
    // Fills the common classes, then hands the project folder to the engine library.
    virtual void RebuildCommonMonoClasses();

    // ---- Assemblies ----
    // "Managed" joined with the index's name.
    std::string GetAssemblyPath(int index) const;
    AssemblyMask GetSystemAssemblyMask(bool load) const;
    // Bit 0 set, bit 1 clear, bit i set when the file of assembly i exists; empty for an
    // empty name list.
    AssemblyMask GetAvailableDllAssemblyMask() const;
    // True when an assembly of the mask failed to load.
    bool LoadAssemblies(const AssemblyMask& mask);
    // kEverythingLoaded, kFailedLoadingScriptAssemblies or kFailedLoadingEngineOrEditorAssemblies.
    int ReloadAssembly();
    int BeginReloadAssembly(ReloadData& data);
    int EndReloadAssembly(const ReloadData& data, const AssemblyMask& mask);
    // Exact, case-sensitive; -1 when not listed.
    int GetAssemblyIndexFromAssemblyName(const std::string& name) const;
    int GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    ScriptingImagePtr GetScriptImage(int index) const;
    int GetScriptImageCount() const { return static_cast<int>(m_ScriptImages.size()); }
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }

    // ---- Classes ----
    // From the core library first, then from each loaded script image in index order.
    ScriptingClassPtr GetMonoClass(const char* name, const char* nameSpace = "") const;
    // In the named assembly: "mscorlib.dll" is the core library; a listed name its loaded
    // image; any other name (with or without ".dll") an assembly the runtime has loaded.
    ScriptingClassPtr GetMonoClassWithAssemblyName(const std::string& className, const std::string& nameSpace,
                                                   const std::string& assemblyName) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    std::vector<ScriptingImagePtr> m_ScriptImages;
    std::vector<std::string> m_AssemblyNames;
};

// The script manager; it must exist.
MonoManager& GetMonoManager();
// The script manager, or null before the global managers are loaded.
MonoManager* GetMonoManagerPtr();

// Run by each reload before the images go: releases the managed instance of every script
// component (set by the script components' module).
void SetReleaseAllMonoInstancesFunction(void (*release)());

void RegisterClass_MonoManager();
