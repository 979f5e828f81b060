// Text and script assets read from outside bytes, as asset files hold them: streamed,
// byte-swapped, and through the safe reader against the class's own type tree (optionally
// marked as the oldest script version, which takes the assembly-identifier path). Any bytes
// must be read without leaving the data or unbounded allocation, and leave an asset whose
// names can be queried.
// Input: one selector byte (bits 0-1 the read, bit 2 the script asset, bit 3 version 1),
// then the asset's data.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace
{
template<bool kSwap>
void StreamedReadScriptAsset(Object& object, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

void SafeReadScriptAsset(Object& object, const dynamic_array<uint8_t>& bytes, bool swap, bool versionOne)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    if (versionOne)
        tree.GetNode(0).m_Version = 1;
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), swap ? kSwapEndianess : 0);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        return true;
    }();
    (void)initialized;
    if (size < 1)
        return 0;
    const int read = data[0] & 3;
    const bool script = (data[0] & 4) != 0;
    const bool versionOne = (data[0] & 8) != 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    auto* asset = static_cast<TextAsset*>(
        Object::Produce(script ? MonoScript::kClassID : TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    switch (read)
    {
    case 0:
        StreamedReadScriptAsset<false>(*asset, bytes);
        break;
    case 1:
        StreamedReadScriptAsset<true>(*asset, bytes);
        break;
    default:
        SafeReadScriptAsset(*asset, bytes, read == 3, versionOne);
        break;
    }
    (void)asset->GetScriptClassName().size();
    (void)asset->GetScript().size();
    if (script)
        (void)static_cast<MonoScript*>(asset)->GetScriptFullClassName().size();
    delete_object_internal(asset);
    return 0;
}
