/*
 * Carries out a part of Metal on the CPU, with one worker thread for each queue. Encoders write
 * their calls down; committing a buffer hands it to its queue, whose thread takes buffers in
 * commit order and does the clears, stores, resolves, copies and mipmaps on the textures' bytes.
 * Completion handlers run on that thread after the buffer's work, and can be held back and let go
 * later in the same order. Encoding and adding handlers must be finished before the commit,
 * because the queue thread then reads both without a lock.
 */
#include "Platform/Metal/MetalCommandQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace mtl
{
// ---- Encoders ----
void CommandEncoder::Record(std::string name, std::vector<const void*> objects, std::vector<double> values)
{
    m_Calls.push_back(EncoderCall{std::move(name), std::move(objects), std::move(values)});
}

int CommandEncoder::Count(const std::string& name) const
{
    return static_cast<int>(
        std::count_if(m_Calls.begin(), m_Calls.end(), [&](const EncoderCall& c) { return c.name == name; }));
}

// Searches from the back, so the newest call of that name is found; null when there was none.
const EncoderCall* CommandEncoder::Last(const std::string& name) const
{
    for (auto it = m_Calls.rbegin(); it != m_Calls.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

void RenderCommandEncoder::SetRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state)
{
    // The call record holds a bare address and owns nothing. This shared reference keeps the state
    // alive as long as the encoder, even when the caller drops its own; the other setters that
    // take objects do the same.
    m_Retained.push_back(state);
    Record("setRenderPipelineState", {state.get()});
}

void RenderCommandEncoder::SetDepthStencilState(const std::shared_ptr<DepthStencilState>& state)
{
    m_Retained.push_back(state);
    Record("setDepthStencilState", {state.get()});
}

void RenderCommandEncoder::SetViewport(const Viewport& v)
{
    Record("setViewport", {}, {v.originX, v.originY, v.width, v.height, v.znear, v.zfar});
}

void RenderCommandEncoder::SetScissorRect(const ScissorRect& r)
{
    // Numbers of every kind go into one list of doubles in a fixed order, which holds integers
    // exactly up to 2^53.
    Record("setScissorRect", {}, {double(r.x), double(r.y), double(r.width), double(r.height)});
}

void RenderCommandEncoder::SetVertexBuffer(const std::shared_ptr<Buffer>& buffer, size_t offset, int index)
{
    m_Retained.push_back(buffer);
    Record("setVertexBuffer", {buffer.get()}, {double(offset), double(index)});
}

void RenderCommandEncoder::SetFragmentBuffer(const std::shared_ptr<Buffer>& buffer, size_t offset, int index)
{
    m_Retained.push_back(buffer);
    Record("setFragmentBuffer", {buffer.get()}, {double(offset), double(index)});
}

void RenderCommandEncoder::SetVertexTexture(const std::shared_ptr<Texture>& texture, int index)
{
    m_Retained.push_back(texture);
    Record("setVertexTexture", {texture.get()}, {double(index)});
}

void RenderCommandEncoder::SetFragmentTexture(const std::shared_ptr<Texture>& texture, int index)
{
    m_Retained.push_back(texture);
    Record("setFragmentTexture", {texture.get()}, {double(index)});
}

void RenderCommandEncoder::SetVertexSamplerState(const std::shared_ptr<SamplerState>& sampler, int index)
{
    m_Retained.push_back(sampler);
    Record("setVertexSamplerState", {sampler.get()}, {double(index)});
}

void RenderCommandEncoder::SetFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index)
{
    m_Retained.push_back(sampler);
    Record("setFragmentSamplerState", {sampler.get()}, {double(index)});
}

void RenderCommandEncoder::DrawPrimitives(PrimitiveType type, int vertexStart, int vertexCount)
{
    Record("drawPrimitives", {}, {double(type), double(vertexStart), double(vertexCount)});
}

void RenderCommandEncoder::DrawIndexedPrimitives(PrimitiveType type, int indexCount, IndexType indexType,
                                                 const std::shared_ptr<Buffer>& indexBuffer, size_t indexBufferOffset)
{
    m_Retained.push_back(indexBuffer);
    // A reader finds the values by position: primitive type, index count, index type, then buffer
    // offset.
    Record("drawIndexedPrimitives", {indexBuffer.get()},
           {double(type), double(indexCount), double(indexType), double(indexBufferOffset)});
}

void BlitCommandEncoder::CopyFromTexture(const Copy& copy)
{
    // The steps keep the order between the two lists, and the index is taken before the push so
    // that it names the new entry. Copy, mipmaps, copy gives {true, 0}, {false, 0}, {true, 1}.
    m_Steps.push_back({true, m_Copies.size()});
    m_Copies.push_back(copy);
    // Levels and slices are not in the call record; they are found in the stored copy.
    Record("copyFromTexture", {copy.source.get(), copy.destination.get()},
           {double(copy.sourceOrigin.x), double(copy.sourceOrigin.y), double(copy.sourceSize.width),
            double(copy.sourceSize.height), double(copy.destinationOrigin.x), double(copy.destinationOrigin.y)});
}

void BlitCommandEncoder::GenerateMipmaps(const std::shared_ptr<Texture>& texture)
{
    m_Steps.push_back({false, m_Mipmaps.size()});
    m_Mipmaps.push_back(texture);
    Record("generateMipmapsForTexture", {texture.get()});
}

// ---- What the queue thread carries out ----
namespace
{
uint16_t HalfBits(float f)
{
    // Exact for the clear values tests use; larger magnitudes become infinity.
    uint32_t bits;
    // Copying the bytes reads the float's bits without breaking the aliasing rules.
    std::memcpy(&bits, &f, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    // Changes the exponent's bias from 127 to the half's 15. For 1.0f the stored exponent is 127,
    // which gives 15, and 15 << 10 is 0x3C00, the half for 1.
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
    // Values below 2^-14 have no normal half form and become zero with their sign kept.
    if (exponent <= 0)
        return static_cast<uint16_t>(sign);
    // From 65536 (2^16) up the exponent reaches 31, which a half uses for infinity.
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // The mantissa goes from 23 bits to 10 by dropping the low 13, so the value is cut towards
    // zero, not rounded.
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | ((bits >> 13) & 0x3FFu));
}

uint8_t Unorm8(double v)
{
    // Clamping first keeps the result within a byte. 0.5 gives 127.5, which rounds away from zero
    // to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

void FillLevel(Texture& texture, int level, int slice, const std::vector<uint8_t>& texel)
{
    if (!texture.HasStorage(level, slice))
        return;
    std::vector<uint8_t>& storage = texture.Storage(level, slice);
    // A format without a byte size gives an empty texel, and the loop below would then step by
    // zero and never end.
    if (texel.empty())
        return;
    for (size_t at = 0; at + texel.size() <= storage.size(); at += texel.size())
        std::memcpy(storage.data() + at, texel.data(), texel.size());
}

void FillByte(Texture& texture, int level, int slice, uint8_t value)
{
    if (texture.HasStorage(level, slice))
        std::fill(texture.Storage(level, slice).begin(), texture.Storage(level, slice).end(), value);
}

// Sample 0 of every texel of a multisampled level into the single-sample texture.
void Resolve(const Texture& source, int level, int slice, Texture& destination, int destinationSlice)
{
    const int bpp = BytesPerPixel(source.GetPixelFormat());
    // A sample count of zero is taken as one, since the count is a divisor below.
    const int samples = std::max(1, source.SampleCount());
    if (bpp == 0 || !source.HasStorage(level, slice) || !destination.HasStorage(level, destinationSlice) ||
        BytesPerPixel(destination.GetPixelFormat()) != bpp)
        return;
    const std::vector<uint8_t>& from = source.Storage(level, slice);
    std::vector<uint8_t>& to = destination.Storage(level, destinationSlice);
    // The samples of one texel lie side by side. With 4 bytes and 4 samples, texel i starts at
    // byte 16 * i in the source and 4 * i in the destination, so 64 source bytes make 4 texels.
    // The smaller of the two counts keeps both reads and writes inside their storage.
    const size_t texels = std::min(from.size() / (static_cast<size_t>(bpp) * samples), to.size() / bpp);
    for (size_t i = 0; i < texels; ++i)
        std::memcpy(to.data() + i * bpp, from.data() + i * bpp * samples, bpp);
}

void PerformCopy(const BlitCommandEncoder::Copy& c)
{
    if (!c.source || !c.destination)
        return;
    // The formats need not be the same, just equally wide; the bytes are moved as they are, with
    // no conversion or reordering of channels.
    const int bpp = BytesPerPixel(c.source->GetPixelFormat());
    if (bpp == 0 || bpp != BytesPerPixel(c.destination->GetPixelFormat()))
    {
        std::fprintf(stderr, "Metal stand-in: copyFromTexture between unlike formats\n");
        return;
    }
    // The whole region is read before a byte is written, so source and destination may overlap in
    // one texture.
    std::vector<uint8_t> bytes(static_cast<size_t>(c.sourceSize.width) * c.sourceSize.height * bpp);
    Region from{c.sourceOrigin, Size{c.sourceSize.width, c.sourceSize.height, 1}};
    // When the read fails the destination keeps its old contents.
    if (!c.source->GetBytes(bytes.data(), 0, from, c.sourceLevel, c.sourceSlice))
        return;
    Region to{c.destinationOrigin, Size{c.sourceSize.width, c.sourceSize.height, 1}};
    c.destination->ReplaceRegion(to, c.destinationLevel, c.destinationSlice, bytes.data(), 0, bytes.size());
}
} // namespace

std::vector<uint8_t> EncodeClearColor(PixelFormat format, const ClearColor& c)
{
    // Starts as zeros of the format's size. The float and half writers below do no bounds check,
    // so each case must pass exactly as many values as its format has channels.
    std::vector<uint8_t> texel(static_cast<size_t>(BytesPerPixel(format)), 0);
    auto putFloats = [&](std::initializer_list<double> values)
    {
        size_t at = 0;
        for (double v : values)
        {
            const float f = static_cast<float>(v);
            std::memcpy(texel.data() + at, &f, 4);
            at += 4;
        }
    };
    auto putHalves = [&](std::initializer_list<double> values)
    {
        size_t at = 0;
        for (double v : values)
        {
            const uint16_t h = HalfBits(static_cast<float>(v));
            std::memcpy(texel.data() + at, &h, 2);
            at += 2;
        }
    };
    switch (format)
    {
    case PixelFormat::RGBA8Unorm:
    case PixelFormat::RGBA8Unorm_sRGB:
        texel = {Unorm8(c.red), Unorm8(c.green), Unorm8(c.blue), Unorm8(c.alpha)};
        break;
    case PixelFormat::BGRA8Unorm:
    case PixelFormat::BGRA8Unorm_sRGB:
        // Blue comes first in memory: opaque red becomes 0, 0, 255, 255.
        texel = {Unorm8(c.blue), Unorm8(c.green), Unorm8(c.red), Unorm8(c.alpha)};
        break;
    case PixelFormat::R8Unorm:
    case PixelFormat::R8Unorm_sRGB:
        texel = {Unorm8(c.red)};
        break;
    case PixelFormat::A8Unorm:
        texel = {Unorm8(c.alpha)};
        break;
    case PixelFormat::RGBA32Float:
        putFloats({c.red, c.green, c.blue, c.alpha});
        break;
    case PixelFormat::RG32Float:
        putFloats({c.red, c.green});
        break;
    case PixelFormat::R32Float:
        putFloats({c.red});
        break;
    case PixelFormat::RGBA16Float:
        putHalves({c.red, c.green, c.blue, c.alpha});
        break;
    case PixelFormat::RG16Float:
        putHalves({c.red, c.green});
        break;
    case PixelFormat::R16Float:
        putHalves({c.red});
        break;
    default:
        break; // other formats clear to zero
    }
    return texel;
}

// Applies the load and store actions of a pass directly to its textures' bytes. An attachment
// without a texture is skipped.
void PerformRenderPass(const RenderPassDescriptor& pass)
{
    // Written over contents that an action declares unneeded, so code that still relies on them
    // reads this pattern instead of bytes that happen to be right.
    constexpr uint8_t kUndefined = 0xCD;
    // Loads happen at the start of the pass, stores at its end; no draw touches the bytes.
    for (const RenderPassColorAttachmentDescriptor& a : pass.colorAttachments)
    {
        if (!a.texture)
            continue;
        // A load action that is neither of these two leaves the bytes as they were.
        if (a.loadAction == LoadAction::Clear)
            FillLevel(*a.texture, a.level, a.slice, EncodeClearColor(a.texture->GetPixelFormat(), a.clearColor));
        else if (a.loadAction == LoadAction::DontCare)
            FillByte(*a.texture, a.level, a.slice, kUndefined);
    }
    if (const std::shared_ptr<Texture>& t = pass.depthAttachment.texture)
    {
        // The depth is passed as the first colour component and written as one 4-byte float per
        // texel, whatever format the texture has; a depth of 1 is the bit pattern 0x3F800000.
        if (pass.depthAttachment.loadAction == LoadAction::Clear)
            FillLevel(*t, pass.depthAttachment.level, pass.depthAttachment.slice,
                      EncodeClearColor(PixelFormat::R32Float, ClearColor{pass.depthAttachment.clearDepth}));
        else if (pass.depthAttachment.loadAction == LoadAction::DontCare)
            FillByte(*t, pass.depthAttachment.level, pass.depthAttachment.slice, kUndefined);
    }
    if (const std::shared_ptr<Texture>& t = pass.stencilAttachment.texture)
    {
        // Stencil is filled as one byte per element, so the low 8 bits of the clear value count:
        // 0x1FF clears to 0xFF.
        if (pass.stencilAttachment.loadAction == LoadAction::Clear)
            FillByte(*t, pass.stencilAttachment.level, pass.stencilAttachment.slice,
                     static_cast<uint8_t>(pass.stencilAttachment.clearStencil));
        else if (pass.stencilAttachment.loadAction == LoadAction::DontCare)
            FillByte(*t, pass.stencilAttachment.level, pass.stencilAttachment.slice, kUndefined);
    }
    auto store = [&](const RenderPassAttachmentDescriptor& a)
    {
        if (!a.texture)
            return;
        // A resolve leaves the multisampled source as it is. If the resolve texture has too few
        // slices, slice 0 is used: slice 2 into a texture of one slice goes to slice 0.
        if (a.storeAction == StoreAction::DontCare)
            FillByte(*a.texture, a.level, a.slice, kUndefined);
        else if (a.storeAction == StoreAction::MultisampleResolve && a.resolveTexture)
            Resolve(*a.texture, a.level, a.slice, *a.resolveTexture,
                    a.resolveTexture->SliceCount() > a.slice ? a.slice : 0);
    };
    // Stores must follow the loads above: a pass that clears and resolves has to resolve the
    // cleared texels, not the ones from before the pass.
    for (const RenderPassColorAttachmentDescriptor& a : pass.colorAttachments)
        store(a);
    store(pass.depthAttachment);
    store(pass.stencilAttachment);
}

// Fills each level below the first by averaging blocks of 2 by 2 texels of the level above.
// Textures with several samples or a format without a byte size are left alone.
void GenerateMipmapsNow(Texture& texture)
{
    const PixelFormat format = texture.GetPixelFormat();
    const int bpp = BytesPerPixel(format);
    if (bpp == 0 || texture.SampleCount() > 1)
        return;
    const bool floats =
        format == PixelFormat::RGBA32Float || format == PixelFormat::RG32Float || format == PixelFormat::R32Float;
    const bool bytes = format == PixelFormat::RGBA8Unorm || format == PixelFormat::RGBA8Unorm_sRGB ||
                       format == PixelFormat::BGRA8Unorm || format == PixelFormat::BGRA8Unorm_sRGB ||
                       format == PixelFormat::R8Unorm || format == PixelFormat::R8Unorm_sRGB ||
                       format == PixelFormat::A8Unorm;
    // Levels have to go in rising order, because each one reads the level made just before it.
    for (int slice = 0; slice < texture.SliceCount(); ++slice)
        for (int level = 1; level < texture.MipmapLevelCount(); ++level)
        {
            const Size up = texture.LevelSize(level - 1);
            const Size down = texture.LevelSize(level);
            const std::vector<uint8_t>& src = texture.Storage(level - 1, slice);
            std::vector<uint8_t>& dst = texture.Storage(level, slice);
            for (int y = 0; y < down.height; ++y)
                for (int x = 0; x < down.width; ++x)
                {
                    // Clamping handles a side that is already 1 wide: both columns are then 0, and
                    // counting the same texel twice keeps the average right. When 5 columns shrink
                    // to 2, x = 1 reads columns 2 and 3, and column 4 is not used.
                    const int x0 = std::min(2 * x, up.width - 1), x1 = std::min(2 * x + 1, up.width - 1);
                    const int y0 = std::min(2 * y, up.height - 1), y1 = std::min(2 * y + 1, up.height - 1);
                    // Byte offsets of the four source texels, with rows packed without padding.
                    const size_t at[4] = {(size_t(y0) * up.width + x0) * bpp, (size_t(y0) * up.width + x1) * bpp,
                                          (size_t(y1) * up.width + x0) * bpp, (size_t(y1) * up.width + x1) * bpp};
                    uint8_t* out = dst.data() + (size_t(y) * down.width + x) * bpp;
                    // Float formats average each 4-byte channel. Byte formats add 2 before
                    // dividing by 4 to round to nearest, so 0, 0, 1, 1 gives 4 / 4 = 1. Other
                    // formats copy the upper left texel, as their bytes cannot be averaged one by
                    // one.
                    if (floats)
                        for (int c = 0; c < bpp; c += 4)
                        {
                            float sum = 0;
                            for (size_t a : at)
                            {
                                float v;
                                std::memcpy(&v, src.data() + a + c, 4);
                                sum += v;
                            }
                            sum *= 0.25f;
                            std::memcpy(out + c, &sum, 4);
                        }
                    else if (bytes)
                        for (int c = 0; c < bpp; ++c)
                            out[c] = static_cast<uint8_t>(
                                (src[at[0] + c] + src[at[1] + c] + src[at[2] + c] + src[at[3] + c] + 2) / 4);
                    else
                        std::memcpy(out, src.data() + at[0], bpp);
                }
        }
}

// ---- Command buffers ----
RenderCommandEncoder* CommandBuffer::NewRenderCommandEncoder(const RenderPassDescriptor& pass)
{
    // Refusing new encoders after the commit keeps the list still while the queue thread walks it;
    // callers must expect null.
    if (GetStatus() != Status::NotEnqueued)
        return nullptr;
    m_Encoders.push_back(std::make_unique<RenderCommandEncoder>(pass));
    // The buffer owns the encoder. Each encoder is allocated by itself, so this pointer survives
    // when the list grows.
    return static_cast<RenderCommandEncoder*>(m_Encoders.back().get());
}

BlitCommandEncoder* CommandBuffer::NewBlitCommandEncoder()
{
    if (GetStatus() != Status::NotEnqueued)
        return nullptr;
    m_Encoders.push_back(std::make_unique<BlitCommandEncoder>());
    return static_cast<BlitCommandEncoder*>(m_Encoders.back().get());
}

void CommandBuffer::AddCompletedHandler(std::function<void(CommandBuffer&)> handler)
{
    // A handler added after the commit is dropped without a sign and will not run.
    if (GetStatus() == Status::NotEnqueued)
        m_Handlers.push_back(std::move(handler));
}

void CommandBuffer::Commit()
{
    Status expected = Status::NotEnqueued;
    // The exchange succeeds for one caller, so a buffer committed twice, even from two threads, is
    // queued once.
    if (!m_Status.compare_exchange_strong(expected, Status::Committed, std::memory_order_acq_rel))
        return;
    // The buffer must already be owned by a shared_ptr, as NewCommandBuffer makes it. The queue's
    // own reference lets the caller drop the buffer right after the commit.
    m_Queue.Enqueue(shared_from_this());
}

void CommandBuffer::WaitUntilCompleted()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Returns at once for a buffer that was not committed. It waits for the work and not for the
    // completion handlers, which may still be running or held.
    m_Done.wait(lock, [&] { return GetStatus() != Status::Committed; });
}

void CommandBuffer::Execute()
{
    // Encoders run in the order they were made, and a blit encoder's steps in the order they were
    // recorded, so mipmaps made after a copy include the copied texels.
    for (const std::unique_ptr<CommandEncoder>& encoder : m_Encoders)
    {
        if (const auto* render = dynamic_cast<const RenderCommandEncoder*>(encoder.get()))
            PerformRenderPass(render->Pass());
        else if (const auto* blit = dynamic_cast<const BlitCommandEncoder*>(encoder.get()))
            for (const BlitCommandEncoder::Step& step : blit->Steps())
            {
                if (step.copy)
                    PerformCopy(blit->Copies()[step.index]);
                else if (blit->Mipmaps()[step.index])
                    GenerateMipmapsNow(*blit->Mipmaps()[step.index]);
            }
    }
    {
        // Changing the status under the mutex stops a waiter from testing the old status and going
        // to sleep just after the notification was sent.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status.store(Status::Completed, std::memory_order_release);
    }
    m_Done.notify_all();
}

// ---- Queue ----
CommandQueue::CommandQueue() : m_Thread([this] { Run(); }) {}

CommandQueue::~CommandQueue()
{
    {
        // Lifting the hold along with the stop lets the thread run the handlers still held and
        // finish the pending buffers before it leaves.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
        m_Hold = false;
        m_ReleaseHeld = true;
    }
    m_Wake.notify_all();
    // Must not happen inside a completion handler, which runs on the very thread being joined.
    m_Thread.join();
}

std::shared_ptr<CommandBuffer> CommandQueue::NewCommandBuffer()
{
    // The buffer refers back to this queue, so it has to be committed while the queue exists.
    return std::make_shared<CommandBuffer>(*this);
}

void CommandQueue::Enqueue(std::shared_ptr<CommandBuffer> buffer)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(buffer);
        // Tests read the recent buffers; older ones are let go so a long run does not grow.
        if (m_Committed.size() >= kKeptCommitted)
            m_Committed.erase(m_Committed.begin());
        m_Committed.push_back(std::move(buffer));
    }
    m_Wake.notify_all();
}

