/*
 * Acts as a graphics device of the null renderer that draws nothing and keeps what it was asked.
 * Calls become text lines through Record, and those whose arguments matter also leave structured
 * records, such as draws, uploads and target setups. Where the base class has state to track, an
 * override logs first and then calls the base. Buffer bytes and Alpha8 images are really stored,
 * so partial writes can be checked. Public fields decide whether captures, readbacks, surface
 * creation and buffer writes succeed.
 */
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"

#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Lines go to the caller's journal when one is given, so that several recorders can share one
// ordered list; that journal must outlive the device. With null the device writes to its own.
RecordingGfxDevice::RecordingGfxDevice(std::vector<std::string>* journal)
    : GfxThreadableDevice(kGfxRendererNull), m_Journal(journal != nullptr ? journal : &m_OwnJournal)
{
    m_BackBufferColor = GfxDevice::AllocRenderSurface(true);
    m_BackBufferDepth = GfxDevice::AllocRenderSurface(false);
    m_BackBufferColor->backBuffer = m_BackBufferDepth->backBuffer = true;
    // Must come after both surfaces are allocated, because it writes through their pointers. The
    // back buffer stays 640 by 480 until another size is set.
    SetBackBufferSize(640, 480);
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Done here while the object is still whole: once this destructor has finished, virtual calls
    // no longer reach this class. The loop then frees the blocks of writes that were begun and
    // never ended, which nothing else owns.
    PutAllGeometryJobFences();
    for (auto& write : m_OpenWrites)
        delete[] write.second.block;
}

// The colour depends on the position alone, so a capture of one area matches the same area of a
// larger capture. Values wrap at 256: pixel (300, 5) gives 44, 5, 41 and 255.
void RecordingGfxDevice::PatternPixel(int x, int y, uint8_t out[4])
{
    out[0] = static_cast<uint8_t>(x);
    out[1] = static_cast<uint8_t>(y);
    out[2] = static_cast<uint8_t>(x ^ y);
    out[3] = 255;
}

void RecordingGfxDevice::InvalidateState()
{
    Record("InvalidateState");
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    Record(std::string("SetInvertProjectionMatrix ") + (enable ? "1" : "0"));
    GfxDevice::SetInvertProjectionMatrix(enable);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    Record(std::string("SetSRGBWrite ") + (enable ? "1" : "0"));
    m_SRGBWrite = enable;
}

void RecordingGfxDevice::BeginFrame()
{
    Record("BeginFrame");
    // The flag follows the last of BeginFrame and EndFrame; calls are not counted, so frames do
    // not nest.
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Record("EndFrame");
    m_InsideFrame = false;
}

void RecordingGfxDevice::PresentFrame()
{
    Record("PresentFrame");
}

void RecordingGfxDevice::EndGeometryJobFrame()
{
    Record("EndGeometryJobFrame");
    GfxThreadableDevice::EndGeometryJobFrame();
}

void RecordingGfxDevice::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    Record("DrawNullGeometry " + std::to_string(topology) + " " + std::to_string(vertexCount) + " " +
           std::to_string(instanceCount));
}

void RecordingGfxDevice::SwapDynamicVBOBuffers(uint32_t frame)
{
    Record("SwapDynamicVBOBuffers " + std::to_string(frame));
    // Its own dynamic buffer (if it made one) starts the next frame as a real device's does.
    if (HasDynamicVBO())
        GfxDevice::SwapDynamicVBOBuffers(frame);
}

void RecordingGfxDevice::SetStereoTarget(int eye)
{
    Record("SetStereoTarget " + std::to_string(eye));
}

void RecordingGfxDevice::SetDisplayTarget(uint32_t display)
{
    Record("SetDisplayTarget " + std::to_string(display));
}

bool RecordingGfxDevice::IsValidState()
{
    return !lost;
}

// Clears the loss only when recovery is set to succeed. Otherwise `lost` stays set, IsValidState
// keeps answering false, and each further attempt adds a line.
bool RecordingGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState");
    if (handleInvalidStateSucceeds)
        lost = false;
    return handleInvalidStateSucceeds;
}

void RecordingGfxDevice::FinishRendering()
{
    Record("FinishRendering");
}

// Fills the caller's block with the position pattern, tightly packed at 4 bytes a pixel, so it
// must hold width * height * 4 bytes. At width 10, row 2, column 3 starts at byte 4 * (2 * 10 + 3)
// = 92. When captures are set to fail, the block is left untouched.
bool RecordingGfxDevice::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    Record("CaptureScreenshot " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
           std::to_string(height));
    if (!captureSucceeds)
        return false;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            PatternPixel(x + column, y + row, rgba + 4 * (static_cast<size_t>(row) * width + column));
    return true;
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats");
}

void RecordingGfxDevice::BeginFrameStats()
{
    Record("BeginFrameStats");
}

void RecordingGfxDevice::EndFrameStats()
{
    Record("EndFrameStats");
}

