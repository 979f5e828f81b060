/*
 * Records rendering commands into a flat byte buffer and later plays them back on the graphics
 * device. Each Add method writes a command type and then its record. ExecuteCommandBuffer walks
 * the bytes in the same order, so a record's writer and its reader must agree field by field.
 * Objects are stored as instance IDs and looked up again at playback, where a missing one makes
 * its command do nothing. Temporary textures taken during playback stay in m_TempRTs, for later
 * commands to find by name, until a release command or ReleaseTempRTs gives them back. Playback
 * ends by restoring the render targets and stencil flag it changed.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/CommandBuffer/CommandRecordReader.h"
#include "Runtime/Graphics/CommandBuffer/RenderingPluginEvents.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#if __has_include("Runtime/Graphics/RenderBufferManager.h")
#include "Runtime/Graphics/RenderBufferManager.h"
// Tested by the two temporary texture helpers below. Without the pool's header they still compile,
// but taking a texture logs an error and yields null, and giving one back does nothing.
#define ORVANE_COMMAND_BUFFER_HAS_POOL 1
#endif

#include <mutex>
#include <set>
#include <vector>

namespace
{
// The records of the commands, as written (each field 4-byte aligned).
struct TargetTriple
{
    // Looked at last, when the built-in type is outside 1 to 14 and nameID is -1. Zero then means
    // the screen.
    int32_t instanceID;
    // Looked at first: 1 to 14 pick one of the camera's own targets, whatever the other two fields
    // hold. A blit source also uses 15, for a plain texture object.
    int32_t builtinType;
    // -1 when no temporary texture is meant; any other value is searched for in the buffer's own
    // m_TempRTs.
    int32_t nameID;
};

// Mesh and material are kept as instance IDs, not pointers, so one destroyed between recording and
// playback is found missing and the draw is skipped.
struct DrawMeshRecord
{
    float matrix[16];
    int32_t meshID;
    int32_t materialID;
    // Sub-mesh and pass are narrowed from int to 16 bits when recorded, so both must fit that
    // range; a pass of -1, meaning every pass, survives the cast.
    int16_t subMeshIndex;
    int16_t pass;
    // Byte count of the flat property sheet that follows this record, 0 when there is none. The
    // reader needs it to find the next command.
    int32_t sheetSize;
};
// 64 bytes of matrix, two 4-byte IDs, two 2-byte indices and the 4-byte size: 64 + 8 + 4 + 4 = 80,
// with no padding. A changed field must be changed in the recording and playback code too.
static_assert(sizeof(DrawMeshRecord) == 80, "DrawMesh record");

// Shared by the direct and the indirect draw. The command type written before the record tells
// which meaning the two fields with double names have.
struct DrawProceduralRecord
{
    float matrix[16];
    int32_t materialID;
    int32_t pass;
    int32_t topology;
    // Vertex count for a direct draw; for an indirect one, the compute buffer's ID, cast to signed
    // here and back to unsigned at playback.
    int32_t vertexCountOrBuffer;
    // Instance count for a direct draw, offset of the arguments in the buffer for an indirect one.
    int32_t instanceCountOrOffset;
    int32_t sheetSize;
};
static_assert(sizeof(DrawProceduralRecord) == 88, "DrawProcedural record");

// No matrix and no property sheet: the transform is asked of the renderer at playback, so the draw
// follows an object that moved after recording.
struct DrawRendererRecord
{
    int32_t rendererID;
    int32_t materialID;
    int16_t subMeshIndex;
    int16_t pass;
};

struct SetRenderTargetRecord
{
    TargetTriple target;
    int32_t mipLevel;
    int32_t cubeFace;
};

// Colour targets are split into three parallel arrays, where index i of each together makes up one
// target. All eight slots are written whatever the count, which keeps the record at a fixed size.
struct SetRenderTargetBuffersRecord
{
    int32_t colorCount;
    int32_t instanceIDs[8];
    int32_t types[8];
    int32_t nameIDs[8];
    TargetTriple depth;
    int32_t mipLevel;
    int32_t cubeFace;
};
// One count, three arrays of eight, the depth triple, then mip and face: 4 + 96 + 12 + 8 = 120
// bytes.
static_assert(sizeof(SetRenderTargetBuffersRecord) == 120, "SetRenderTargetBuffers record");

struct BlitRecord
{
    TargetTriple source;
    TargetTriple destination;
    int32_t materialID;
    int16_t pass;
    // Fills the two bytes after the 16-bit pass, so the record has no unnamed gap and its copied
    // bytes are all defined.
    int16_t padding;
};
static_assert(sizeof(BlitRecord) == 32, "Blit record");

struct ClearRecord
{
    float color[4];
    uint32_t flags;
    float depth;
    uint32_t stencil;
};

// Colour format comes before depth format here, while AddGetTempRT takes them the other way round.
struct TempRTRecord
{
    int32_t nameID;
    int32_t width;
    int32_t height;
    int32_t colorFormat;
    int32_t depthFormat;
    int32_t filterMode;
    int32_t readWrite;
    int32_t antiAliasing;
};
static_assert(sizeof(TempRTRecord) == 32, "GetTemporaryRT record");

// The event id, then the callback's ID in the plug-in event table (never its address).
struct PluginEventRecord
{
    int32_t eventID;
    uint32_t callbackID;
};
static_assert(sizeof(PluginEventRecord) == 8, "IssuePluginEvent record");

TargetTriple ToTriple(const RenderTextureParam& p)
{
    return TargetTriple{p.instanceID, p.builtinType, p.nameID};
}

// Undoes ToTriple, so that GetAndCheckRT can work on the same type the Add methods were given.
RenderTextureParam FromTriple(const TargetTriple& t)
{
    RenderTextureParam p;
    p.instanceID = t.instanceID;
    p.builtinType = t.builtinType;
    p.nameID = t.nameID;
    return p;
}

// Null becomes ID 0, which ObjectByID turns back into null, so an absent material or mesh needs no
// flag of its own in the record.
int InstanceIDOf(const Object* object)
{
    return object ? object->GetInstanceID() : 0;
}

// Guards the set of logged messages, which all command buffers share.
std::mutex s_CommandBufferLogMutex;
std::set<std::string>& CommandBufferLoggedMessages()
{
    // A function-local static is built on first use, so the set exists however early the first
    // message arrives.
    static std::set<std::string> s_Messages;
    return s_Messages;
}

// A message that a buffer run every frame would repeat is logged once.
void LogCommandBufferOnce(const std::string& message, bool error)
{
    {
        // Bounded: messages carrying script values (pass numbers, names) must not grow it forever.
        std::lock_guard<std::mutex> lock(s_CommandBufferLogMutex);
        std::set<std::string>& logged = CommandBufferLoggedMessages();
        // Returning here also drops the lock. A new message leaves the block first and is printed
        // with the mutex free, so a slow or re-entrant log handler cannot block on it.
        if (logged.count(message))
            return;
        // Once 4096 messages are held, a new one is still printed but no longer remembered, so
        // from then on it repeats each time it occurs.
        if (logged.size() < 4096)
            logged.insert(message);
    }
    if (error)
        ErrorString(message.c_str());
    else
        WarningString(message.c_str());
}

// Null for ID 0, for an ID that no longer finds an object and for an object of another type, since
// dynamic_cast rejects it. Callers treat all three alike.
template<class T>
T* ObjectByID(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
}

RenderTexture* TakeTemporaryRT(const TempRTRecord& r)
{
#ifdef ORVANE_COMMAND_BUFFER_HAS_POOL
    // The pool's manager may not exist at this moment; the get command then takes nothing, and
    // later uses of the name report a texture not found.
    if (!GetRenderBufferManagerPtr())
        return nullptr;
    return GetRenderBufferManager().GetTempBuffer(r.width, r.height, static_cast<DepthBufferFormat>(r.depthFormat),
                                                  static_cast<RenderTextureFormat>(r.colorFormat), 0,
                                                  static_cast<RenderTextureReadWrite>(r.readWrite), r.antiAliasing);
#else
    (void)r;
    // Goes through the once-only log because a buffer may be run every frame.
    LogCommandBufferOnce("CommandBuffer: the temporary render texture pool is not available", true);
    return nullptr;
#endif
}

void GiveBackTemporaryRT(RenderTexture* texture)
{
#ifdef ORVANE_COMMAND_BUFFER_HAS_POOL
    if (GetRenderBufferManagerPtr())
        GetRenderBufferManager().ReleaseTempBuffer(texture);
#else
    (void)texture;
#endif
}

// The device's targets before a buffer runs, made active again afterwards.
struct SavedTargets
{
    int count = 0;
    RenderSurfaceBase* colors[GfxRenderTargetSetup::kMaxColor] = {};
    // The textures matching the surfaces in colors, index by index; SetActive wants both arrays.
    RenderTexture* textures[GfxRenderTargetSetup::kMaxColor] = {};
    RenderSurfaceBase* depth = nullptr;
    int face = -1;

    explicit SavedTargets(GfxDevice& device)
    {
        // The device's count is capped at the array length, so the loop below stays inside colors
        // and textures.
        count = std::min<int>(device.GetActiveRenderTargetCount(), GfxRenderTargetSetup::kMaxColor);
        for (int i = 0; i < count; ++i)
        {
            colors[i] = device.GetActiveRenderColorSurface(i);
            textures[i] = RenderTexture::GetActive(i);
        }
        depth = device.GetActiveRenderDepthSurface();
        face = device.GetActiveRenderTargetSetup().cubeFace;
    }
    void Restore() const
    {
        // Nothing was bound when the buffer started, so there are no surfaces to hand over and the
        // null target is made active instead.
        if (count == 0 && depth == nullptr)
        {
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            return;
        }
        // With only a depth surface saved, count is 0; it is raised to 1 and the first colour slot
        // passed as null.
        RenderTexture::SetActive(std::max(count, 1), colors, depth, textures, 0, face, 0);
    }
};

// The flat sheet that follows a draw record, into the local sheet (emptied first); false when
// its bytes are not there.
bool ReadRecordSheet(CommandRecordReader& reader, int32_t size, ShaderPropertySheet& local)
{
    // Cleared before the size is tested, because one sheet serves every draw of a run: a draw
    // without properties must not inherit those of the draw before it.
    local.Clear(true);
    if (size <= 0)
        return true;
    // Skip moves the reader past the sheet whether or not its content can be parsed, so the next
    // read starts at the next command.
    const uint8_t* bytes = reader.Skip(static_cast<size_t>(size));
    if (!bytes)
        return false;
    ShaderPropertySheet flat(kMemShader);
    // A sheet that fails to parse leaves the local one empty and the function still returns true:
    // the draw goes ahead without its own properties, and playback goes on. False is kept for
    // missing bytes, which end it.
    if (flat.SerializeFromExternal(bytes, static_cast<size_t>(size)))
        local.CopyFrom(flat);
    return true;
}

// The pass, or every pass for -1: set, given the local sheet, then drawn.
template<class Draw>
void ForEachPass(Orvane::Material& material, int pass, ShaderPassContext& context, const ShaderPropertySheet& local,
                 Draw draw)
{
    // With three passes, -1 gives the range 0 to 3 and draws passes 0, 1 and 2; a pass of 2 gives
    // 2 to 3 and draws that one. ValidPass must have accepted the pass before.
    const int first = pass == -1 ? 0 : pass;
    const int last = pass == -1 ? material.GetPassCount() : pass + 1;
    for (int p = first; p < last; ++p)
    {
        // Null channels mean the pass gave nothing to draw with; it is left out and the remaining
        // passes still run.
        const ChannelAssigns* channels = material.SetPassSlow(p, context);
        if (!channels)
            continue;
        // Most draws record no properties: an empty sheet would only re-apply the program.
        if (local.GetPropertyCount() != 0)
            GetGfxDevice().SetShaderPropertiesCopied(local);
        draw(*channels);
    }
}

// Accepts -1 up to the last pass: with three passes, -1 to 2 go through, while -2 and 3 are logged
// once and refused. The caller then skips its command but not the rest of the buffer.
bool ValidPass(Orvane::Material& material, int pass, const char* command)
{
    if (pass < -1 || pass >= material.GetPassCount())
    {
        LogCommandBufferOnce(Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, command), true);
        return false;
    }
    return true;
}
} // namespace

// Allocated under kMemLabel, the same label RenderEventsContext hands to Release.
RenderingCommandBuffer* RenderingCommandBuffer::Create()
{
    return ORVANE_NEW(RenderingCommandBuffer, kMemLabel)();
}

RenderingCommandBuffer::RenderingCommandBuffer() = default;

// The base is default-constructed, not copied, so the copy does not take over the source's
// reference count. RenderEventsContext's copy constructor counts on that: it attaches the new
// buffer without AddRef and releases it once.
RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other)
    : ThreadSharedObject(), m_Buffer(other.m_Buffer), m_TempRTs(other.m_TempRTs), m_Name(other.m_Name)
{
}

RenderingCommandBuffer::~RenderingCommandBuffer() = default;

// Makes every message eligible for logging again; without it, a test expecting a message would
// depend on which tests ran before.
void RenderingCommandBuffer::ResetLoggedMessagesForTests()
{
    std::lock_guard<std::mutex> lock(s_CommandBufferLogMutex);
    CommandBufferLoggedMessages().clear();
}

// ---- Recording ----

void RenderingCommandBuffer::WriteTarget(const RenderTextureParam& target)
{
    m_Buffer.WriteValueType(ToTriple(target));
}

void RenderingCommandBuffer::WriteSheet(const ShaderPropertySheet* properties)
{
    // The size went into the record already; the flat sheet follows it.
    if (!properties)
        return;
    // Must give the same size the caller has just put in the record, so the properties may not
    // change between the two calls. A size of 0 writes nothing here, and ReadRecordSheet likewise
    // skips nothing.
    const size_t size = properties->GetSerializeSize();
    if (size == 0)
        return;
    std::vector<uint8_t> flat(size);
    properties->SerializeTo(flat.data());
    m_Buffer.WriteBytes(flat.data(), size);
}

void RenderingCommandBuffer::AddDrawRenderer(int rendererID, Orvane::Material* material, int subMeshIndex, int pass)
{
    WriteCommand(kRenderCommandDrawRenderer);
    m_Buffer.WriteValueType(DrawRendererRecord{rendererID, InstanceIDOf(material), static_cast<int16_t>(subMeshIndex),
                                               static_cast<int16_t>(pass)});
}

void RenderingCommandBuffer::AddDrawMesh(const Matrix4x4f& matrix, Mesh* mesh, Orvane::Material* material,
                                         int subMeshIndex, int pass, const ShaderPropertySheet* properties)
{
    // Three parts go out in this order: type, fixed record, then the optional sheet. Playback
    // reads them the same way.
    WriteCommand(kRenderCommandDrawMesh);
    DrawMeshRecord r;
    std::memcpy(r.matrix, matrix.GetPtr(), sizeof(r.matrix));
    r.meshID = InstanceIDOf(mesh);
    r.materialID = InstanceIDOf(material);
    r.subMeshIndex = static_cast<int16_t>(subMeshIndex);
    r.pass = static_cast<int16_t>(pass);
    // Measured before the sheet is written, since the reader meets the size first.
    r.sheetSize = properties ? static_cast<int32_t>(properties->GetSerializeSize()) : 0;
    m_Buffer.WriteValueType(r);
    WriteSheet(properties);
}

void RenderingCommandBuffer::AddDrawProcedural(const Matrix4x4f& matrix, Orvane::Material* material, int pass,
                                               GfxPrimitiveType topology, int vertexCount, int instanceCount,
                                               const ShaderPropertySheet* properties)
{
    WriteCommand(kRenderCommandDrawProcedural);
    DrawProceduralRecord r;
    std::memcpy(r.matrix, matrix.GetPtr(), sizeof(r.matrix));
    r.materialID = InstanceIDOf(material);
    r.pass = pass;
    r.topology = topology;
    r.vertexCountOrBuffer = vertexCount;
    r.instanceCountOrOffset = instanceCount;
    r.sheetSize = properties ? static_cast<int32_t>(properties->GetSerializeSize()) : 0;
    m_Buffer.WriteValueType(r);
    WriteSheet(properties);
}

void RenderingCommandBuffer::AddDrawProceduralIndirect(const Matrix4x4f& matrix, Orvane::Material* material, int pass,
                                                       GfxPrimitiveType topology, ComputeBufferID bufferID,
                                                       int argsOffset, const ShaderPropertySheet* properties)
{
    WriteCommand(kRenderCommandDrawProceduralIndirect);
    DrawProceduralRecord r;
    std::memcpy(r.matrix, matrix.GetPtr(), sizeof(r.matrix));
    r.materialID = InstanceIDOf(material);
    r.pass = pass;
    r.topology = topology;
    // The buffer travels by ID in the field a direct draw uses for its vertex count; see
    // DrawProceduralRecord.
    r.vertexCountOrBuffer = static_cast<int32_t>(bufferID.m_ID);
    r.instanceCountOrOffset = argsOffset;
    r.sheetSize = properties ? static_cast<int32_t>(properties->GetSerializeSize()) : 0;
    m_Buffer.WriteValueType(r);
    WriteSheet(properties);
}

void RenderingCommandBuffer::AddSetRenderTarget(const RenderTextureParam& target, int mipLevel, int cubeFace)
{
    WriteCommand(kRenderCommandSetRenderTarget);
    m_Buffer.WriteValueType(SetRenderTargetRecord{ToTriple(target), mipLevel, cubeFace});
}

void RenderingCommandBuffer::AddSetRenderTarget(int count, const RenderTextureParam* colors,
                                                const RenderTextureParam& depth, int mipLevel, int cubeFace)
{
    WriteCommand(kRenderCommandSetRenderTargetBuffers);
    SetRenderTargetBuffersRecord r;
    // Clamped before the loop, so at most eight entries of colors are read, and none at all for a
    // count of zero or less.
    count = std::clamp(count, 0, 8);
    r.colorCount = count;
    for (int i = 0; i < 8; ++i)
    {
        // Unused slots get instance 0, type 0 and name -1, which GetAndCheckRT reads as the
        // screen. With a count of 0 playback still resolves slot 0, and so binds the back buffer's
        // colour.
        r.instanceIDs[i] = i < count ? colors[i].instanceID : 0;
        r.types[i] = i < count ? colors[i].builtinType : 0;
        r.nameIDs[i] = i < count ? colors[i].nameID : -1;
    }
    r.depth = ToTriple(depth);
    r.mipLevel = mipLevel;
    r.cubeFace = cubeFace;
    m_Buffer.WriteValueType(r);
}

void RenderingCommandBuffer::AddBlitRenderTarget(const RenderTextureParam& source,
                                                 const RenderTextureParam& destination, Orvane::Material* material,
                                                 int pass)
{
    WriteCommand(kRenderCommandBlitRenderTarget);
    m_Buffer.WriteValueType(
        BlitRecord{ToTriple(source), ToTriple(destination), InstanceIDOf(material), static_cast<int16_t>(pass), 0});
}

void RenderingCommandBuffer::AddClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                                                  uint32_t stencil)
{
    WriteCommand(kRenderCommandClearRenderTarget);
    m_Buffer.WriteValueType(ClearRecord{{color.r, color.g, color.b, color.a}, clearFlags, depth, stencil});
}

void RenderingCommandBuffer::AddGetTempRT(int nameID, int width, int height, DepthBufferFormat depthFormat,
                                          RenderTextureFormat colorFormat, TextureFilterMode filter, int readWrite,
                                          int antiAliasing)
{
    WriteCommand(kRenderCommandGetTemporaryRT);
    // Filled by position, and every field is a 32-bit integer, so two swapped arguments would
    // still compile. Follow the order of TempRTRecord, not that of the parameters.
    m_Buffer.WriteValueType(
        TempRTRecord{nameID, width, height, colorFormat, depthFormat, filter, readWrite, antiAliasing});
}

void RenderingCommandBuffer::AddReleaseTempRT(int nameID)
{
    WriteCommand(kRenderCommandReleaseTemporaryRT);
    m_Buffer.WriteValueType(static_cast<int32_t>(nameID));
}

void RenderingCommandBuffer::AddSetGlobalFloat(int nameID, float value)
{
    WriteCommand(kRenderCommandSetGlobalFloat);
    m_Buffer.WriteValueType(static_cast<int32_t>(nameID));
    m_Buffer.WriteValueType(value);
}

void RenderingCommandBuffer::AddSetGlobalVector(int nameID, const Vector4f& value)
{
    WriteCommand(kRenderCommandSetGlobalVector);
    m_Buffer.WriteValueType(static_cast<int32_t>(nameID));
    // Copied into a plain array so the record is exactly four floats, x to w, whatever the layout
    // of Vector4f; playback reads it back as one float[4].
    const float v[4] = {value.x, value.y, value.z, value.w};
    m_Buffer.WriteValueType(v);
}

void RenderingCommandBuffer::AddSetGlobalMatrix(int nameID, const Matrix4x4f& value)
{
    WriteCommand(kRenderCommandSetGlobalMatrix);
    m_Buffer.WriteValueType(static_cast<int32_t>(nameID));
    // 64 bytes are 16 floats of 4 bytes, read back into a float[16].
    m_Buffer.WriteBytes(value.GetPtr(), 64);
}

void RenderingCommandBuffer::AddSetGlobalTexture(int nameID, const RenderTextureParam& texture)
{
    WriteCommand(kRenderCommandSetGlobalTexture);
    m_Buffer.WriteValueType(static_cast<int32_t>(nameID));
    WriteTarget(texture);
}

void RenderingCommandBuffer::AddSetShadowSamplingMode(const RenderTextureParam& shadowMap, int mode)
{
    WriteCommand(kRenderCommandSetShadowSamplingMode);
    // Here the target comes before the number, the reverse of AddSetGlobalTexture; playback reads
    // each in its own order.
    WriteTarget(shadowMap);
    m_Buffer.WriteValueType(static_cast<int32_t>(mode));
}

void RenderingCommandBuffer::AddIssuePluginEvent(PluginEventCallback callback, int eventID)
{
    WriteCommand(kRenderCommandIssuePluginEvent);
    // Registered while recording, so the record carries just an ID that playback looks up again
    // with Find.
    m_Buffer.WriteValueType(PluginEventRecord{eventID, RenderingPluginEvents::Register(callback)});
}

// ---- Execution ----

bool RenderingCommandBuffer::GetAndCheckRT(const RenderTextureParam& target, const char* context,
                                           RenderTexture*& texture)
{
    // Null has two meanings on return: with true it is the screen, with false the target could not
    // be resolved and the command must be skipped. Callers therefore have to test the result, not
    // the pointer.
    texture = nullptr;
    if (target.builtinType >= 1 && target.builtinType <= 14)
    {
        // The camera's own targets: none exists without a current camera, and the first two
        // (the active target, the camera's target) are the screen then.
        if (target.builtinType <= 2)
            return true;
        LogCommandBufferOnce(Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                                    target.builtinType, m_Name.c_str(), context),
                             false);
        return false;
    }
    // No temporary name, so the instance ID decides. Types 0 and 15 both get this far, being
    // outside the built-in range above.
    if (target.nameID == -1)
    {
        // Instance 0 is the screen; a texture destroyed since the recording is not, and the
        // command must not draw there in its place.
        texture = ObjectByID<RenderTexture>(target.instanceID);
        if (texture != nullptr || target.instanceID == 0)
            return true;
        LogCommandBufferOnce(Format("CommandBuffer: render texture %i not found while executing %s (%s)",
                                    target.instanceID, m_Name.c_str(), context),
                             false);
        return false;
    }
    // Searches this buffer's own temporaries, so a name taken by another command buffer is not
    // found here. The first match wins.
    for (const TemporaryRT& temp : m_TempRTs)
        if (temp.nameID == target.nameID)
        {
            texture = temp.texture;
            break;
        }
    if (texture)
        return true;
    // Built just for the message: the record holds an index, and the name lets a reader of the log
    // recognise the texture.
    Prismel::FastPropertyName name;
    name.index = target.nameID;
    LogCommandBufferOnce(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                                name.GetName(), m_Name.c_str(), context),
                         false);
    return false;
}

void RenderingCommandBuffer::ReleaseTempRTs()
{
    for (const TemporaryRT& temp : m_TempRTs)
        GiveBackTemporaryRT(temp.texture);
    // Emptying the list makes a second call harmless, which matters because both the render loops
    // and RenderEventsContext::ExecuteCommandBuffers may ask for the release.
    m_TempRTs.clear();
}

void RenderingCommandBuffer::ExecuteCommandBuffer(ShaderPassContext& passContext)
{
    // An empty buffer leaves before any device state is read or changed.
    if (m_Buffer.GetSize() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);
    // Captured before the first command runs, since any of them may switch targets.
    const SavedTargets savedTargets(device);
    const uint8_t savedStencil = passContext.m_SetStencilState;
    passContext.m_SetStencilState = 1;
    // Set by commands that switch targets, so a buffer that only draws or sets properties does not
    // rebind anything at the end.
    bool targetsChanged = false;
    RenderTexture* shadowMap = nullptr;
    TextureFilterMode shadowMapFilter = kTexFilterBilinear;

    ShaderPropertySheet localSheet(kMemShader);
    CommandRecordReader reader(m_Buffer.GetData(), m_Buffer.GetSize());
    // Type of the last command that was read in full, used in the unknown-command message to show
    // where the stream went wrong.
    int32_t previous = -1;
    while (!reader.AtEnd())
    {
        int32_t type = -1;
        if (!reader.Read(type))
            break;
        // Two ways out of a case must be kept apart. Leaving with ok true skips this command and
        // goes on with the next; ok false means the bytes cannot be followed any further and ends
        // the playback. A case must therefore consume its whole record before it skips for another
        // reason.
        bool ok = true;
        switch (type)
        {
        case kRenderCommandDrawRenderer:
        {
            DrawRendererRecord r;
            ok = reader.Read(r);
            Orvane::Material* material = ObjectByID<Orvane::Material>(r.materialID);
            if (!ok || !material || !material->GetShader() || !ValidPass(*material, r.pass, "DrawRenderer"))
                break;
            Renderer* renderer = ObjectByID<Renderer>(r.rendererID);
            // A renderer draws where its game object's transform puts it: without one, nowhere.
            if (!renderer || !renderer->GetGameObjectPtr())
                break;
            // A renderer moved since its last update draws where it is now.
            const TransformInfo& transform = renderer->GetTransformInfo();
            device.SetWorldMatrixAndType(transform.worldMatrix, static_cast<int>(transform.transformType));
            const int subset = renderer->GetSubsetIndex(r.subMeshIndex);
            // The same range as in ForEachPass, written out because this command has no property
            // sheet to apply between setting the pass and drawing.
            const int firstPass = r.pass == -1 ? 0 : r.pass;
            const int endPass = r.pass == -1 ? material->GetPassCount() : r.pass + 1;
            for (int p = firstPass; p < endPass; ++p)
                if (const ChannelAssigns* channels = material->SetPassSlow(p, passContext))
                    renderer->Render(subset, *channels);
            break;
        }
        case kRenderCommandDrawMesh:
        {
            DrawMeshRecord r;
            ok = reader.Read(r);
            // The sheet is consumed before the material and mesh are looked up. If a missing
            // object left the case earlier, the sheet's bytes would be taken for the next command
            // type.
            ok = ok && ReadRecordSheet(reader, r.sheetSize, localSheet);
            if (!ok)
                break;
            Orvane::Material* material = ObjectByID<Orvane::Material>(r.materialID);
            Mesh* mesh = ObjectByID<Mesh>(r.meshID);
            if (!material || !mesh || !ValidPass(*material, r.pass, "DrawMesh"))
                break;
            device.SetWorldMatrixAndType(Matrix4x4f(r.matrix), 1);
            ForEachPass(*material, r.pass, passContext, localSheet,
                        [&](const ChannelAssigns& channels)
                        { DrawUtil::DrawMeshRaw(channels, *mesh, r.subMeshIndex); });
            break;
        }
        case kRenderCommandDrawProcedural:
        case kRenderCommandDrawProceduralIndirect:
        {
            DrawProceduralRecord r;
            ok = reader.Read(r);
            ok = ok && ReadRecordSheet(reader, r.sheetSize, localSheet);
            if (!ok)
                break;
            const bool indirect = type == kRenderCommandDrawProceduralIndirect;
            Orvane::Material* material = ObjectByID<Orvane::Material>(r.materialID);
            if (!material || !ValidPass(*material, r.pass, indirect ? "DrawProceduralIndirect" : "DrawProcedural"))
                break;
            // The stored number is checked before it becomes an enum value; anything outside the
            // known range draws as triangles.
            const GfxPrimitiveType topology = r.topology >= kPrimitiveTriangles && r.topology <= kPrimitivePoints
                                                  ? static_cast<GfxPrimitiveType>(r.topology)
                                                  : kPrimitiveTriangles;
            device.SetWorldMatrixAndType(Matrix4x4f(r.matrix), 1);
            ForEachPass(*material, r.pass, passContext, localSheet,
                        [&](const ChannelAssigns&)
                        {
                            if (indirect)
                                DrawUtil::DrawProceduralIndirect(
                                    topology, ComputeBufferID(static_cast<uint32_t>(r.vertexCountOrBuffer)),
                                    static_cast<uint32_t>(r.instanceCountOrOffset));
                            else
                                DrawUtil::DrawProcedural(topology, r.vertexCountOrBuffer, r.instanceCountOrOffset);
                        });
            break;
        }
        case kRenderCommandSetRenderTarget:
        {
            SetRenderTargetRecord r;
            ok = reader.Read(r);
            RenderTexture* texture = nullptr;
            if (ok && GetAndCheckRT(FromTriple(r.target), "SetRenderTarget", texture))
            {
                // A null texture is the screen here. When the target is not found this call is
                // left out, and later draws go to whichever targets were active before.
                RenderTexture::SetActive(texture, r.mipLevel, r.cubeFace, 0);
                targetsChanged = true;
            }
            break;
        }
        case kRenderCommandSetRenderTargetBuffers:
        {
            SetRenderTargetBuffersRecord r;
            ok = reader.Read(r);
            if (!ok)
                break;
            // At least one colour target is resolved even if the record says 0; its slot 0 then
            // holds the screen.
            const int count = std::clamp(r.colorCount, 1, 8);
            RenderSurfaceBase* colors[8] = {};
            RenderTexture* textures[8] = {};
            // All or nothing: one target that cannot be resolved or created cancels the whole
            // switch, so a partial set is never bound.
            bool resolved = true;
            for (int i = 0; i < count && resolved; ++i)
            {
                RenderTextureParam p;
                p.instanceID = r.instanceIDs[i];
                p.builtinType = r.types[i];
                p.nameID = r.nameIDs[i];
                resolved = GetAndCheckRT(p, "SetRenderTarget color buffer", textures[i]);
                // The texture has to be created before its surface is fetched on the next line. A
                // null texture is the screen and needs no creation.
                if (resolved && textures[i] && !EnsureRenderTextureIsCreated(textures[i]))
                    resolved = false;
                // Also reached after a failure, when the back buffer may land in the slot; the
                // check on resolved below leaves before colors is used.
                colors[i] = textures[i] ? textures[i]->GetColorSurface() : device.GetBackBufferColorSurface();
            }
            RenderTexture* depthTexture = nullptr;
            resolved = resolved && GetAndCheckRT(FromTriple(r.depth), "SetRenderTarget depth buffer", depthTexture);
            if (resolved && depthTexture && !EnsureRenderTextureIsCreated(depthTexture))
                resolved = false;
            if (!resolved)
                break;
            RenderSurfaceBase* depth =
                depthTexture ? depthTexture->GetDepthSurface() : device.GetBackBufferDepthSurface();
            RenderTexture::SetActive(count, colors, depth, textures, r.mipLevel, r.cubeFace, 0);
            targetsChanged = true;
            break;
        }
        case kRenderCommandBlitRenderTarget:
        {
            BlitRecord r;
            ok = reader.Read(r);
            if (!ok)
                break;
            const RenderTextureParam sourceParam = FromTriple(r.source);
            Texture* source = nullptr;
            RenderTexture* sourceRT = nullptr;
            // Type 15 marks a texture object given as the source (any texture, not only a
            // render texture).
            if ((sourceParam.builtinType == 0 || sourceParam.builtinType == 15) && sourceParam.nameID == -1)
                source = ObjectByID<Texture>(sourceParam.instanceID);
            else if (GetAndCheckRT(sourceParam, "Blit source", sourceRT))
                source = sourceRT;
            else
                break;
            RenderTexture* destination = nullptr;
            if (!GetAndCheckRT(FromTriple(r.destination), "Blit destination", destination))
                break;
            Orvane::Material* material = ObjectByID<Orvane::Material>(r.materialID);
            if (material)
                ImageFilters::Blit(source, destination, material, r.pass, true, -1, Vector2f(1.0f, 1.0f),
                                   Vector2f(0.0f, 0.0f));
            else
                ImageFilters::Blit(source, destination);
            // Set for both forms of the blit, as it draws into the destination and the caller's
            // targets have to come back afterwards.
            targetsChanged = true;
            break;
        }
        case kRenderCommandClearRenderTarget:
        {
            ClearRecord r;
            ok = reader.Read(r);
            if (ok)
                device.Clear(r.flags, ColorRGBAf(r.color[0], r.color[1], r.color[2], r.color[3]), r.depth,
                             static_cast<int>(r.stencil));
            break;
        }
        case kRenderCommandGetTemporaryRT:
        {
            TempRTRecord r;
            ok = reader.Read(r);
            if (!ok)
                break;
            RenderTexture* texture = TakeTemporaryRT(r);
            if (!texture)
                break;
            // The request to the pool carries no filter mode, so it is applied to the texture it
            // returned.
            texture->SetFilterMode(r.filterMode);
            Prismel::FastPropertyName name;
            name.index = r.nameID;
            // Two registrations with different uses: the property lets shaders sample the texture
            // by name, while the m_TempRTs entry lets later commands target it and makes sure it
            // can be given back.
            passContext.properties.SetTexture(name, texture);
            m_TempRTs.push_back(TemporaryRT{r.nameID, texture});
            break;
        }
        case kRenderCommandReleaseTemporaryRT:
        {
            int32_t nameID = 0;
            ok = reader.Read(nameID);
            for (size_t i = 0; ok && i < m_TempRTs.size(); ++i)
                if (m_TempRTs[i].nameID == nameID)
                {
                    GiveBackTemporaryRT(m_TempRTs[i].texture);
                    // The last entry fills the gap, which avoids shifting the others but does not
                    // keep their order. Removing the sole entry assigns it to itself and then pops
                    // it.
                    m_TempRTs[i] = m_TempRTs.back();
                    m_TempRTs.pop_back();
                    break;
                }
            break;
        }
        case kRenderCommandSetGlobalFloat:
        {
            int32_t nameID = 0;
            float value = 0.0f;
            ok = reader.Read(nameID) && reader.Read(value);
            if (ok)
            {
                Prismel::FastPropertyName name;
                name.index = nameID;
                passContext.properties.SetFloat(name, value);
            }
            break;
        }
        case kRenderCommandSetGlobalVector:
        {
            int32_t nameID = 0;
            float v[4];
            ok = reader.Read(nameID) && reader.Read(v);
            if (ok)
            {
                Prismel::FastPropertyName name;
                name.index = nameID;
                passContext.properties.SetVector(name, Vector4f(v[0], v[1], v[2], v[3]));
            }
            break;
        }
        case kRenderCommandSetGlobalMatrix:
        {
            int32_t nameID = 0;
            float m[16];
            ok = reader.Read(nameID) && reader.Read(m);
            if (ok)
            {
                Prismel::FastPropertyName name;
                name.index = nameID;
                passContext.properties.SetMatrix(name, Matrix4x4f(m));
            }
            break;
        }
        case kRenderCommandSetGlobalTexture:
        {
            int32_t nameID = 0;
            TargetTriple t;
            ok = reader.Read(nameID) && reader.Read(t);
            RenderTexture* texture = nullptr;
            // If the target resolves to the screen, texture is null and null is what the property
            // receives; an unresolved target leaves the property as it was.
            if (ok && GetAndCheckRT(FromTriple(t), "SetGlobalTexture", texture))
            {
                Prismel::FastPropertyName name;
                name.index = nameID;
                passContext.properties.SetTexture(name, texture);
            }
            break;
        }
        case kRenderCommandSetShadowSamplingMode:
        {
            TargetTriple t;
            int32_t mode = 0;
            ok = reader.Read(t) && reader.Read(mode);
            RenderTexture* texture = nullptr;
            // A null texture, meaning the screen, is refused as well as any format other than a
            // shadow map's, because the sampling mode is changed on the texture itself.
            if (!ok || !GetAndCheckRT(FromTriple(t), "Shadowmap", texture) || !texture ||
                texture->GetColorFormat() != kRTFormatShadowMap)
                break;
            shadowMap = texture;
            // Read before the filter may be switched to nearest below, so that the end of the run
            // can put it back.
            shadowMapFilter = texture->GetFilterMode();
            texture->SetShadowSamplingMode(static_cast<ShadowSamplingMode>(mode));
            if (mode == 1)
                texture->SetFilterMode(kTexFilterNearest);
            break;
        }
        case kRenderCommandIssuePluginEvent:
        {
            PluginEventRecord r;
            ok = reader.Read(r);
            if (!ok)
                break;
            PluginEventCallback callback = RenderingPluginEvents::Find(r.callbackID);
            // The callback may detach this very buffer from its event. RenderEventsContext holds
            // an extra reference while the event runs, so the members used after this call, and
            // the restoring at the end, stay valid.
            if (callback != nullptr)
                device.InsertCustomMarkerCallback(callback, r.eventID);
            else
                LogCommandBufferOnce(Format("CommandBuffer: unknown plug-in event callback %u while executing %s",
                                            r.callbackID, m_Name.c_str()),
                                     false);
            break;
        }
        default:
            // The length of an unknown record cannot be known, so there is no way to step over it
            // to the next command; the playback stops here.
            LogCommandBufferOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", type,
                                        previous, m_Name.c_str()),
                                 true);
            ok = false;
            break;
        }
        // Outside the switch, so this break leaves the loop. It does not return, and the state
        // below is restored after a damaged record too.
        if (!ok)
            break;
        previous = type;
    }

    if (shadowMap)
    {
        // The texture outlives this buffer, so its changed state must not leak into later
        // rendering. The sampling mode goes to depth comparison whatever it was before; the filter
        // goes back to the remembered one.
        shadowMap->SetShadowSamplingMode(kShadowSamplingCompareDepths);
        shadowMap->SetFilterMode(shadowMapFilter);
    }
    if (targetsChanged)
        savedTargets.Restore();
    // Undoes the 1 set before the loop, since the caller goes on using the same pass context.
    passContext.m_SetStencilState = savedStencil;
}