void CommandQueue::HoldCompletions(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A hold delays the handlers alone; buffers are still executed and marked completed
        // meanwhile.
        m_Hold = hold;
        if (!hold)
            m_ReleaseHeld = true;
    }
    m_Wake.notify_all();
}

void CommandQueue::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // m_Busy covers the time when work or handlers run with the mutex released. Held handlers do
    // not count while a hold is on, or the wait would last until its release. Calling this from a
    // completion handler would wait for ever, as m_Busy is set until that handler returns.
    m_Idle.wait(lock, [&] { return m_Pending.empty() && !m_Busy && (m_Hold || m_Held.empty()); });
}

std::vector<std::shared_ptr<CommandBuffer>> CommandQueue::Committed() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Committed;
}

// Each round either runs the held handlers or takes one pending buffer. The mutex is released
// around the work and the handlers, so a handler can commit another buffer or change the hold
// without a deadlock.
void CommandQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [&] { return m_Stop || !m_Pending.empty() || (m_ReleaseHeld && !m_Held.empty()); });
        // Comes before the pending buffers, so handlers of earlier buffers run ahead of those of
        // later ones.
        if (m_ReleaseHeld && !m_Hold)
        {
            std::vector<std::shared_ptr<CommandBuffer>> held;
            // Taking the list out under the mutex lets the loop below walk it unlocked.
            held.swap(m_Held);
            m_ReleaseHeld = false;
            m_Busy = true;
            lock.unlock();
            for (const std::shared_ptr<CommandBuffer>& b : held)
                for (auto& handler : b->m_Handlers)
                    handler(*b);
            lock.lock();
            m_Busy = false;
            m_Idle.notify_all();
            continue;
        }
        if (m_Pending.empty())
        {
            // The stop is obeyed once nothing is pending, so buffers committed before the
            // destructor ran are still carried out.
            if (m_Stop)
                break;
            continue;
        }
        std::shared_ptr<CommandBuffer> buffer = m_Pending.front();
        m_Pending.pop_front();
        m_Busy = true;
        // Decided before the work starts. If the hold is lifted while the buffer executes, the
        // buffer still joins the held list, and the release flag makes the next round run its
        // handlers. A hold that begins during the work applies from the next buffer on.
        const bool hold = m_Hold || !m_Held.empty();
        lock.unlock();
        buffer->Execute();
        // Runs after Execute, so a handler sees the buffer's status as completed.
        if (!hold)
            for (auto& handler : buffer->m_Handlers)
                handler(*buffer);
        lock.lock();
        if (hold)
            m_Held.push_back(buffer);
        m_Busy = false;
        m_Idle.notify_all();
    }
}
} // namespace mtl