namespace
{
// A data block as its size and CRC-32, so journals of large uploads stay short.
std::string DataText(const void* data, size_t size)
{
    char text[48];
    // Null data prints a checksum of 0 beside the size it came with. The longest text is 5 + 20 +
    // 5 + 8 = 38 characters, which fits the buffer with its terminator.
    std::snprintf(text, sizeof(text), "size %zu crc %08x", size, data != nullptr ? ComputeCRC32(data, size) : 0u);
    return text;
}

// Reads the buffer, so callers rule out null first. Whatever is not an index buffer is called
// "vertex".
const char* RecordingBufferKind(const GfxBuffer* buffer)
{
    return buffer->GetTarget() == kGfxBufferTargetIndex ? "index" : "vertex";
}
} // namespace

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Record("SetWorldMatrix");
    // The base has to receive the matrix as well, because DrawBuffers asks for the current world
    // and projection matrices and copies them into each recorded draw.
    GfxDevice::SetWorldMatrix(matrix);
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    Record("SetViewMatrix");
    GfxDevice::SetViewMatrix(matrix);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Record("SetProjectionMatrix");
    GfxDevice::SetProjectionMatrix(matrix);
}

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    Record("SetViewport " + std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.width) +
           " " + std::to_string(rect.height));
    GfxDevice::SetViewport(rect);
}

// Keeps only the number of properties, which the following draws copy into their records until
// either form of this call replaces it. No reference to the sheet is kept.
void RecordingGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    m_LastPropertyCount = properties.GetPropertyCount();
    Record("SetShaderPropertiesCopied " + std::to_string(m_LastPropertyCount));
}

void RecordingGfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    m_LastPropertyCount = properties.GetPropertyCount();
    Record("SetShaderPropertiesShared " + std::to_string(m_LastPropertyCount));
}

// Vertex and index buffers draw their numbers from one counter, so a number names one buffer in
// the records even when a later buffer gets the same address. The buffer is handed back through
// DeleteBuffer.
GfxBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    Record("CreateVertexBuffer");
    GfxBuffer* buffer = new RecordingGfxBuffer(kGfxBufferTargetVertex, m_NextBufferNumber++);
    OnCreateBuffer(buffer);
    return buffer;
}

GfxBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    Record("CreateIndexBuffer");
    GfxBuffer* buffer = new RecordingGfxBuffer(kGfxBufferTargetIndex, m_NextBufferNumber++);
    OnCreateBuffer(buffer);
    return buffer;
}

void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size,
                                      const void* data, uint32_t flags)
{
    if (buffer == nullptr)
        return;
    // The test comes before the text is built, which spares a checksum over the whole data when no
    // lines are wanted. The structured record below is made either way.
    if (journalling)
        Record(std::string("UpdateBuffer ") + RecordingBufferKind(buffer) + " mode " + std::to_string(mode) + " size " +
               std::to_string(size) + (data != nullptr ? " data " + DataText(data, size) : ""));
    GfxDevice::UpdateBuffer(buffer, mode, label, size, data, flags);
    auto& bytes = static_cast<RecordingGfxBuffer*>(buffer)->bytes;
    // Old contents are wiped, not kept: an update of size 64 without data leaves 64 zero bytes.
    bytes.assign(size, 0);
    if (data != nullptr)
        std::memcpy(bytes.data(), data, size);
    RecordedBufferUpdate update;
    update.buffer = BufferNumber(buffer);
    update.target = buffer->GetTarget();
    update.mode = mode;
    update.label = label;
    update.size = size;
    update.flags = flags;
    update.hasData = data != nullptr;
    // The record gets its own copy of the bytes, so a later write to the buffer does not change
    // what this update is seen to have sent.
    update.bytes = bytes;
    bufferUpdates.push_back(std::move(update));
}

void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The kind and the number are read before the base call, since the buffer may be gone after
    // it.
    Record(std::string("DeleteBuffer ") + RecordingBufferKind(buffer));
    deletedBuffers.push_back(BufferNumber(buffer));
    GfxDevice::DeleteBuffer(buffer);
}

void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                     const DrawBuffersRange* drawRanges, int drawRangeCount,
                                     VertexDeclaration* vertexDeclaration, const ChannelAssigns& channels)
{
    // Counts calls, not ranges. From a counter of 0, one call with 1 range and a second with 3
    // leave four records, numbered 1, 2, 2 and 2. A call without ranges raises the counter and
    // leaves no record.
    ++m_DrawBuffersCalls;
    for (int i = 0; i < drawRangeCount; ++i)
    {
        const DrawBuffersRange& r = drawRanges[i];
        Record("DrawBuffers firstIndexByte " + std::to_string(r.firstIndexByte) + " indexCount " +
               std::to_string(r.indexCount) + " baseVertex " + std::to_string(r.baseVertex) + " vertexCount " +
               std::to_string(r.vertexCount));
        RecordedDraw draw;
        draw.indexBuffer = indexBuffer;
        // Only the first stream's buffer and stride are kept; streamCount tells whether there were
        // more. Without streams they are null and 0.
        draw.vertexBuffer = streamCount > 0 ? vertexStreams[0].buffer : nullptr;
        draw.stride = streamCount > 0 ? vertexStreams[0].stride : 0;
        draw.range = r;
        draw.declaration = vertexDeclaration;
        draw.projection = GetProjectionMatrix();
        draw.propertyCount = m_LastPropertyCount;
        draw.call = m_DrawBuffersCalls;
        draw.streamCount = streamCount;
        draw.world = GetWorldMatrix();
        m_Draws.push_back(draw);
    }
}

