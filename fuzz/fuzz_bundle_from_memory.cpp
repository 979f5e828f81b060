// Bundles loaded from memory are outside bytes (downloads, files a user can replace): any
// bytes must end in a bundle or a result code and text, never a crash or an overrun. The
// stored bundle object and the manifest are also read straight from the bytes, with both
// readers; the lookups of whatever was read must stay inside its tables.
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromSources.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "fuzz/FuzzFlags.h"
#include "fuzz/FuzzObjectReads.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace BundleFromMemoryFuzz
{
template<class T>
T* NewObject()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// The class's layouts for the checked read (as stored now, and marked as stored by version 1),
// built once: they hang on the class alone, and building one for each input cost more than the
// read of a small input.
template<class T>
const TypeTree& LayoutOf(bool versionOne)
{
    static TypeTree* trees[2] = {nullptr, nullptr};
    TypeTree*& tree = trees[versionOne ? 1 : 0];
    if (tree == nullptr)
    {
        T* object = NewObject<T>();
        tree = new TypeTree();
        FuzzObjectReads::BuildTree(*object, versionOne ? 1 : 0, *tree);
        delete_object_internal(object);
    }
    return *tree;
}

// Each input reads into an object of its own: the checked read leaves a field the bytes lack as
// it was, so an object kept across inputs would hand one input's values to the next.
template<class T, class Exercise>
void ReadFreshObject(const uint8_t* payload, size_t length, int read, bool versionOne, Exercise exercise)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(payload, payload + length);
    T* object = NewObject<T>();
    if (read < 2)
        FuzzObjectReads::Read(*object, bytes, read, false);
    else
        FuzzObjectReads::SafeReadWithTree(*object, bytes, read == 3, LayoutOf<T>(versionOne));
    exercise(*object);
    delete_object_internal(object);
}

// Every entry's preload range, and the path lookups of the first few entries. A path the
// container lacks is looked for by a walk over every entry (as lookups by file name must), so a
// lookup for each entry made an input's cost the square of its entries; a few entries, and the
// two paths below (one of them walked for), reach every branch of the lookup. The manifest's
// name lookups walk its names the same way.
constexpr size_t kLookedUpEntries = 4;

void ExerciseBundle(AssetBundle& bundle)
{
    dynamic_array<int> preload(kMemTempAlloc);
    size_t looked = 0;
    for (const auto& entry : bundle.m_Container)
    {
        if (looked++ < kLookedUpEntries)
        {
            std::string path(entry.first.data(), entry.first.size());
            (void)bundle.GetPathRange(path);
        }
        // Each range is cut at the table's end.
        preload.clear();
        bundle.GetPreloadData(entry.second.asset.GetInstanceID(), preload);
        if (preload.size() > bundle.m_PreloadTable.size())
            __builtin_trap();
    }
    (void)bundle.GetPathRange("a");
    (void)bundle.GetPathRange("a.b");
}

void ExerciseManifest(AssetBundleManifest& manifest)
{
    std::vector<OrvaneStr> names, out;
    manifest.GetAllAssetBundles(names);
    for (size_t i = 0; i < names.size() && i < kLookedUpEntries; ++i)
    {
        manifest.CollectAllDependencies(names[i], out);
        if (out.size() > names.size())
            __builtin_trap();
        (void)manifest.GetAssetBundleHash(names[i]);
    }
    (void)manifest.GetAssetBundleHash(OrvaneStr("no such bundle"));
}
} // namespace BundleFromMemoryFuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace BundleFromMemoryFuzz;
    FuzzFlags::WithoutEntropicSchedule(argc, argv);
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    // The bundle cache, should a load consult it, lives in memory too.
    AppFolders::Folders folders;
    folders.library = "mem:/library";
    AppFolders::Configure(folders);
    InitializeObjectModel();
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BundleFromMemoryFuzz;
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const uint8_t* payload = data + 1;
    const size_t length = size - 1;
    switch (selector % 3)
    {
    case 0:
    {
        const uint32_t crc = (selector & 0x80) != 0 ? 0x1234567u : 0u;
        AssetBundle* bundle = LoadAssetBundleFromMemory(payload, (unsigned long)length, crc);
        if (bundle != nullptr)
        {
            ExerciseBundle(*bundle);
            UnloadAssetBundle(*bundle, true);
        }
        break;
    }
    case 1:
        ReadFreshObject<AssetBundle>(payload, length, (selector >> 2) & 3, (selector & 0x40) != 0, &ExerciseBundle);
        break;
    default:
        ReadFreshObject<AssetBundleManifest>(payload, length, (selector >> 2) & 3, false, &ExerciseManifest);
        break;
    }
    return 0;
}
