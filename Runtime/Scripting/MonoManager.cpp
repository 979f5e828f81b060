/*
 * Loads the managed assemblies, keeps their images and finds script classes in them. Waking the
 * manager starts a reload in two passes: the first lets go of the old managed state and loads the
 * engine library, the second loads the script assemblies that exist on disk and refills the class
 * tables. If the first pass fails, the second is not run. m_AssemblyNames and m_ScriptImages share
 * their indices, so an assembly's position in the serialised name list also selects its image.
 */
#include "Runtime/Scripting/MonoManager.h"

#include "Platform/ManagedRuntime/MonoAssembly.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoRuntime.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <unistd.h>

ORVANE_IMPLEMENT_OBJECT(MonoManager, false)

namespace
{
constexpr const char* kManagedAssemblyFolder = "Managed";
constexpr const char* kEngineAssemblyFileName = "OrvaneEngine.dll";
constexpr const char* kCoreLibraryFileName = "mscorlib.dll";

// Null until SetReleaseAllMonoInstancesFunction is called; a reload skips this step while it is
// null.
void (*gReleaseAllMonoInstances)() = nullptr;

// Wrappers outlive a reload only as detached objects: their native side is not reached again.
void DetachAllScriptingWrappers()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(kClassObject, objects, false);
    for (Object* object : objects)
    {
        ScriptingObjectPtr wrapper = object->GetCachedScriptingObject();
        if (wrapper == nullptr)
            continue;
        // Both directions of the link are cut: the wrapper loses its native pointer, then the
        // object forgets the wrapper. Clearing only one side would leave the other pointing across
        // the reload.
        Scripting::SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
        object->SetCachedScriptingObject(nullptr);
    }
}

std::string MonoManagerCurrentDirectory()
{
    // getcwd fails when the path does not fit the buffer; the empty result then stands for an
    // unknown folder.
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string();
}
} // namespace

void RegisterClass_MonoManager()
{
    RegisterInitializeClassCallback(MonoManager::kClassID, &MonoManager::RegisterClass, nullptr, nullptr, nullptr);
}

void SetReleaseAllMonoInstancesFunction(void (*release)())
{
    gReleaseAllMonoInstances = release;
}

MonoManager& GetMonoManager()
{
    return static_cast<MonoManager&>(GetManagerFromContext(ManagerContext::kScriptingManager));
}

// Unlike GetMonoManager, which casts without a check, this tests the type and gives null when the
// registered manager is of another class.
MonoManager* GetMonoManagerPtr()
{
    return dynamic_object_cast<MonoManager>(GetManagerPtrFromContext(ManagerContext::kScriptingManager));
}

MonoManager::MonoManager(MemLabelIdentifier label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading starts here and not in the constructor because the assembly names come from the
    // serialised data.
    Super::AwakeFromLoad(mode);
    ReloadAssembly();
}

void MonoManager::MainThreadCleanup()
{
    ClearClassIDToScriptingClass();
    Super::MainThreadCleanup();
}

// ---- Assemblies ----

std::string MonoManager::GetAssemblyPath(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_AssemblyNames.size()))
        return std::string();
    return AppendPathName(kManagedAssemblyFolder, m_AssemblyNames[static_cast<size_t>(index)]);
}

MonoManager::AssemblyMask MonoManager::GetSystemAssemblyMask(bool load) const
{
    // The mask covers just the leading system entries. LoadAssemblies stops at the shorter of mask
    // and name list, so with five names and this mask of two, entries 2 to 4 are left untouched.
    return AssemblyMask{load, false};
}

MonoManager::AssemblyMask MonoManager::GetAvailableDllAssemblyMask() const
{
    AssemblyMask mask(m_AssemblyNames.size(), false);
    // The engine entry must stay marked although the first pass has loaded it: LoadAssemblies
    // clears the image of an unmarked entry. Script entries are marked only if their file exists,
    // so an absent one is skipped without counting as a failure.
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] =
            i == kEngineAssembly || (i >= kScriptAssemblies && IsFileCreated(GetAssemblyPath(static_cast<int>(i))));
    return mask;
}

