// Downloaded image bytes loaded by a script: LoadImage on a readable texture and on one that is
// made unreadable, then the script reads of its pixels and raw data. Whatever the bytes, the
// texture ends with a size its raw data and pixel arrays match, and no read runs past them.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Graphics/Texture2D.h"
#include "fuzz/FuzzRecordingDevice.h"
#include "scripting-api/Texture.h"
#include "scripting-api/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace LoadImageFuzz
{
void RegisterScriptTextures()
{
    RegisterManagedEngineAssembly();
    OrvaneEngine::Texture::Register();
    OrvaneEngine::Texture2D::Register();
}
} // namespace LoadImageFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace LoadImageFuzz;
    FuzzRecordingDevice::StartOnce(nullptr);
    RegisterScriptTextures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LoadImageFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(nullptr);
    // Nothing here reads the journal: its lines (a checksum of every upload) would be most of the
    // device's cost.
    device->journalling = false;
    const std::vector<uint8_t> bytes(data, data + size);
    for (const bool markNonReadable : {false, true})
    {
        ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(4, 4);
        ::Texture2D& native = texture->NativeRef();
        const bool loaded = texture->LoadImage(bytes, markNonReadable);
        const int width = texture->get_width(), height = texture->get_height();
        if (width < 1 || height < 1)
            abort();
        if (loaded && native.IsReadable() == markNonReadable)
            abort(); // the flag asked for is the flag kept
        const std::vector<uint8_t> raw = texture->GetRawTextureData();
        if (native.IsReadable())
        {
            const std::optional<std::vector<OrvaneEngine::Color32>> pixels = texture->GetPixels32();
            if (!pixels || pixels->size() != static_cast<size_t>(width) * static_cast<size_t>(height))
                abort();
            if (raw.empty())
                abort();
            texture->Apply(false, false);
        }
        else
        {
            try
            {
                texture->GetPixels32();
                abort(); // an unreadable texture refuses its pixels
            }
            catch (const OrvaneEngine::OrvaneException&)
            {
            }
        }
        DestroySingleObject(&native);
    }
    // The device keeps a record of every texture it was given, deleted or not: memory that only
    // grows, so every input ended in a leak check over the whole heap.
    device->ClearRecords();
    return 0;
}
