// Sprite, line and trail renderers arrive in scenes and downloaded bundles: any bytes are read as
// one of them (streamed, byte-swapped, or checked against the class's own tree, optionally as
// version 1), then the renderer is awakened and one frame's geometry is built and drawn on the
// recording device: a sprite alone and in a batched run, a line or trail after a camera's
// culling. Sprite references, colours, flips, points, widths, times and keys are outside input.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bits 4-5 the class: 0 sprite
// renderer, 1 line, 2 or 3 trail), then the data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstddef>
#include <cstdint>

namespace LineTrailSpriteReadFuzz
{
RecordingScreenManager gScreen;

ChannelAssigns SpriteChannels()
{
    ChannelAssigns channels;
    channels.Bind(0, 0);
    channels.Bind(2, 2);
    channels.Bind(3, 3);
    return channels;
}

// A sprite the stored reference may name (its instance ID is small and stable).
void MakeSprite()
{
    static Sprite* sprite = []
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(8, 8, kTexFormatRGBA32);
        auto* s = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        s->Initialize(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8.0f, 0, kSpriteMeshTypeFullRect, Vector4f(),
                      false);
        s->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return s;
    }();
    (void)sprite;
}

Camera& TheCamera()
{
    static Camera* camera = []
    {
        gScreen.width = 64;
        gScreen.height = 64;
        SetScreenManager(&gScreen);
        Orvane::GameObject& go = CreateGameObjectWithHideFlags("cam", true, 0, "Transform", "Camera", nullptr);
        auto* c = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        c->SetOrthographic(true);
        return c;
    }();
    return *camera;
}

void DrawRun(BaseRenderer& renderer, const ChannelAssigns& channels)
{
    BatchInstanceData instances[2];
    for (BatchInstanceData& instance : instances)
    {
        instance.renderer = &renderer;
        instance.nodeIndex = -1;
    }
    RenderMultipleMeshData data;
    data.instances = instances;
    data.instanceCount = 2;
    renderer.RenderMultiple(data, channels);
}
} // namespace LineTrailSpriteReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LineTrailSpriteReadFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    MakeSprite();
    Camera& camera = TheCamera();
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    const bool versionOne = (data[0] & 4) != 0;
    const int kind = (data[0] >> 4) & 3;
    const ChannelAssigns channels = SpriteChannels();
    const char* classes[] = {"SpriteRenderer", "LineRenderer", "TrailRenderer", "TrailRenderer"};
    Orvane::GameObject& go = CreateGameObjectWithHideFlags("r", true, 0, "Transform", classes[kind], nullptr);
    go.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
    auto& renderer = *static_cast<Renderer*>(go.QueryComponentImplementation(Renderer::kClassID));
    FuzzObjectReads::Read(renderer, bytes, read, versionOne);
    // The stored owner is a file reference; here the renderer stays on its game object.
    renderer.SetGameObjectInternal(&go);
    renderer.AwakeFromLoad(kDidLoadFromDisk);
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    if (kind == 0)
    {
        renderer.Render(0, channels);
        DrawRun(renderer, channels);
    }
    else
    {
        if (kind >= 2)
            for (int frame = 0; frame < 3; ++frame)
            {
                go.GetComponentTransform().SetPosition(Vector3f(float(frame), 0, 5));
                renderer.UpdateRenderer();
            }
        BaseRenderer* list[1] = {&renderer};
        renderer.UpdateTransformInfoIfDirty();
        if (kind == 1)
            LineRenderer::RendererCullingOutputReady(list, 1, &camera);
        else
            TrailRenderer::RendererCullingOutputReady(list, 1, &camera);
        DrawRun(renderer, channels);
    }
    FuzzObjectReads::WriteBack(renderer);
    DestroyObjectHighLevel(&go);
    device->ClearCalls();
    device->ClearDraws();
    return 0;
}
