// Command buffers come from scripts: any sequence of commands, with any arguments and any
// objects named (live ones, destroyed ones, ids of nothing, temporary names never taken), is
// recorded through the recording calls and run on the recording device, twice, then its
// temporary textures are handed back. Nothing it names may crash the run or leak a texture.
// Input: a stream of (command byte, argument bytes) groups.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Tests/RenderTextureFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Named, so its file-local names (World above all) cannot meet another target's in a merged unit.
namespace CommandBufferFuzz
{
namespace
{
// A renderer that draws nothing itself: what the fuzz reaches is how commands find and place it.
class FuzzRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(FuzzRenderer, Renderer, 19, "FuzzRenderer")
public:
    // Passes a fixed renderer type to the base; the label and mode come from whoever produces the
    // object.
    FuzzRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelAssigns&) override {}
};
ORVANE_IMPLEMENT_OBJECT(FuzzRenderer, false)

void RegisterCommandBufferClasses()
{
    RegisterClass_Texture();
    RegisterClass_RenderTexture();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Mesh();
    // FuzzRenderer exists only in this target, so it is registered by hand here. StartOnce later
    // asks for it by name ("FuzzRenderer") and by class ID, and both requests come after this has
    // run.
    RegisterInitializeClassCallback(FuzzRenderer::kClassID, &FuzzRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

// Size of World::ids and also the modulus in PickID. A new slot needs this raised and the slot
// filled in StartOnce.
constexpr int kWorldIDCount = 7;

// What outlives a single input: the device, the instance IDs commands may name, and the property
// names. Objects are kept as IDs rather than pointers, so a command can also name something that
// is not there; ID 0 stands for no object.
struct World
{
    RecordingGfxDevice* device = nullptr;
    int ids[kWorldIDCount] = {};
    Prismel::FastPropertyName names[3];
};

// Builds the world on the first call and returns the same one afterwards. Whatever one input
// changes in it is still there for the next, which is why the entry point clears the device's
// records at its start and the render state at its end.
World& StartOnce()
{
    static World world = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterCommandBufferClasses);
        RenderTextureTesting::SetRenderTextureCaps(GetGraphicsCaps(), 64, 1 | 2 | 4);
        RenderTextureMap::Initialize();
        RenderBufferManager::InitRenderBufferManager();
        World w;
        w.device = new RecordingGfxDevice();
        w.device->SetBackBufferSize(32, 32);
        // Installed before the mesh, texture and shader below are produced, so they are created
        // with this device current. Nothing here deletes it; it stays for the life of the process.
        SetGfxDevice(w.device);
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        // Vertices go in before the indices that refer to them; indices 0 to 2 name exactly these
        // three.
        mesh->SetVertices(p, 3);
        const uint32_t tri[3] = {0, 1, 2};
        mesh->SetIndices(tri, 3, 0, kPrimitiveTriangles);
        // Has no shader, unlike the one in slot 6, so draws are tried with both sorts of material.
        Orvane::Material* material = Orvane::Material::CreateWithoutShader(0);
        auto* texture = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Slot 0 stays 0 on purpose, giving PickID a cheap way to name nothing. Slots whose object
        // could not be made also fall back to 0.
        w.ids[0] = 0;
        w.ids[1] = mesh->GetInstanceID();
        w.ids[2] = material ? material->GetInstanceID() : 0;
        w.ids[3] = texture->GetInstanceID();
        // A renderer on an (inactive) object with a transform, one on no object, and a material
        // with a shader, so renderer draws get as far as finding and placing the renderer.
        Orvane::GameObject& go = CreateGameObjectWithHideFlags("fuzz", false, 0, "Transform", "FuzzRenderer", nullptr);
        Object* placed = go.QueryComponentExactTypeImplementation(FuzzRenderer::kClassID);
        Object* loose = Object::Produce(FuzzRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The shader is awakened before a material is created from it.
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        Orvane::Material* shaded = Orvane::Material::CreateMaterial(*shader, 0);
        w.ids[4] = placed ? placed->GetInstanceID() : 0;
        w.ids[5] = loose ? loose->GetInstanceID() : 0;
        w.ids[6] = shaded ? shaded->GetInstanceID() : 0;
        w.names[0] = Prismel::FastPropertyName("_FuzzA");
        w.names[1] = Prismel::FastPropertyName("_FuzzB");
        w.names[2] = Prismel::FastPropertyName("_FuzzNeverTaken");
        return w;
    }();
    return world;
}

// Argument bytes, zero once the input is used up.
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Past the end it returns 0 and leaves the position alone, so a command cut off by the end of
    // the input still gets all its arguments.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // Takes four bytes, highest first: 00 00 01 02 gives 258. If only a single 01 is left, the
    // missing bytes read as zero and the result is 0x01000000. The shift is done unsigned so that
    // a set top bit is not shifted as a signed value.
    int32_t Int()
    {
        int32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = static_cast<int32_t>((static_cast<uint32_t>(v) << 8) | Byte());
        return v;
    }
    // Reuses the bits of an Int, so 3F 80 00 00 is 1.0, and NaN, infinities and denormals can all
    // come up.
    float Float()
    {
        const int32_t bits = Int();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

// Bytes below 200 choose a slot of the world, so most picks hit a known object: 9 gives slot 2,
// the material without a shader. Bytes from 200 up take four more bytes as a raw ID, which may
// belong to nothing or to an object of another kind.
int PickID(World& w, Input& in)
{
    const uint8_t b = in.Byte();
    return b < 200 ? w.ids[b % kWorldIDCount] : in.Int();
}

// The first byte picks how the target is named. The first three kinds set one field and leave the
// others at their defaults; the last fills all three with raw values, giving combinations the
// others cannot.
RenderTextureParam PickTarget(World& w, Input& in)
{
    RenderTextureParam p;
    const uint8_t kind = in.Byte() % 4;
    if (kind == 0)
        p.builtinType = in.Byte() % 16;
    else if (kind == 1)
        p.nameID = w.names[in.Byte() % 3].index;
    else if (kind == 2)
        p.instanceID = PickID(w, in);
    else
        p = RenderTextureParam{in.Int(), in.Int(), in.Int()};
    return p;
}

// With the low bit clear this costs one byte and returns the default-constructed matrix; with it
// set it takes 64 more bytes for sixteen raw floats.
Matrix4x4f PickMatrix(Input& in)
{
    Matrix4x4f m;
    if (in.Byte() & 1)
        for (int i = 0; i < 16; ++i)
            m[i] = in.Float();
    return m;
}

// Does nothing; it only gives plugin events a real function address to call.
void Callback(int) {}
} // namespace
} // namespace CommandBufferFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CommandBufferFuzz;
    World& w = StartOnce();
    w.device->ClearCalls();
    w.device->targetSetups.clear();
    Input in{data, size};
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create();
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(w.names[0], 1.0f);
    // The input is checked only between commands, so the last one may run on zeros. The cap of 64
    // bounds the work for long inputs.
    for (int command = 0; command < 64 && in.at < in.size; ++command)
    {
        // A type without a case below records nothing, but the byte after the switch is still
        // read.
        const uint8_t type = in.Byte() % kRenderCommandCount;
        auto id = [&] { return PickID(w, in); };
        switch (type)
        {
        case kRenderCommandDrawRenderer:
            // The renderer is passed as an ID, while the material is looked up now. An ID of
            // nothing, or of an object that is no material, becomes null through the dynamic_cast;
            // the other draws rely on the same.
            buffer->AddDrawRenderer(id(), dynamic_cast<Orvane::Material*>(Object::IDToPointer(id())), in.Int(),
                                    in.Int());
            break;
        case kRenderCommandDrawMesh:
            buffer->AddDrawMesh(PickMatrix(in), dynamic_cast<Mesh*>(Object::IDToPointer(id())),
                                dynamic_cast<Orvane::Material*>(Object::IDToPointer(id())), in.Int(), in.Int(),
                                (in.Byte() & 1) ? &sheet : nullptr);
            break;
        case kRenderCommandDrawProcedural:
        case kRenderCommandDrawProceduralIndirect:
            // Both procedural types are recorded through this one call. The masks also turn
            // negative values positive: -1 & 0xFFF is 4095. The topology is left unmasked, so
            // values outside the enum are recorded as well.
            buffer->AddDrawProcedural(PickMatrix(in), dynamic_cast<Orvane::Material*>(Object::IDToPointer(id())),
                                      in.Int(), static_cast<GfxPrimitiveType>(in.Int()), in.Int() & 0xFFF,
                                      in.Int() & 0xF, (in.Byte() & 1) ? &sheet : nullptr);
            break;
        case kRenderCommandSetRenderTarget:
            buffer->AddSetRenderTarget(PickTarget(w, in), in.Int(), in.Int());
            break;
        case kRenderCommandSetRenderTargetBuffers:
        {
            RenderTextureParam colors[8];
            // Ranges from 0 to 9, so counts above the eight slots are tried too. All eight slots
            // are filled whatever the count.
            const int count = in.Byte() % 10;
            for (int i = 0; i < 8; ++i)
                colors[i] = PickTarget(w, in);
            buffer->AddSetRenderTarget(count, colors, PickTarget(w, in), in.Int(), in.Int());
            break;
        }
        case kRenderCommandBlitRenderTarget:
            buffer->AddBlitRenderTarget(PickTarget(w, in), PickTarget(w, in),
                                        dynamic_cast<Orvane::Material*>(Object::IDToPointer(id())), in.Int());
            break;
        case kRenderCommandClearRenderTarget:
            buffer->AddClearRenderTarget(static_cast<uint32_t>(in.Int()), ColorRGBAf(in.Float(), 0, 0, 1), in.Float(),
                                         static_cast<uint32_t>(in.Int()));
            break;
        case kRenderCommandGetTemporaryRT:
            // The remainder keeps its sign, so sizes run from -79 to 79 and include zero: -81
            // gives -1.
            buffer->AddGetTempRT(w.names[in.Byte() % 3].index, in.Int() % 80, in.Int() % 80,
                                 static_cast<DepthBufferFormat>(in.Byte() % 4),
                                 static_cast<RenderTextureFormat>(in.Byte() % 30),
                                 static_cast<TextureFilterMode>(in.Byte() % 4), in.Byte() % 4, in.Byte() % 9);
            break;
        case kRenderCommandReleaseTemporaryRT:
            buffer->AddReleaseTempRT((in.Byte() & 1) ? w.names[in.Byte() % 3].index : in.Int());
            break;
        case kRenderCommandSetGlobalFloat:
            buffer->AddSetGlobalFloat(w.names[in.Byte() % 3].index, in.Float());
            break;
        case kRenderCommandSetGlobalVector:
            buffer->AddSetGlobalVector(w.names[in.Byte() % 3].index,
                                       Vector4f(in.Float(), in.Float(), in.Float(), in.Float()));
            break;
        case kRenderCommandSetGlobalMatrix:
            buffer->AddSetGlobalMatrix(w.names[in.Byte() % 3].index, PickMatrix(in));
            break;
        case kRenderCommandSetGlobalTexture:
            buffer->AddSetGlobalTexture(w.names[in.Byte() % 3].index, PickTarget(w, in));
            break;
        case kRenderCommandSetShadowSamplingMode:
            buffer->AddSetShadowSamplingMode(PickTarget(w, in), in.Byte() % 3);
            break;
        case kRenderCommandIssuePluginEvent:
            buffer->AddIssuePluginEvent((in.Byte() & 1) ? &Callback : nullptr, in.Int());
            break;
        }
        // One more byte follows each command, and 0xFF throws away everything recorded so far;
        // recording then carries on in the same buffer. A used-up input reads 0 here and so never
        // clears.
        if (in.Byte() == 0xFF)
            buffer->ClearCommands();
    }
    ShaderPassContext context;
    RenderEventsContext events(kCameraRenderEventCount);
    events.AddCommandBuffer(in.Byte() % kCameraRenderEventCount, buffer);
    // Goes through every event, so the buffer runs whichever one it was attached to. The direct
    // call after the loop runs the same commands again, on state the first run left behind.
    for (int e = 0; e < kCameraRenderEventCount; ++e)
        events.ExecuteCommandBuffers(e, context);
    buffer->ExecuteCommandBuffer(context);
    // Comes after both runs, since either may have taken temporary textures.
    events.ReleaseTempRTs();
    events.RemoveAllCommandBuffers();
    // The active target is global and would otherwise carry over into the next input.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    buffer->Release(RenderingCommandBuffer::kMemLabel);
    // The manager is shared by all inputs, so it is collected last, once the temporaries are
    // handed back and no target is active.
    GetRenderBufferManager().GarbageCollect(0);
    return 0;
}