// Returns true when something failed, not on success. A failing assembly does not end the loop;
// the remaining marked entries are still tried.
bool MonoManager::LoadAssemblies(const AssemblyMask& mask)
{
    bool failed = false;
    bool systemAssemblyProcessed = false;
    const size_t count = std::min(mask.size(), m_AssemblyNames.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (!mask[i])
        {
            // Forgets an image from an earlier load, so that class lookups no longer search an
            // assembly that is now left out.
            if (i < m_ScriptImages.size())
                m_ScriptImages[i] = nullptr;
            continue;
        }
        // Grows the list just far enough for this index, filling skipped positions with null. The
        // list can therefore stay shorter than m_AssemblyNames.
        if (m_ScriptImages.size() < i + 1)
            m_ScriptImages.resize(i + 1, nullptr);
        // The engine library stays loaded across reloads.
        if (i < kScriptAssemblies && m_ScriptImages[i] != nullptr)
            continue;

        const std::string relative = GetAssemblyPath(static_cast<int>(i));
        std::string absolute = PathToAbsolutePath(relative);
        ConvertSeparatorsToPlatform(absolute);
        // Stays null if the file cannot be read or either load step fails, so these cases all
        // reach the one error report below.
        MonoAssembly* assembly = nullptr;
        std::string bytes;
        if (ReadStringFromFile(&bytes, absolute))
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The first true makes the runtime copy the data, which it needs because bytes is gone
            // at the end of this iteration.
            MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                                   true, &status, false, absolute.c_str());
            if (image == nullptr)
                printf_console("Failed loading assembly %s\n", relative.c_str());
            else
            {
                printf_console("Loading %s into Orvane Child Domain\n", absolute.c_str());
                assembly = mono_assembly_load_from_full(image, absolute.c_str(), &status, false);
                // Gives up only the reference taken by opening the image; a loaded assembly holds
                // its own.
                mono_image_close(image);
                if (assembly == nullptr)
                    printf_console("Failed loading assembly '%s'\n", relative.c_str());
            }
        }
        if (i < kScriptAssemblies)
            systemAssemblyProcessed = true;
        if (assembly != nullptr)
        {
            m_ScriptImages[i] = mono_assembly_get_image(assembly);
            if (m_ScriptImages[i] != nullptr)
                continue;
        }
        m_ScriptImages[i] = nullptr;
        DebugStringToFile(("Loading script assembly \"" + relative + "\" failed!").c_str(), 0, "", __LINE__,
                          kLogModeError, 0, GetInstanceID());
        failed = true;
    }
    // In the second pass of a reload the engine image is already set and its entry is skipped, so
    // this start-up code does not run twice.
    if (systemAssemblyProcessed)
    {
        // The script library's own start-up comes first, so its console writer is in place
        // for whatever the engine library writes next. A library without one has none to run.
        if (ScriptingClassPtr initializer = GetMonoClass("ClassLibraryInitializer", "OrvaneEngine"))
            CallStaticMonoMethod(initializer, "Init");
        CallStaticMonoMethod("UnhandledExceptionHandler", "RegisterUECatcher");
    }
    return failed;
}

int MonoManager::ReloadAssembly()
{
    ReloadData data;
    if (BeginReloadAssembly(data) == kFailedLoadingEngineOrEditorAssemblies)
        return kFailedLoadingEngineOrEditorAssemblies;
    return EndReloadAssembly(data, GetAvailableDllAssemblyMask());
}

// The order matters: instances and wrappers are let go while the old images are still listed, then
// the cached classes and images are cleared, and only then is the engine library loaded.
int MonoManager::BeginReloadAssembly(ReloadData& data)
{
    printf_console("Begin MonoManager ReloadAssembly\n");
    // No load runs on another thread while the images are replaced: the loading thread is
    // not part of this build yet, so there is nothing to wait for.
    data.start = std::chrono::steady_clock::now();
    RemoveErrorWithIdentifierFromConsole(GetInstanceID());
    if (!m_ScriptImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    if (gReleaseAllMonoInstances != nullptr)
        gReleaseAllMonoInstances();
    DetachAllScriptingWrappers();

    ClearCommonScriptingClasses(GetCommonClasses());
    // An empty slot is what makes LoadAssemblies read the engine library; with its image still
    // set, the entry would be skipped.
    std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
    SetSecurityMode();
    const bool failed = LoadAssemblies(GetSystemAssemblyMask(true));
    // Comes after the wrappers were detached, so those that nothing else references can be
    // collected now.
    scripting_gc_collect(scripting_gc_maxgeneration());
    if (!failed)
        return kEverythingLoaded;
    // Leaves no image or class mapping behind from a load that did not complete.
    std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
    ClearClassIDToScriptingClass();
    return kFailedLoadingEngineOrEditorAssemblies;
}

// Needs a successful BeginReloadAssembly with the same data, whose start time gives the logged
// duration. A script assembly that fails changes only the result: the class tables are still
// rebuilt and the reload callbacks still run.
int MonoManager::EndReloadAssembly(const ReloadData& data, const AssemblyMask& mask)
{
    const bool failed = LoadAssemblies(mask);
    RebuildCommonMonoClasses();
    RebuildClassIDToScriptingClass();
    // No behaviour or script object is expected to exist at this point. One that does is reported,
    // and the reload goes on.
    if (Object::FindAnyObjectOfType(kClassMonoBehaviour))
        ErrorString("Object::FindAnyObjectOfType<MonoBehaviour> ()");
    if (Object::FindAnyObjectOfType(kClassMonoScript))
        ErrorString("Object::FindAnyObjectOfType<MonoScript> ()");
    GlobalCallbacks::Get().didReloadMonoDomain.Invoke();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - data.start;
    printf_console("- Completed reload, in %6.3f seconds\n", elapsed.count());
    return failed ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
}

// The name must match the listed one exactly, including its extension; -1 means that it is not
// listed.
int MonoManager::GetAssemblyIndexFromAssemblyName(const std::string& name) const
{
    auto found = std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name);
    return found != m_AssemblyNames.end() ? static_cast<int>(found - m_AssemblyNames.begin()) : -1;
}

int MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    auto found = std::find(m_ScriptImages.begin(), m_ScriptImages.end(), image);
    return found != m_ScriptImages.end() ? static_cast<int>(found - m_ScriptImages.begin()) : -1;
}

// Null covers both an index outside the list and an assembly that is listed without a loaded
// image.
ScriptingImagePtr MonoManager::GetScriptImage(int index) const
{
    return index >= 0 && index < static_cast<int>(m_ScriptImages.size()) ? m_ScriptImages[static_cast<size_t>(index)]
                                                                         : nullptr;
}

// ---- Classes ----

ScriptingClassPtr MonoManager::GetMonoClass(const char* name, const char* nameSpace) const
{
    // The core library is searched first, then the images in index order. If two assemblies define
    // the same full name, the earlier one wins.
    if (ScriptingClassPtr klass = scripting_class_from_name(scripting_get_corlib(), nameSpace, name))
        return klass;
    for (ScriptingImagePtr image : m_ScriptImages)
        if (image != nullptr)
            if (ScriptingClassPtr klass = scripting_class_from_name(image, nameSpace, name))
                return klass;
    return nullptr;
}

ScriptingClassPtr MonoManager::GetMonoClassWithAssemblyName(const std::string& className, const std::string& nameSpace,
                                                            const std::string& assemblyName) const
{
    ScriptingImagePtr image = nullptr;
    if (assemblyName == kCoreLibraryFileName)
        image = scripting_get_corlib();
    else if (const int index = GetAssemblyIndexFromAssemblyName(assemblyName); index >= 0)
        image = GetScriptImage(index);
    else
    {
        // The runtime knows assemblies by name without the file extension, so "Foo.dll" is looked
        // up as "Foo". Only "dll" is removed: "Foo.Bar" stays whole.
        const std::string name =
            GetPathNameExtension(assemblyName) == "dll" ? DeletePathNameExtension(assemblyName) : assemblyName;
        MonoAssemblyName* parsed = mono_assembly_name_new(name.c_str());
        if (parsed == nullptr)
            return nullptr;
        // Finds only an assembly that the runtime has already loaded; it does not load one.
        MonoAssembly* assembly = mono_assembly_loaded(parsed);
        mono_assembly_name_free(parsed);
        image = mono_assembly_get_image(assembly);
    }
    // A listed assembly whose image is not loaded also ends here, without a second try through the
    // runtime's own lookup.
    if (image == nullptr)
        return nullptr;
    return scripting_class_from_name(image, nameSpace.c_str(), className.c_str());
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    // The runtime's per-class allocation handles only speed up wrapper creation; wrappers are
    // made from the class table itself here.
    ScriptingManager::RebuildClassIDToScriptingClass();
}

void MonoManager::RebuildCommonMonoClasses()
{
    // Must come first, because the method looked up next belongs to the classes filled in here.
    FillCommonScriptingClasses(GetCommonClasses());
    const ScriptingMethodMono setProjectFolder = GetCoreScriptingClasses().stackTraceUtilitySetProjectFolder;
    if (setProjectFolder.IsNull())
        return;
    std::string folder = MonoManagerCurrentDirectory();
    // The managed side receives the folder with a closing separator, "/data/game" becoming
    // "/data/game/". An unknown folder stays empty, since adding the separator would turn it into
    // the root.
    if (!folder.empty())
        folder += "/";
    ConvertSeparatorsToPlatform(folder);
    // Managed code may only be called from a thread attached to the runtime.
    if (scripting_thread_current() == nullptr)
    {
        ErrorString("Thread is not attached to scripting runtime");
        return;
    }
    ScriptingInvocation invocation(setProjectFolder);
    invocation.arguments.AddString(folder);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    MonoScriptManager::Scripts& scripts = m_MonoScriptManager.GetScripts();
    if constexpr (TransferFunction::IsReading())
    {
        // Reading replaces the registry.
        MonoScriptManager::Scripts read;
        transfer.Transfer(read, "m_Scripts");
        scripts.swap(read);
    }
    else
        transfer.Transfer(scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    // Converts the older layout, which kept custom libraries in a separate set. For example, the
    // names "A", "B", "Game.dll" with the custom set "Game.dll", "Plugin.dll" become
    // "OrvaneEngine.dll", an empty name, "Game.dll", "Plugin.dll".
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // A shorter list lacks the two system entries, and writing to them would go past its end.
        if (m_AssemblyNames.size() >= 2)
        {
            m_AssemblyNames[kEngineAssembly] = kEngineAssemblyFileName;
            m_AssemblyNames[kEditorAssembly].clear();
        }
        std::set<std::string> customDlls;
        transfer.Transfer(customDlls, "m_CustomDlls");
        // New names go to the end, so the indices of those already listed do not shift; a name
        // already present is not added twice.
        for (const std::string& name : customDlls)
            if (std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name) == m_AssemblyNames.end())
                m_AssemblyNames.push_back(name);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(MonoManager)
