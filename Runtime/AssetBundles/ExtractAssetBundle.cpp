#include "Runtime/AssetBundles/ExtractAssetBundle.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Misc/WebStreamHost.h"

AssetBundle* ExtractAssetBundle(WWW& download)
{
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    download.BlockUntilDone();
    if (download.GetType() == WWW::kCachedDownload)
        return static_cast<WWWCached&>(download).GetAssetBundle();
    WebStream* stream = download.GetOrvaneWebStream();
    if (stream == nullptr)
        return nullptr;
    return dynamic_cast<AssetBundle*>(Object::IDToPointer(stream->GetAssetBundleInstanceId()));
}
