/*
 * Takes an asset bundle apart in a fixed order: pending loads finish, the registry entry goes,
 * then the objects of each serialized file, the bundle object, the file streams and last the
 * archive and data folder. The bundle object is destroyed midway, so everything the later steps
 * need (the archive reader, the folder, the cache flag and the bundle's instance ID) is taken out
 * of it beforehand.
 */
#include "Runtime/Misc/AssetBundleUnloading.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"

#include <set>
#include <string>
#include <vector>

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    // An asset load still queued or running reads this bundle's tables on the loading thread:
    // it completes before the bundle goes. Only the main thread integrates operations.
    PreloadManager* preload = GetPreloadManagerIfExists();
    if (preload != nullptr && Thread::CurrentThreadIsMainThread())
        preload->CompleteAsyncOperationsWhile(&AssetBundleLoadAssetOperation::AnyPending);
    GetAssetBundleManager().UnloadAssetBundle(&bundle);
    // A bundle without an archive has already left the registry at this point, but has no files to
    // close, so the rest is skipped.
    if (bundle.GetArchiveStorage() == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // A copy, not a reference, because it is used after the bundle object is destroyed.
    const std::string folder = bundle.GetDataFolder();
    const bool inCache = bundle.IsDataFolderInCache();
    // The reference the bundle held: it outlives the bundle object until the archive is gone.
    ArchiveStorageReader* reader = bundle.DetachArchiveStorage();
    const auto& nodes = reader->GetDirectoryInfo().nodes;
    // The first node's path determines the prefix for all of them. An archive without nodes gives
    // an empty list of paths, and the loops below do nothing.
    const std::string prefix = GetAbsoluteAssetBundlePrefix(nodes.empty() ? std::string() : nodes[0].path);
    std::vector<std::string> paths;
    for (const ArchiveStorageHeader::Node& node : nodes)
    {
        if ((node.flags & ArchiveStorageHeader::kNodeSerializedFile) != 0)
            paths.push_back(AppendPathName(prefix, node.path));
    }

    PersistentManager& manager = GetPersistentManager();
    const int bundleID = bundle.GetInstanceID();
    for (const std::string& path : paths)
    {
        if (unloadAllLoadedObjects)
        {
            // The IDs are gathered before anything is deleted, and each is looked up again in the
            // loop, so one that no longer resolves is passed over.
            std::set<int> ids;
            manager.GetLoadedInstanceIDsAtPath(path, ids);
            LockObjectCreation();
            for (int id : ids)
            {
                // The bundle object itself is destroyed below, once.
                if (id == bundleID)
                    continue;
                if (Object* object = Object::IDToPointer(id))
                    delete_object_internal(object);
            }
            UnlockObjectCreation();
        }
        manager.RemoveObjectsFromPath(path);
    }
    DestroyWithoutLoadingButDontDestroyFromFile(bundleID);
    for (const std::string& path : paths)
        manager.UnloadStream(path, true);
    GetAssetBundleFileSystem().RemoveArchive(reader);
    reader->Release(kMemFile);

    if (folder.empty())
        return;
    if (inCache)
        GetCachingManager().DidUnloadAssetBundle(folder);
    else
        DeleteFileOrDirectory(folder);
}