void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record(std::string("BeginBufferWrite ") + RecordingBufferKind(buffer) + " " + std::to_string(offset) + " " +
           std::to_string(size));
    // Size 0 opens the rest of the buffer.
    if (size == 0 && offset <= buffer->GetBufferSize())
        size = buffer->GetBufferSize() - offset;
    // A write is refused on request, when it runs past the end, or when the buffer already has one
    // open, since the map holds one entry per buffer. Size 0 with an offset past the end is caught
    // here too: offset 80 in a buffer of 64 bytes keeps size 0, and 80 > 64.
    if (refuseBufferWrites || offset + size > buffer->GetBufferSize() || m_OpenWrites.count(buffer) != 0)
        return nullptr;
    OpenWrite write;
    // The caller fills a separate block, so the buffer's bytes stay as they were until
    // EndBufferWrite. The block is not cleared; bytes the caller leaves out but counts as written
    // have no defined value.
    write.block = new uint8_t[size > 0 ? size : 1];
    write.offset = offset;
    write.size = size;
    m_OpenWrites[buffer] = write;
    return write.block;
}

void RecordingGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    Record(std::string("EndBufferWrite ") + RecordingBufferKind(buffer) + " " + std::to_string(bytesWritten));
    auto it = m_OpenWrites.find(buffer);
    // An end without an open write, such as after a refused begin, leaves its line and changes
    // nothing.
    if (it == m_OpenWrites.end())
        return;
    // A count above the opened size is cut to it, and a smaller one copies only the front of the
    // block. A write of 64 bytes opened at offset 32 and ended with 16 changes bytes 32 to 47.
    const size_t n = bytesWritten < it->second.size ? bytesWritten : it->second.size;
    auto& bytes = static_cast<RecordingGfxBuffer*>(buffer)->bytes;
    std::memcpy(bytes.data() + it->second.offset, it->second.block, n);
    delete[] it->second.block;
    // Removing the entry lets the buffer be opened again and keeps the destructor from freeing the
    // block a second time.
    m_OpenWrites.erase(it);
}

void RecordingGfxDevice::ScheduleGeometryJobsInternal(GeometryJobFunc* function,
                                                      const GeometryJobInstruction* instructions, uint32_t count)
{
    Record("ScheduleGeometryJobs " + std::to_string(count));
    GfxDevice::ScheduleGeometryJobsInternal(function, instructions, count);
}

void RecordingGfxDevice::PutGeometryJobFence(GeometryJobFence fence)
{
    // A fence of 0 is passed on without a line, so the journal shows only fences that stand for
    // something.
    if (fence != 0)
        Record("PutGeometryJobFence");
    GfxDevice::PutGeometryJobFence(fence);
}

void RecordingGfxDevice::PutGeometryJobSlot(uint32_t slot)
{
    // The same words as for a fence, so a journal reads alike whichever of the two calls gives it
    // back.
    Record("PutGeometryJobFence");
    GfxDevice::PutGeometryJobSlot(slot);
}

void RecordingGfxDevice::SetWireframe(bool wireframe)
{
    Record(std::string("SetWireframe ") + (wireframe ? "1" : "0"));
    GfxDevice::SetWireframe(wireframe);
}

void RecordingGfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                                  uint32_t bufferOffset)
{
    Record("DrawNullGeometryIndirect " + std::to_string(static_cast<int>(topology)) + " " +
           std::to_string(bufferHandle.m_ID) + " " + std::to_string(bufferOffset));
}

void RecordingGfxDevice::SetActiveContext(void* context)
{
    // Says only whether a context was given, as the pointer's value would differ from run to run.
    Record(context != nullptr ? "SetActiveContext set" : "SetActiveContext none");
}

void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel,
                                                int x, int y, int width, int height, TextureFormat format,
                                                int colorSpace)
{
    if (journalling)
        Record("UploadTextureSubData2D " + std::to_string(texture.m_ID) + " " + std::to_string(mipLevel) + " " +
               std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
               std::to_string(height) + " " + DataText(data, dataSize > 0 ? static_cast<size_t>(dataSize) : 0));
    // The line above is written for every upload, but only a rectangle of mip 0 in Alpha8, with at
    // least one byte per pixel, goes on to change the stored image.
    if (data == nullptr || mipLevel != 0 || format != kTexFormatAlpha8 || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        dataSize < width * height)
        return;
    RecordedTexture& recorded = m_Textures[texture.m_ID];
    ++recorded.uploads;
    // The image grows to the furthest corner written so far and never shrinks here. A 4x4 image
    // that receives 2x2 pixels at (6, 1) becomes 8x4, with zeros where nothing was written.
    const int newWidth = std::max(recorded.width, x + width);
    const int newHeight = std::max(recorded.height, y + height);
    if (newWidth != recorded.width || newHeight != recorded.height)
    {
        // Rows are copied one by one because a new width moves the start of every row after the
        // first; enlarging the vector in place would mix them up.
        std::vector<uint8_t> grown(static_cast<size_t>(newWidth) * newHeight, 0);
        for (int row = 0; row < recorded.height; ++row)
            std::copy_n(recorded.bytes.begin() + static_cast<ptrdiff_t>(row) * recorded.width, recorded.width,
                        grown.begin() + static_cast<ptrdiff_t>(row) * newWidth);
        recorded.bytes.swap(grown);
        recorded.width = newWidth;
        recorded.height = newHeight;
    }
    // Source rows follow each other at `width` bytes, while rows of the stored image are
    // recorded.width apart, so the two positions advance by different steps.
    for (int row = 0; row < height; ++row)
        std::copy_n(data + static_cast<size_t>(row) * width, width,
                    recorded.bytes.begin() + static_cast<ptrdiff_t>(y + row) * recorded.width + x);
}

