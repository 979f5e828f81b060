// Billboard assets and billboard renderers arrive in downloaded bundles: any bytes are read as
// an asset or a renderer (streamed, byte-swapped, or checked against the class's own tree,
// optionally as version 1 with its "rotated" list), then one frame is drawn on the recording
// device: the asset alone, and three renderers on it batched and one by one. Sizes, image
// rectangles, outlines, indices and references are outside input.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bit 3 the renderer rather than
// the asset), then the data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstddef>
#include <cstdint>

namespace BillboardAssetFuzz
{
ChannelAssigns BillboardChannels()
{
    ChannelAssigns channels;
    channels.Bind(0, 0);
    channels.Bind(3, 3);
    channels.Bind(4, 4);
    return channels;
}

// An asset a stored renderer may name.
BillboardAsset& FixedAsset()
{
    static BillboardAsset* asset = []
    {
        auto* a = static_cast<BillboardAsset*>(
            Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SharedBillboardData& data = a->GetWritableData();
        data.width = data.height = 1.0f;
        data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1)};
        data.indices = {0, 1, 2};
        data.imageTexCoords = {Vector4f(0, 0, 1, 1)};
        return a;
    }();
    return *asset;
}
} // namespace BillboardAssetFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BillboardAssetFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const ChannelAssigns channels = BillboardChannels();
    BillboardAsset& fixed = FixedAsset();
    const bool renderer = (data[0] & 8) != 0;

    BillboardAsset* asset = &fixed;
    if (!renderer)
    {
        asset = static_cast<BillboardAsset*>(
            Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        FuzzObjectReads::Read(*asset, bytes, data[0] & 3, (data[0] & 4) != 0);
        asset->AwakeFromLoad(kDidLoadFromDisk);
        BillboardBatchManager::Get().DrawSingleBillboard(channels, asset->GetData(), 1, 1, 0, 0);
    }
    Orvane::GameObject* objects[3];
    BatchInstanceData instances[3];
    for (int i = 0; i < 3; ++i)
    {
        objects[i] = &CreateGameObjectWithHideFlags("bb", true, 0, "Transform", "BillboardRenderer", nullptr);
        auto* r = objects[i]->QueryComponent<BillboardRenderer>();
        if (renderer && i == 0)
        {
            FuzzObjectReads::Read(*r, bytes, data[0] & 3, (data[0] & 4) != 0);
            r->SetGameObjectInternal(objects[i]);
            r->AwakeFromLoad(kDidLoadFromDisk);
        }
        else
        {
            r->SetBillboard(asset);
        }
        objects[i]->GetComponentTransform().SetPosition(Vector3f(float(i), 0, 5));
        instances[i].renderer = r;
        instances[i].matrix = r->GetTransformInfo().worldMatrix;
        instances[i].nodeIndex = -1;
    }
    RenderMultipleMeshData run;
    run.instances = instances;
    run.instanceCount = 3;
    run.dynamicBatchingAllowed = true;
    instances[0].renderer->RenderMultiple(run, channels);
    run.dynamicBatchingAllowed = false;
    instances[0].renderer->RenderMultiple(run, channels);
    if (!renderer)
        FuzzObjectReads::WriteBack(*asset);
    else
        FuzzObjectReads::WriteBack(*static_cast<BillboardRenderer*>(instances[0].renderer));
    for (Orvane::GameObject* go : objects)
        DestroyObjectHighLevel(go);
    if (asset != &fixed)
        DestroySingleObject(asset);
    device->ClearCalls();
    device->ClearDraws();
    return 0;
}