bool RecordingGfxDevice::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    // Recorded before the refusal is tested, so a test sees the request even when it is made to
    // fail.
    readbacks.push_back(RecordedReadback{x, y, width, height, destX, destY, image.GetFormat()});
    Record("ReadbackImage " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
           std::to_string(height) + " to " + std::to_string(destX) + "," + std::to_string(destY));
    if (refuseReadback)
        return false;
    // Fills the destination rectangle with the single readbackColor in place of rendered pixels. A
    // test can tell which pixels were written, but not from which source position they came.
    image.ClipImage(destX, destY, width, height).ClearImage(ColorRGBA32(readbackColor));
    return true;
}

bool RecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, int dataSize,
                                         int width, int height, TextureFormat format, int mipCount, uint32_t flags,
                                         TextureColorSpace colorSpace)
{
    // Uploads that are turned down further on are listed as well. The bytes are copied, so the
    // record stays valid after the caller frees its data.
    RecordedUpload upload{texture, flags, width, height, mipCount, format, colorSpace, {}};
    if (data != nullptr && dataSize > 0)
        upload.bytes.assign(data, data + dataSize);
    textureUploads.push_back(std::move(upload));
    if (journalling)
    {
        Record("UploadTexture2D " + std::to_string(width) + "x" + std::to_string(height) + " format " +
               std::to_string(static_cast<int>(format)));
        // A line of its own, so the upload's line reads as before.
        Record("UploadTexture2D data: mips " + std::to_string(mipCount) + " flags " + std::to_string(flags) + " " +
               DataText(data, data != nullptr && dataSize > 0 ? size_t(dataSize) : 0));
    }
    if (data == nullptr || width <= 0 || height <= 0)
        return false;
    // Other formats are accepted without a check of their size and leave the stored image alone,
    // so FindTexture tells nothing about them.
    if (format != kTexFormatAlpha8)
        return true;
    // Alpha8 takes one byte a pixel, so 16x8 needs at least 128 bytes. Anything beyond that, such
    // as smaller mips, stays in the upload record and out of the stored image.
    if (dataSize < width * height)
        return false;
    RecordedTexture& recorded = m_Textures[texture.m_ID];
    ++recorded.uploads;
    // A full upload replaces the image and its size, where UploadTextureSubData2D merges into what
    // is there.
    recorded.width = width;
    recorded.height = height;
    recorded.bytes.assign(data, data + static_cast<size_t>(width) * height);
    return true;
}

bool RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                           int size, TextureFormat format, int mipCount, uint32_t flags,
                                           TextureColorSpace colorSpace)
{
    // A face is square, so `size` fills both the width and the height of the shared upload record.
    RecordedUpload upload{texture, flags, size, size, mipCount, format, colorSpace, {}};
    if (data != nullptr && dataSize > 0)
        upload.bytes.assign(data, data + dataSize);
    textureUploads.push_back(std::move(upload));
    Record("UploadTextureCube " + std::to_string(size) + " format " + std::to_string(static_cast<int>(format)) +
           " faces " + std::to_string(faceDataSize));
    // Succeeds only with data for all six faces: at 256 bytes a face, at least 1536 bytes.
    return data != nullptr && size > 0 && dataSize >= 6 * faceDataSize;
}

bool RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                         int depth, TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    // Volumes have a list of their own, because their record carries a depth that the 2D and cube
    // record lacks.
    RecordedVolumeUpload upload{texture, width, height, depth, mipCount, format, uploadFlags, {}};
    if (data != nullptr && dataSize > 0)
        upload.bytes.assign(data, data + dataSize);
    volumeUploads.push_back(std::move(upload));
    Record("UploadTexture3D " + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth) +
           " format " + std::to_string(static_cast<int>(format)) + " mips " + std::to_string(mipCount) + " flags " +
           std::to_string(uploadFlags));
    return data != nullptr && dataSize > 0;
}

GfxDevice::SparseTileSize RecordingGfxDevice::CreateSparseTexture(TextureID texture, int width, int height,
                                                                  TextureFormat format, int mipCount,
                                                                  TextureColorSpace colorSpace)
{
    Record("CreateSparseTexture " + std::to_string(width) + "x" + std::to_string(height) + " format " +
           std::to_string(static_cast<int>(format)) + " mips " + std::to_string(mipCount) + " colorspace " +
           std::to_string(static_cast<int>(colorSpace)));
    // The answer is a public field, so a test picks the tile size its caller will work with. No
    // image is stored for the texture.
    return sparseTileSize;
}

void RecordingGfxDevice::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                                 int dataSize, int rowPitch)
{
    // Null data is recorded as such, by the flag here and by " null" at the end of the line; the
    // size and pitch are kept as they were passed.
    RecordedTileUpload upload{texture, tileX, tileY, mip, data != nullptr, dataSize, rowPitch, {}};
    if (data != nullptr && dataSize > 0)
        upload.bytes.assign(data, data + dataSize);
    tileUploads.push_back(std::move(upload));
    Record("UploadSparseTextureTile " + std::to_string(tileX) + " " + std::to_string(tileY) + " mip " +
           std::to_string(mip) + " size " + std::to_string(dataSize) + " pitch " + std::to_string(rowPitch) +
           (data ? "" : " null"));
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                          TextureWrapMode wrap, int anisotropy, float mipBias, bool hasMipMap,
                                          TextureColorSpace colorSpace, ShadowSamplingMode shadow)
{
    // The list is filled even when journalling is off, and it holds values the line leaves out,
    // such as the dimension, mip bias, colour space and shadow mode.
    samplerChanges.push_back({texture, dimension, filter, wrap, anisotropy, mipBias, hasMipMap, colorSpace, shadow});
    if (journalling)
        Record("SetTextureParams " + std::to_string(texture.m_ID) + " filter " + std::to_string(filter) + " wrap " +
               std::to_string(wrap) + " aniso " + std::to_string(anisotropy) + (hasMipMap ? " mips" : ""));
}

void RecordingGfxDevice::FreeTextureID(TextureID texture)
{
    freedTextureIDs.push_back(texture);
    Record("FreeTextureID " + std::to_string(texture.m_ID));
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    // The stored image is not dropped yet: FindTexture still finds it until ClearRecords runs, so
    // its last contents can be examined after the deletion.
    deletedTextures.push_back(texture);
    Record("DeleteTexture " + std::to_string(texture.m_ID));
}

namespace
{
// A program with no effect: it gives callers a pointer of its own to pass around and to compare
// with what SetShadersThreadable recorded.
class RecordedGpuProgram : public GpuProgram
{
public:
    void ApplyGpuProgram() override {}
};
} // namespace

GpuProgram* RecordingGfxDevice::CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                                 CreateGpuProgramOutput& output)
{
    // Unknown types and types this renderer cannot run get the base's answer (a warning, no
    // program); the rest a program that compiles nothing.
    if (programType < 1 || programType >= kShaderGpuProgramCount || CheckGpuProgramUsable(programType) != 0)
        return GfxDevice::CreateGpuProgram(programType, data, output);
    return new RecordedGpuProgram();
}

void RecordingGfxDevice::ClearRecords()
{
    ClearCalls();
    // Has to run before deletedTextures is cleared, since that list says which images to drop.
    // Images of textures not deleted are kept, because later partial uploads build on them.
    for (TextureID texture : deletedTextures)
        m_Textures.erase(texture.m_ID);
    textureUploads.clear();
    samplerChanges.clear();
    freedTextureIDs.clear();
    deletedTextures.clear();
    bufferUpdates.clear();
    deletedBuffers.clear();
    readbacks.clear();
    m_Draws.clear();
}

// Null when no Alpha8 upload was stored under the ID. The pointer leads into the map, so it must
// not be used after ClearRecords has dropped a deleted texture.
const RecordingGfxDevice::RecordedTexture* RecordingGfxDevice::FindTexture(TextureID texture) const
{
    auto it = m_Textures.find(texture.m_ID);
    return it != m_Textures.end() ? &it->second : nullptr;
}

// ---- Render state and programs ----

namespace
{
// Writes the bytes in memory order, high half first: a single byte 0x2F becomes "2f", and a 32-bit
// 1 on a little-endian machine "01000000". Padding bytes are included, so the same text means the
// same bytes throughout.
template<typename T>
std::string Hex(const T& value)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    std::string text;
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}
} // namespace

const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    // insert reports whether the text was new, so a state is logged only the first time it is
    // asked for. The word in front keeps the kinds apart, since two kinds could have equal bytes.
    // The base is asked every time, as it supplies the object to return.
    if (m_CreatedStates.insert("Blend " + Hex(state)).second)
        Record("CreateBlendState " + Hex(state));
    return GfxDevice::CreateBlendState(state);
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    if (m_CreatedStates.insert("Depth " + Hex(state)).second)
        Record("CreateDepthState " + Hex(state));
    return GfxDevice::CreateDepthState(state);
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    if (m_CreatedStates.insert("Stencil " + Hex(state)).second)
        Record("CreateStencilState " + Hex(state));
    return GfxDevice::CreateStencilState(state);
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    if (m_CreatedStates.insert("Raster " + Hex(state)).second)
        Record("CreateRasterState " + Hex(state));
    return GfxDevice::CreateRasterState(state);
}

// Logged on every call, repeats included. The state's contents are printed instead of its address,
// so lines can be matched with those of CreateBlendState and stay the same between runs.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    Record("SetBlendState " + (state ? Hex(state->sourceState) : std::string("null")));
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Record("SetDepthState " + (state ? Hex(state->sourceState) : std::string("null")));
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value is not part of the state object, so it stands after it in the line.
    Record("SetStencilState " + (state ? Hex(state->sourceState) : std::string("null")) + " " +
           std::to_string(stencilRef));
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    Record("SetRasterState " + (state ? Hex(state->sourceState) : std::string("null")));
}

void RecordingGfxDevice::SetStencilRefWhenStencilWasSkipped(int stencilRef)
{
    Record("SetStencilRefWhenStencilWasSkipped " + std::to_string(stencilRef));
    GfxDevice::SetStencilRefWhenStencilWasSkipped(stencilRef);
}

void RecordingGfxDevice::AddSetPassStat()
{
    Record("AddSetPassStat");
    GfxDevice::AddSetPassStat();
}

// Finds the length of a packed block by walking it, as no size comes with it. The block holds
// values (an index, then data) up to a negative index, a texture count with that many
// GfxTextureParam, and last index and 32-bit value pairs up to another negative index. One plain
// vector and nothing else takes 4 + 16 + 4 + 4 + 4 = 32 bytes.
size_t RecordingGfxDevice::PackedValuesSize(const GpuProgramParameters& params, const uint8_t* values)
{
    const uint8_t* at = values;
    auto readInt = [&at]()
    {
        int32_t value = 0;
        // Copied rather than read through an int pointer, because a position in the packed block
        // need not be aligned for an int.
        std::memcpy(&value, at, sizeof(value));
        at += sizeof(value);
        return value;
    };
    const size_t vectorCount = params.GetVectorParams().size();
    for (int32_t index = readInt(); index >= 0; index = readInt())
    {
        // Vectors and matrices share one run of indices, vectors first. With 3 vectors, index 4 is
        // the matrix at 4 - 3 = 1.
        const GpuProgramParameters::ValueParameter& parameter =
            static_cast<size_t>(index) < vectorCount
                ? params.GetVectorParams()[static_cast<size_t>(index)]
                : params.GetMatrixParams()[static_cast<size_t>(index) - vectorCount];
        // A matrix, or a parameter with an arraySize above 1, takes 64 bytes, and any other 16.
        // The step must equal what was packed, or all later reads start at the wrong place.
        at += parameter.isMatrix || parameter.arraySize > 1 ? 64 : 16;
    }
    // Textures are counted, not ended by a negative index like the groups before and after them.
    at += static_cast<size_t>(readInt()) * sizeof(GfxTextureParam);
    for (int32_t index = readInt(); index >= 0; index = readInt())
        at += sizeof(uint32_t);
    return static_cast<size_t>(at - values);
}

void RecordingGfxDevice::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                              const GpuProgramParameters* const params[kShaderTypeCount],
                                              const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    Record("SetShadersThreadable");
    RecordedShaders shaders;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        shaders.programs[stage] = programs[stage];
        shaders.params[stage] = params[stage];
        // The values are copied, so the caller may reuse its buffer at once; the program and
        // parameter pointers are only borrowed. A stage that lacks parameters or a buffer keeps an
        // empty list.
        if (params[stage] && paramsBuffer[stage])
            shaders.values[stage].assign(paramsBuffer[stage],
                                         paramsBuffer[stage] + PackedValuesSize(*params[stage], paramsBuffer[stage]));
    }
    m_Shaders.push_back(std::move(shaders));
}

// ---- Clears, scissor, names and thread ownership ----

void RecordingGfxDevice::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    char text[128];
    // Flags 7, colour (1, 0, 0.5, 1), depth 1 and stencil 0 give "Clear 7 1 0 0.5 1 1 0".
    std::snprintf(text, sizeof(text), "Clear %u %g %g %g %g %g %d", clearFlags, color.r, color.g, color.b, color.a,
                  depth, stencil);
    Record(text);
}

void RecordingGfxDevice::SetScissorRect(const RectInt& rect)
{
    Record("SetScissorRect " + std::to_string(rect.x) + " " + std::to_string(rect.y) + " " +
           std::to_string(rect.width) + " " + std::to_string(rect.height));
    GfxDevice::SetScissorRect(rect);
}

void RecordingGfxDevice::DisableScissor()
{
    Record("DisableScissor");
    GfxDevice::DisableScissor();
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    Record("SetTextureName " + std::to_string(texture.m_ID) + " " + name);
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    Record(std::string("SetBufferName ") + (buffer ? RecordingBufferKind(buffer) : "null") + " " + name);
    // Stored under the buffer's number, so the name can still be looked up after the buffer is
    // deleted. Naming it again replaces the earlier name.
    if (buffer != nullptr && name != nullptr)
        bufferNames[BufferNumber(buffer)] = name;
}

void RecordingGfxDevice::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    std::string text = "SetTextures " + std::to_string(stage) + " " + std::to_string(count);
    // Each parameter is printed as its raw bytes, so a change in any of its fields shows in the
    // line.
    for (int i = 0; i < count; ++i)
        text += " " + Hex(textures[i]);
    Record(text);
}

void RecordingGfxDevice::SetConstantBufferInfo(int nameId, int size)
{
    Record("SetConstantBufferInfo " + std::to_string(nameId) + " " + std::to_string(size));
}

void RecordingGfxDevice::AddBatchingStats(int primitives, int vertices, int calls)
{
    Record("AddBatchingStats " + std::to_string(primitives) + " " + std::to_string(vertices) + " " +
           std::to_string(calls));
    // Passed on after logging, so the base's totals move as well.
    GfxDevice::AddBatchingStats(primitives, vertices, calls);
}

void RecordingGfxDevice::AddStaticBatchStats(int primitives, int vertices, int calls)
{
    Record("AddStaticBatchStats " + std::to_string(primitives) + " " + std::to_string(vertices) + " " +
           std::to_string(calls));
    GfxDevice::AddStaticBatchStats(primitives, vertices, calls);
}

void RecordingGfxDevice::SaveDrawStats()
{
    Record("SaveDrawStats");
    GfxDevice::SaveDrawStats();
}

void RecordingGfxDevice::RestoreDrawStats()
{
    Record("RestoreDrawStats");
    GfxDevice::RestoreDrawStats();
}

void RecordingGfxDevice::OnDeviceCreated(bool callingFromRenderThread)
{
    Record(std::string("OnDeviceCreated ") + (callingFromRenderThread ? "1" : "0"));
}

// ---- GPU skinning ----

namespace
{
// Remembers just the bone count of the last update; the matrices themselves appear in the journal
// only as a size and a checksum.
class RecordedPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int GetBoneCount() const override { return bones; }
    int bones = 0;
};
} // namespace

// Gives lines a name such as "p1" in place of an address, so journals of separate runs can be
// compared. Null prints "-", and a buffer this device did not create or has already deleted prints
// "?".
std::string RecordingGfxDevice::PoseBufferName(const GPUSkinPoseBuffer* poseBuffer) const
{
    auto found = m_PoseBufferNames.find(poseBuffer);
    return found == m_PoseBufferNames.end() ? (poseBuffer ? "?" : "-") : "p" + std::to_string(found->second);
}

GPUSkinPoseBuffer* RecordingGfxDevice::CreateGPUSkinPoseBuffer()
{
    auto* poseBuffer = new RecordedPoseBuffer();
    // The name is assigned before the line is written, or the new buffer would print as "?".
    m_PoseBufferNames[poseBuffer] = m_NextPoseBufferName++;
    Record("CreateGPUSkinPoseBuffer " + PoseBufferName(poseBuffer));
    return poseBuffer;
}

void RecordingGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    // The order matters: the line needs the name, and the name goes before the base deletes the
    // buffer, so no entry is left for an address that may be used again.
    Record("DeleteGPUSkinPoseBuffer " + PoseBufferName(poseBuffer));
    m_PoseBufferNames.erase(poseBuffer);
    GfxDevice::DeleteGPUSkinPoseBuffer(poseBuffer);
}

void RecordingGfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* matrices, int count)
{
    // The cast gives null for a null pointer or another class of pose buffer; the update is then
    // logged without storing a count.
    if (auto* recorded = dynamic_cast<RecordedPoseBuffer*>(poseBuffer))
        recorded->bones = count;
    // A negative count is treated as 0 for the data size; converted to size_t directly it would
    // become a huge number.
    Record("UpdateSkinPoseBuffer " + PoseBufferName(poseBuffer) + " bones " + std::to_string(count) + " " +
           DataText(matrices, static_cast<size_t>(std::max(count, 0)) * sizeof(Matrix4x4f)));
}

void RecordingGfxDevice::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skin, GPUSkinPoseBuffer* poseBuffer,
                                   GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                                   bool last)
{
    // A missing source, skin or destination prints "null" in its place, so the positions in the
    // line keep their meaning. The word "last" is added only when the flag is set.
    Record(std::string("SkinOnGPU ") + (source.buffer ? RecordingBufferKind(source.buffer) : "null") + " stride " +
           std::to_string(source.stride) + " " + (skin ? RecordingBufferKind(skin) : "null") + " " +
           PoseBufferName(poseBuffer) + " " + (destination ? RecordingBufferKind(destination) : "null") + " " +
           std::to_string(vertexCount) + " " + std::to_string(bonesPerVertex) + " " + std::to_string(channelMask) +
           (last ? " last" : ""));
}

// ---- Render surfaces and targets ----

void RecordingGfxDevice::SetBackBufferSize(int width, int height)
{
    // Colour and depth always change together, which keeps the two back buffer surfaces the same
    // size. No line is written.
    for (RenderSurfaceBase* surface : {m_BackBufferColor, m_BackBufferDepth})
    {
        surface->width = width;
        surface->height = height;
    }
}

// Names surfaces by order of creation, "s" and a number, so that lines do not depend on addresses.
// "b" and "bd" are the back buffer's colour and depth, "-" is null, and "?" is a surface without a
// name here, such as one already destroyed.
std::string RecordingGfxDevice::SurfaceName(const RenderSurfaceBase* surface) const
{
    if (!surface)
        return "-";
    if (surface == m_BackBufferColor)
        return "b";
    if (surface == m_BackBufferDepth)
        return "bd";
    auto found = m_SurfaceNames.find(surface);
    return found == m_SurfaceNames.end() ? "?" : "s" + std::to_string(found->second);
}

void RecordingGfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    std::string line = "SetRenderTargets " + std::to_string(setup.colorCount);
    // Stops at kMaxColor as well as at colorCount, since the setup's array has no more entries.
    // The number printed before it is the count as passed.
    for (int i = 0; i < setup.colorCount && i < GfxRenderTargetSetup::kMaxColor; ++i)
        line += " " + SurfaceName(setup.color[i]);
    line += " d " + SurfaceName(setup.depth) + " mip " + std::to_string(setup.mipLevel) + " face " +
            std::to_string(setup.cubeFace) + " flags " + std::to_string(setup.flags) + " load";
    for (int i = 0; i < setup.colorCount && i < GfxRenderTargetSetup::kMaxColor; ++i)
        line += " " + std::to_string(setup.colorLoadAction[i]) + "/" + std::to_string(setup.colorStoreAction[i]);
    line += " dload " + std::to_string(setup.depthLoadAction) + "/" + std::to_string(setup.depthStoreAction);
    Record(line);
    // The setup is copied, but the surface pointers in it are borrowed; once a surface is
    // destroyed, its pointer in an older setup is good only for comparing.
    targetSetups.push_back(setup);
    GfxDevice::SetRenderTargets(setup);
}

namespace
{
std::string DescribeCreated(const RenderSurfaceBase& surface, int format)
{
    return std::to_string(surface.textureID.m_ID) + " " + std::to_string(surface.width) + "x" +
           std::to_string(surface.height) + " samples " + std::to_string(surface.samples) + " dim " +
           std::to_string(static_cast<int>(surface.dimension)) + " format " + std::to_string(format) + " flags " +
           std::to_string(surface.flags);
}
} // namespace

bool RecordingGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, RenderTextureFormat format)
{
    // Named before success is decided, so a failed creation uses up a number too and its line can
    // show it. Colour and depth surfaces share the counter.
    m_SurfaceNames[surface] = m_NextSurfaceName++;
    Record("CreateColorSurface " + SurfaceName(surface) + " " + DescribeCreated(*surface, format));
    // A format outside 0 to kRTFormatCount - 1 fails like a requested failure, after its line has
    // been written.
    return !failSurfaceCreation && format >= 0 && format < kRTFormatCount;
}

bool RecordingGfxDevice::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    m_SurfaceNames[surface] = m_NextSurfaceName++;
    Record("CreateDepthSurface " + SurfaceName(surface) + " " + DescribeCreated(*surface, format));
    return !failSurfaceCreation;
}

void RecordingGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Written while the surface still has its name; after the erase below it would print as "?".
    Record("DestroyRenderSurface " + SurfaceName(surface));
    m_SurfaceNames.erase(surface);
    // The active setup never keeps a surface that is gone.
    for (int i = 0; i < GfxRenderTargetSetup::kMaxColor; ++i)
        if (m_ActiveTargets.color[i] == surface)
            m_ActiveTargets.color[i] = nullptr;
    if (m_ActiveTargets.depth == surface)
        m_ActiveTargets.depth = nullptr;
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    // Logs the pair and moves no pixels, as the surfaces have no contents here.
    Record("ResolveColorSurface " + SurfaceName(source) + " " + SurfaceName(destination));
}

void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    Record("ResolveDepthIntoTexture " + SurfaceName(source) + " " + SurfaceName(destination));
}

void RecordingGfxDevice::DiscardContents(RenderSurfaceBase* surface)
{
    Record("DiscardContents " + SurfaceName(surface));
}

void RecordingGfxDevice::IgnoreNextUnresolveOnRS(RenderSurfaceBase* surface)
{
    Record("IgnoreNextUnresolveOnRS " + SurfaceName(surface));
}

void RecordingGfxDevice::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t keepMask)
{
    // Only the request is logged; the flags stored in the surface stay as they were.
    Record("SetSurfaceFlags " + SurfaceName(surface) + " " + std::to_string(flags) + " " + std::to_string(keepMask));
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                               int width, int height)
{
    Record("GrabIntoRenderTexture " + SurfaceName(color) + " " + SurfaceName(depth) + " " + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height));
}

void RecordingGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    Record("SetRenderSurfaceName " + SurfaceName(surface) + " " + (name ? name : ""));
}

void RecordingGfxDevice::ReleaseAsyncCommandHeader(const ThreadSharedObject* object)
{
    Record("ReleaseAsyncCommandHeader");
    GfxDevice::ReleaseAsyncCommandHeader(object);
}

void RecordingGfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    Record("ReleaseSharedMeshData");
    // Counts calls, whatever pointer they bring, so a test can check the number of releases
    // without searching the journal.
    ++sharedMeshDataReleases;
    GfxDevice::ReleaseSharedMeshData(data);
}
