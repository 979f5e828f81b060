// GfxDeviceGLES: compute programs and dispatch, storage buffers and their counters, compute
// constant buffers, indirect draws and the stereo draw buffer.
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Gates compute work on the capability record. Entry points that would issue compute calls test it
// and become no-ops, or return null, on a context without compute shaders.
bool HasCompute()
{
    return GetGraphicsCaps().hasComputeShaders;
}

// Turns a reflected string into a property index, so that later matching compares names as
// FastPropertyName values and not as text.
Prismel::FastPropertyName NameOf(const std::string& text)
{
    Prismel::FastPropertyName name;
    name.index = Prismel::GetFastPropertyIndexByName(text.c_str());
    return name;
}

// A negative counterIndex marks a buffer without an atomic counter. The result then keeps the
// default bind point and offset of ComputeBufferCounter.
ComputeBufferCounter CounterOf(const GpuProgramParameters::BufferParameter& buffer)
{
    ComputeBufferCounter counter;
    if (buffer.counterIndex >= 0)
    {
        counter.bindpoint = buffer.counterIndex;
        counter.offset = buffer.counterOffset;
    }
    return counter;
}

// Copies one reflected value. Its index becomes the offset, which SetComputeUniform later passes
// to GL as the uniform location when the value is loose. arraySize keeps its default here, and
// AppendValues overwrites it for arrays.
ComputeShaderParam ParamOf(const GpuProgramParameters::ValueParameter& value)
{
    ComputeShaderParam param;
    param.name = NameOf(value.name);
    param.type = value.type;
    param.offset = value.index;
    param.rowCount = value.rowCount;
    param.colCount = value.colCount;
    return param;
}

// The values of one constant buffer (or, for -1, the loose ones) as the kernel lists them; an
// array comes as its base entry (no columns) followed by its elements, and becomes one value.
void AppendValues(const GpuProgramParameters& params, int cbIndex, std::vector<ComputeShaderParam>& out)
{
    const std::vector<GpuProgramParameters::ValueParameter>& vectors = params.GetVectorParams();
    for (size_t i = 0; i < vectors.size(); ++i)
    {
        const GpuProgramParameters::ValueParameter& value = vectors[i];
        if (value.cbIndex != cbIndex)
            continue;
        // `value` refers to the base entry and stays on it while the loop below advances i, so the
        // element names are built from the base name throughout.
        ComputeShaderParam param = ParamOf(value);
        // No columns means an array base. For example "Foo" followed by "Foo0", "Foo1" and "Foo2"
        // with four columns each becomes one param named Foo with arraySize 3 and colCount 4. The
        // elements must directly follow the base and count up from 0, since the scan stops at the
        // first name that does not fit.
        if (value.colCount == 0)
        {
            int elements = 0;
            while (i + 1 < vectors.size() && vectors[i + 1].name == value.name + std::to_string(elements))
            {
                param.colCount = vectors[i + 1].colCount;
                ++elements;
                // Moving the outer index past each element keeps it from being appended a second
                // time as a value of its own.
                ++i;
            }
            param.arraySize = elements;
        }
        out.push_back(param);
    }
    for (const GpuProgramParameters::ValueParameter& value : params.GetMatrixParams())
        if (value.cbIndex == cbIndex)
            out.push_back(ParamOf(value));
}

// Linear search by property index, returning the list's end iterator when nothing matches. The
// result is an iterator into the list, so a later push_back on a vector can invalidate it.
template<typename List>
auto FindByName(List& list, Prismel::FastPropertyName name)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.name == name; });
}
} // namespace

// Gives back the data buffers, counters, constant buffers and shared staging buffer, and leaves
// the state empty so it can be filled again. The constant buffer map may hold null entries, hence
// the test before each release.
void ComputeStateGLES::Release()
{
    for (auto& entry : buffers)
    {
        if (entry.second->data)
            entry.second->data->Release();
        if (entry.second->counter)
            entry.second->counter->Release();
    }
    buffers.clear();
    for (auto& entry : constantBuffers)
        if (entry.second)
            entry.second->Release();
    constantBuffers.clear();
    if (counterStaging)
        counterStaging->Release();
    counterStaging = nullptr;
    // The slots are plain pointers to records that buffers.clear() has just destroyed, so they
    // have to be emptied along with the map.
    for (ComputeBufferGLES*& slot : counterSlots)
        slot = nullptr;
}

// ---- Programs and dispatch ----

ComputeProgramGLES* GfxDeviceGLES::CreateComputeProgram(const unsigned char* source, size_t length)
{
    if (!m_Inited || !HasCompute() || !source)
        return nullptr;
    // The source comes with a length and need not end in a zero, while the shader call takes a C
    // string. The copy supplies the terminator.
    const std::string text(reinterpret_cast<const char*>(source), length);
    uint32_t shader = m_Api->CreateShader(gl::kComputeShaderStage, text.c_str());
    if (!m_Api->CheckShader(shader))
        return nullptr;
    uint32_t program = m_Api->CreateComputeProgram(shader);
    // The program keeps what it linked; the shader object is not needed again.
    m_Api->DeleteShader(shader);
    if (!m_Api->CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        return nullptr;
    }
    auto* handle = new ComputeProgramGLES();
    handle->program = program;
    return handle;
}

// Takes the pointer by reference and clears it, so a second call with the same variable does
// nothing.
void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramGLES*& program)
{
    if (!program)
        return;
    // Once the device is no longer initialised the GL call is skipped, but the handle's own memory
    // is still freed.
    if (m_Inited)
        m_Api->DeleteProgram(program->program);
    delete program;
    program = nullptr;
}

// Runs a kernel over x by y by z work groups. UpdateComputeResources and
// UpdateComputeConstantBuffers must have bound its inputs and outputs beforehand, because marking
// those resources is what leaves the barriers pending that are handled here.
void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramGLES* program, int x, int y, int z)
{
    if (!program || !m_Inited || !HasCompute())
        return;
    gles::UseGLSLProgram(*m_State, program->program, false, 0);
    // The mask tells the barrier code that a dispatch comes next. It has to be set before
    // DoMemoryBarriers and the barriers have to precede the dispatch, or the kernel could read
    // data an earlier shader has not yet made visible.
    m_State->barrierMask = gles::kBarrierMaskDispatch;
    gles::DoMemoryBarriers(*m_State);
    // Negative counts are raised to 0 before the cast, as -1 would turn into 4294967295 groups. A
    // count of 0 is legal in GL and runs nothing.
    m_Api->glDispatchCompute(static_cast<GLuint>(std::max(x, 0)), static_cast<GLuint>(std::max(y, 0)),
                             static_cast<GLuint>(std::max(z, 0)));
}

// Draws without vertex data, taking the draw arguments from a compute buffer at byteOffset. An
// unknown buffer id, or a record without data, draws nothing and leaves the statistics alone.
void GfxDeviceGLES::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset)
{
    ComputeBufferGLES* record = m_Compute->Find(buffer);
    if (!record || !record->data || !m_Inited)
        return;
    // Arguments a shader wrote must be visible to the command reads of this draw.
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierCommand);
    // Set before BeforeDrawCall, so that the state prepared for this draw is handled under the
    // indirect draw mask and not under the one left by earlier work.
    m_State->barrierMask = gles::kBarrierMaskDrawIndirect;
    BeforeDrawCall();
    // Bound after BeforeDrawCall and right before the draw. byteOffset is then read as an offset
    // into this buffer, not as a client pointer.
    m_Api->BindDrawIndirectBuffer(record->data->GetBuffer());
    m_Api->DrawIndirect(topology, static_cast<intptr_t>(byteOffset));
    ++m_Stats.drawCalls;
    ++m_Stats.batches;
}

// ---- Kernel resources and values ----

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramGLES* program, ComputeShaderKernel& kernel,
                                                   std::vector<ComputeShaderCB>& constantBuffers,
                                                   std::vector<ComputeShaderParam>& uniforms, bool resolved)
{
    if (!program || !m_Inited)
        return;
    kernel.cbs.clear();
    if (!resolved)
    {
        kernel.textures.clear();
        kernel.builtinSamplers.clear();
        kernel.inBuffers.clear();
        kernel.outBuffers.clear();
    }
    gles::UseGLSLProgram(*m_State, program->program, false, 0);
    GpuProgramParameters params;
    FillParamsBaseGLES(program->program, params);

    // Loose uniforms carry the block index -1. They are appended and `uniforms` is not cleared
    // first, so entries already in the list stay.
    AppendValues(params, -1, uniforms);

    const std::vector<GpuProgramParameters::ConstantBuffer>& blocks = params.GetConstantBuffers();
    for (size_t block = 0; block < blocks.size(); ++block)
    {
        const Prismel::FastPropertyName name = NameOf(blocks[block].name);
        // The constant buffer list outlives a single kernel: a block whose name is already present
        // is reused, and only the binding recorded further down belongs to this kernel.
        auto shared = FindByName(constantBuffers, name);
        if (shared == constantBuffers.end())
        {
            ComputeShaderCB added;
            added.name = name;
            added.byteSize = blocks[block].size;
            constantBuffers.push_back(added);
            // push_back may move the vector's storage, so the iterator is taken anew rather than
            // kept from the search.
            shared = constantBuffers.end() - 1;
        }
        // The layout is filled in once, by the first program that brings the block. Later programs
        // with the same block name find params present and add no duplicates.
        if (shared->params.empty())
            AppendValues(params, static_cast<int>(block), shared->params);
        ComputeShaderResource binding;
        binding.name = name;
        binding.bindPoint = blocks[block].bindIndex;
        kernel.cbs.push_back(binding);
    }

    for (const GpuProgramParameters::BufferParameter& buffer : params.GetBufferParams())
    {
        if (buffer.index < 0 || buffer.name.empty())
            continue; // a gap in the bindings, or a counter without its buffer
        const Prismel::FastPropertyName name = NameOf(buffer.name);
        // In the unresolved case storage buffers go to inBuffers, whether the kernel reads or
        // writes them, while images go to outBuffers further down.
        if (!resolved)
        {
            ComputeShaderResource added;
            added.name = name;
            added.bindPoint = buffer.index;
            added.counter = CounterOf(buffer);
            kernel.inBuffers.push_back(added);
            continue;
        }
        // With names already known, a buffer may be listed as input or as output, so both lists
        // are searched, inputs first. A reflected buffer found in neither is skipped.
        auto entry = FindByName(kernel.inBuffers, name);
        if (entry == kernel.inBuffers.end())
            entry = FindByName(kernel.outBuffers, name);
        if (entry == kernel.outBuffers.end())
            continue;
        entry->bindPoint = buffer.index;
        entry->counter = CounterOf(buffer);
    }

    const std::vector<GpuProgramParameters::TextureParameter>& textures = params.GetTextureParams();
    if (!resolved)
    {
        for (const GpuProgramParameters::TextureParameter& texture : textures)
        {
            ComputeShaderResource added;
            added.name = NameOf(texture.name);
            added.bindPoint = texture.index;
            kernel.textures.push_back(added);
            // Keeps builtinSamplers the same length as textures. The two lists are parallel, and
            // entry k of one describes entry k of the other.
            kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{kSamplerNone, 0});
        }
    }
    else
    {
        // Walks backwards because entries are erased on the way: an erase shifts only the entries
        // behind k, which have been handled already.
        for (size_t k = kernel.textures.size(); k-- > 0;)
        {
            auto found =
                std::find_if(textures.begin(), textures.end(),
                             [&](const auto& texture) { return NameOf(texture.name) == kernel.textures[k].name; });
            if (found == textures.end())
            {
                // The texture was listed but the linked program has no such parameter, for
                // instance because the GLSL compiler removed it as unused. Its sampler entry must
                // go too, or the later samplers would belong to the wrong textures.
                kernel.textures.erase(kernel.textures.begin() + static_cast<std::ptrdiff_t>(k));
                if (k < kernel.builtinSamplers.size())
                    kernel.builtinSamplers.erase(kernel.builtinSamplers.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            int32_t& bindPoint = kernel.textures[k].bindPoint;
            // Only the low 16 bits are the texture unit, and the high half is kept as it was. For
            // example 0x00030001 with a reflected index of 5 becomes 0x00030005.
            // UpdateComputeResources masks with 0xFFFF to get the unit back.
            bindPoint = static_cast<int32_t>((static_cast<uint32_t>(bindPoint) & 0xFFFF0000u) |
                                             (static_cast<uint32_t>(found->index) & 0xFFFFu));
            // GL samples through the unit the texture is bound to, so the sampler takes the same
            // index as its texture.
            if (k < kernel.builtinSamplers.size())
                kernel.builtinSamplers[k].bindPoint = found->index;
        }
    }

    for (const GpuProgramParameters::ImageParameter& image : params.GetImageParams())
    {
        const Prismel::FastPropertyName name = NameOf(image.name);
        if (!resolved)
        {
            ComputeShaderResource added;
            added.name = name;
            added.bindPoint = image.index;
            kernel.outBuffers.push_back(added);
            continue;
        }
        if (auto entry = FindByName(kernel.outBuffers, name); entry != kernel.outBuffers.end())
            entry->bindPoint = image.index;
    }
}

// Sets one loose uniform directly on the program through glProgramUniform, so the program need not
// be the current one. The type picks the family of entry points, and the row and column counts
// pick the member.
void GfxDeviceGLES::SetComputeUniform(ComputeProgramGLES* program, const ComputeShaderParam& param, size_t byteSize,
                                      const void* data)
{
    if (!program || !data || !m_Inited)
        return;
    const int rows = param.rowCount;
    const int columns = param.colCount;
    // Counted in 32-bit components. An array of three four-component vectors expects 3 * 1 * 4 =
    // 12. Passing 64 bytes gives 16 and draws a warning, with the last four ignored; passing 32
    // bytes gives 8 and nothing is set, since GL would read beyond the caller's data.
    const int expected = param.arraySize * rows * columns;
    // Clamped before narrowing so that a huge byte size cannot wrap to a negative count. Trailing
    // bytes that do not make up a whole component are dropped by the division.
    int given = static_cast<int>(std::min<size_t>(byteSize / 4, INT_MAX));
    if (given > expected)
    {
        WarningString(Format("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. "
                             "The excess data is being discarded.",
                             given, expected)
                          .c_str());
        given = expected;
    }
    else if (given < expected)
    {
        ErrorString(
            Format("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set "
                   "uniform.",
                   given, expected)
                .c_str());
        return;
    }
    const GLuint name = program->program;
    const GLint location = param.offset;
    const GLsizei count = param.arraySize;
    ApiGLES& api = *m_Api;
    const auto* f = static_cast<const GLfloat*>(data);
    const auto* i = static_cast<const GLint*>(data);
    const auto* u = static_cast<const GLuint*>(data);
    // Bool and short values are read as 32-bit integers as well, so the caller has to supply four
    // bytes for each component.
    if (param.type == Prismel::kShaderParamInt || param.type == Prismel::kShaderParamBool ||
        param.type == Prismel::kShaderParamShort)
    {
        using Setter = void(GL_APIENTRYP)(GLuint, GLint, GLsizei, const GLint*);
        const Setter setters[4] = {api.glProgramUniform1iv, api.glProgramUniform2iv, api.glProgramUniform3iv,
                                   api.glProgramUniform4iv};
        // Columns 1 to 4 map to entries 0 to 3. An entry is null when the driver did not supply
        // the function; in that case, or for an integer matrix, the value is skipped without a
        // message.
        if (rows == 1 && columns >= 1 && columns <= 4 && setters[columns - 1])
            setters[columns - 1](name, location, count, i);
        return;
    }
    if (param.type == Prismel::kShaderParamUInt)
    {
        using Setter = void(GL_APIENTRYP)(GLuint, GLint, GLsizei, const GLuint*);
        const Setter setters[4] = {api.glProgramUniform1uiv, api.glProgramUniform2uiv, api.glProgramUniform3uiv,
                                   api.glProgramUniform4uiv};
        if (rows == 1 && columns >= 1 && columns <= 4 && setters[columns - 1])
            setters[columns - 1](name, location, count, u);
        return;
    }
    if (rows == 1)
    {
        using Setter = void(GL_APIENTRYP)(GLuint, GLint, GLsizei, const GLfloat*);
        const Setter setters[4] = {api.glProgramUniform1fv, api.glProgramUniform2fv, api.glProgramUniform3fv,
                                   api.glProgramUniform4fv};
        if (columns >= 1 && columns <= 4 && setters[columns - 1])
            setters[columns - 1](name, location, count, f);
        return;
    }
    // Matrices by columns x rows, as GL names them.
    using MatrixSetter = void(GL_APIENTRYP)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
    const MatrixSetter matrices[3][3] = {
        {api.glProgramUniformMatrix2fv, api.glProgramUniformMatrix2x3fv, api.glProgramUniformMatrix2x4fv},
        {api.glProgramUniformMatrix3x2fv, api.glProgramUniformMatrix3fv, api.glProgramUniformMatrix3x4fv},
        {api.glProgramUniformMatrix4x2fv, api.glProgramUniformMatrix4x3fv, api.glProgramUniformMatrix4fv},
    };
    // Four columns and three rows select matrices[2][1], which is Matrix4x3. GL_FALSE means the
    // data is already laid out column by column and GL does not transpose it.
    if (columns >= 2 && columns <= 4 && rows >= 2 && rows <= 4 && matrices[columns - 2][rows - 2])
        matrices[columns - 2][rows - 2](name, location, count, GL_FALSE, f);
}

// Binds what the next dispatch uses, in the order textures, read buffers, write targets. Each
// group comes as parallel arrays with its own count, so the arrays of a group must be at least
// that long.
void GfxDeviceGLES::UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureBindPoints,
                                           const uint32_t* samplers, int bufferCount, const ComputeBufferID* buffers,
                                           const int* bufferBindPoints, const ComputeBufferCounter* bufferCounters,
                                           int targetCount, const ComputeBufferID* targetBuffers,
                                           const TextureID* targetTextures, const uint32_t* targetBindPoints,
                                           const ComputeBufferCounter* targetCounters)
{
    if (!m_Inited || !HasCompute())
        return;
    for (int t = 0; t < textureCount; ++t)
    {
        // An id without a native texture yields null. The unit is then still set, to 2D texture
        // name 0, so the kernel does not sample what was bound there before.
        const GLESTexture* record = reinterpret_cast<const GLESTexture*>(TextureIdMap::QueryNativeTexture(textures[t]));
        if (record)
            gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierTextureFetch);
        const uint32_t unit = static_cast<uint32_t>(textureBindPoints[t]) & 0xFFFFu;
        // The high half of the packed sampler value holds the sampler state. A value beyond
        // kSamplerNone is treated as kSamplerNone.
        const auto sampler = static_cast<BuiltinSamplerState>(samplers[t] >> 16);
        gles::SetTexture(*m_State, unit, record ? record->dimension : kTexDim2D, record ? record->texture : 0,
                         sampler <= kSamplerNone ? sampler : kSamplerNone);
    }
    for (int b = 0; b < bufferCount; ++b)
        SetComputeBuffer(buffers[b], bufferBindPoints[b], bufferCounters[b].bindpoint, bufferCounters[b].offset, false,
                         true, false);
    for (int w = 0; w < targetCount; ++w)
    {
        const uint32_t binding = targetBindPoints[w];
        // The top bit tells an image from a buffer. 0x80000002 binds targetTextures[w] to image
        // unit 2, while 3 binds targetBuffers[w] to storage binding 3. Just one of the two target
        // arrays is read for a given w.
        if (binding & 0x80000000u)
            SetImageTexture(targetTextures[w], static_cast<int>(binding & 0x7FFFFFFFu));
        else
            SetComputeBuffer(targetBuffers[w], static_cast<int>(binding), targetCounters[w].bindpoint,
                             targetCounters[w].offset, false, false, true);
    }
}

// ---- Compute constant buffers ----

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles)
{
    for (int i = 0; i < count; ++i)
    {
        handles[i] = ComputeBufferID();
        if (!HasCompute() || !m_Inited)
            continue;
        handles[i] = CreateComputeBufferID();
        m_Compute->constantBuffers[handles[i].m_ID] =
            GetBufferManagerGLES().AcquireBuffer(sizes[i], DataBufferGLES::kUsageUniform, false);
    }
}

// Handles that are empty or unknown are skipped, and destroyed ones are reset, so repeating the
// call with the same array is harmless.
void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, ComputeBufferID* handles)
{
    for (int i = 0; i < count; ++i)
    {
        auto found = m_Compute->constantBuffers.find(handles[i].m_ID);
        if (handles[i].m_ID == 0 || found == m_Compute->constantBuffers.end())
            continue;
        if (found->second)
            found->second->Release();
        m_Compute->constantBuffers.erase(found);
        handles[i] = ComputeBufferID();
    }
}

// Uploads the constant buffers whose dirty bit is set, then binds them. `data` is one block
// holding the contents of all of them, with offsets[i] and sizes[i] marking the part of buffer i.
// A negative bind point means this kernel does not use the buffer, which is then neither uploaded
// nor bound.
void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,
                                                 const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int* bindPoints)
{
    for (int i = 0; i < count; ++i)
    {
        auto found = m_Compute->constantBuffers.find(handles[i].m_ID);
        if (bindPoints[i] < 0 || found == m_Compute->constantBuffers.end() || !found->second)
            continue;
        // A reference into the map, so that a buffer exchanged below replaces the stored one.
        DataBufferGLES*& buffer = found->second;
        // The test on i comes first because shifting a 32-bit value by 32 or more is undefined.
        // With a mask of 5, buffers 0 and 2 are uploaded.
        if (i < 32 && (dirtyMask & (1u << i)))
        {
            // A buffer the GPU may still read is exchanged rather than overwritten.
            if (BufferUpdateCausesStallGLES(buffer))
            {
                buffer->Release();
                buffer = GetBufferManagerGLES().AcquireBuffer(sizes[i], DataBufferGLES::kUsageUniform, false);
            }
            buffer->Upload(0, sizes[i], data + offsets[i]);
        }
        // Bound even when the contents are unchanged, since other kernels and draws share the same
        // binding points. It follows the upload because the exchange may have changed the GL name.
        m_Api->BindUniformBuffer(static_cast<uint32_t>(bindPoints[i]), buffer->GetBuffer());
    }
}

// ---- Compute buffers ----

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags)
{
    if (!HasCompute() || !m_Inited || id.m_ID == 0 || m_Compute->Find(id))
        return;
    auto record = std::make_unique<ComputeBufferGLES>();
    // One factor is widened before the multiplication, so on a 64-bit build the product does not
    // wrap at 32 bits.
    const size_t size = static_cast<size_t>(count) * stride;
    record->data = GetBufferManagerGLES().AcquireBuffer(size, DataBufferGLES::kUsageCompute, false);
    record->count = count;
    record->stride = stride;
    record->flags = flags;
    if (size > 0)
    {
        record->data->EnsureStorage(size);
        // Fresh storage has undefined contents in GL, so it is zeroed through a mapping. The
        // invalidate flag lets the driver drop the old contents instead of waiting for them.
        if (void* mapped = record->data->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))
        {
            std::memset(mapped, 0, size);
            record->data->Unmap();
        }
    }
    // A counter is a separate 4-byte buffer and exists only for append and counter buffers.
    // SetComputeBuffer tests for it before it does any counter work.
    if (flags & (kComputeBufferAppend | kComputeBufferCounter))
        record->counter = GetBufferManagerGLES().AcquireBuffer(4, DataBufferGLES::kUsageCompute, true);
    m_Compute->buffers.emplace(id.m_ID, std::move(record));
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    auto found = m_Compute->buffers.find(id.m_ID);
    if (found == m_Compute->buffers.end())
        return;
    ComputeBufferGLES* record = found->second.get();
    // The slot must be emptied before the record is erased. Otherwise the next buffer to take that
    // slot would write the counter value back through a dangling pointer.
    if (record->stagingSlot >= 0 && m_Compute->counterSlots[record->stagingSlot] == record)
        m_Compute->counterSlots[record->stagingSlot] = nullptr;
    if (record->data)
        record->data->Release();
    if (record->counter)
        record->counter->Release();
    m_Compute->buffers.erase(found);
}

// Uploads from the start of the buffer. When the GPU may still be using the storage, or it is too
// small, another buffer takes its place, so the GL name can change and the buffer has to be bound
// again before it is used.
void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    ComputeBufferGLES* record = m_Compute->Find(id);
    if (!record || !data || size == 0)
        return;
    if (!record->data || BufferUpdateCausesStallGLES(record->data) || record->data->GetSize() < size)
    {
        if (record->data)
            record->data->Release();
        record->data = GetBufferManagerGLES().AcquireBuffer(size, DataBufferGLES::kUsageCompute, false);
    }
    else
    {
        // The storage is kept here, so earlier shader writes to it have to be finished before the
        // upload. A newly acquired buffer carries none of this record's writes and skips the
        // barrier.
        gles::MemoryBarrierImmediate(*m_State, record->writeStamp, gl::kBarrierBufferUpdate);
    }
    record->data->Upload(0, size, data);
    record->writeStamp = m_State->barrierCounter;
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierBufferUpdate);
}

// Reads the contents back to the CPU, and returns false when there is nothing to read or the
// mapping fails. Asking for 256 bytes of a 64-byte buffer copies 64 and returns true.
bool GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* out, size_t size)
{
    ComputeBufferGLES* record = m_Compute->Find(id);
    if (!record || !record->data || !out || size == 0)
        return false;
    // Never past the buffer's end, whatever the caller asks.
    size = std::min(size, record->data->GetSize());
    // Without this barrier the mapping could show the contents from before the last shader write.
    gles::MemoryBarrierImmediate(*m_State, record->writeStamp, gl::kBarrierBufferUpdate);
    const void* mapped = record->data->Map(0, size, GL_MAP_READ_BIT);
    if (!mapped)
        return false;
    std::memcpy(out, mapped, size);
    record->data->Unmap();
    return true;
}

// A counter value lives in two places: the buffer's own 4 bytes and, while it holds a slot, the
// staging buffer that shaders count in. Both are written, as the staging copy is the live one and
// would otherwise overwrite the new value when the slot is given up.
void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    ComputeBufferGLES* record = m_Compute->Find(id);
    if (!record || !record->counter)
        return;
    record->counter->Upload(0, 4, &value);
    if (record->stagingSlot >= 0 && m_Compute->counterSlots[record->stagingSlot] == record)
        m_Compute->counterStaging->Upload(static_cast<size_t>(record->stagingSlot) * 4, 4, &value);
}

// Copies the current counter of `source` into `destination` on the GPU, without a read-back. A
// source that has never been bound with a counter has no recorded binding, and the copy is then
// skipped.
void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                           uint32_t destinationOffset)
{
    ComputeBufferGLES* from = m_Compute->Find(source);
    ComputeBufferGLES* to = m_Compute->Find(destination);
    if (!from || !to || !to->data || from->counterBinding < 0 || !m_Compute->counterStaging)
        return;
    // Four bytes must fit: a 16-byte buffer accepts offsets up to 12. The sum is made in size_t,
    // so on a 64-bit build an offset near the 32-bit limit does not wrap.
    if (static_cast<size_t>(destinationOffset) + 4 > to->data->GetSize())
        return;
    gles::MemoryBarrierImmediate(*m_State, from->writeStamp, gl::kBarrierBufferUpdate);
    gles::MemoryBarrierImmediate(*m_State, to->writeStamp, gl::kBarrierBufferUpdate);
    gles::MemoryBarrierImmediate(*m_State, from->counterStamp, gl::kBarrierAtomicCounter);
    // SetComputeBuffer records counterOffset only after checking its slot against kStagingSlots,
    // which keeps this index within counterSlots.
    const int slot = from->counterOffset / 4;
    // While the buffer still holds its slot the staging copy is the newest value. After another
    // buffer took the slot, the value was copied back to the counter's own buffer, and that one is
    // read.
    if (from->stagingSlot == slot && m_Compute->counterSlots[slot] == from)
        to->data->CopySubData(*m_Compute->counterStaging, static_cast<size_t>(slot) * 4, destinationOffset, 4);
    else if (from->counter)
        to->data->CopySubData(*from->counter, 0, destinationOffset, 4);
}

void GfxDeviceGLES::SetComputeBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset)
{
    // A program's buffer parameters are read by its draws.
    SetComputeBuffer(id, binding, counterBinding, counterOffset, false, true, false);
}

// Binds the storage buffer and, if it has a counter, brings the counter's value into the shared
// staging buffer that shaders count in. Offset 8 means slot 2, bytes 8 to 11. If A holds slot 2
// when B needs it, A's value is copied back to A's own counter, B's is copied in, and the slot
// then belongs to B.
void GfxDeviceGLES::SetComputeBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset,
                                     bool resetCounter, bool recordRender, bool isWrite)
{
    ComputeBufferGLES* record = id.m_ID != 0 ? m_Compute->Find(id) : nullptr;
    if (!record || !record->data || !m_Inited)
        return;
    // INT_MAX and negative values mean there is no storage binding. The barrier marks and the
    // counter work below still take place.
    if (binding != INT_MAX && binding >= 0)
        m_Api->BindShaderStorageBuffer(static_cast<uint32_t>(binding), record->data->GetBuffer());
    if (recordRender)
        record->data->RecordRender();
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierShaderStorage);
    // A buffer that can supply indirect arguments is also read by the command processor, which
    // needs a barrier of its own besides the one for shader access.
    if (record->flags & kComputeBufferIndirectArguments)
        gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierCommand);
    if (isWrite)
    {
        // Set after the barriers above were marked, since those concern earlier writes and have to
        // see the old stamp. The new stamp stands for the write the coming dispatch or draw will
        // make.
        record->writeStamp = m_State->barrierCounter + 1;
        record->data->RecordUpdate();
    }

    // ---- The counter, through its staging slot ----
    if (counterBinding < 0 || counterOffset < 0 || !record->counter)
        return;
    const int slot = counterOffset / 4;
    if (slot >= ComputeStateGLES::kStagingSlots)
        return; // past the staging buffer: no slot to hold it
    record->counterBinding = counterBinding;
    record->counterOffset = counterOffset;
    // Created at the first counter that is bound and then shared by all buffers until
    // ComputeStateGLES::Release.
    if (!m_Compute->counterStaging)
        m_Compute->counterStaging = GetBufferManagerGLES().AcquireBuffer(
            ComputeStateGLES::kStagingSize, DataBufferGLES::kUsageAtomicCounterStaging, true);
    DataBufferGLES& staging = *m_Compute->counterStaging;
    // A reference to the slot itself: assigning to it below changes who owns the slot.
    ComputeBufferGLES*& occupant = m_Compute->counterSlots[slot];
    if (occupant && occupant != record)
    {
        // The previous holder's value goes home before the slot is taken.
        gles::MemoryBarrierImmediate(*m_State, occupant->counterStamp, gl::kBarrierAtomicCounter);
        if (occupant->counter)
            occupant->counter->CopySubData(staging, static_cast<size_t>(slot) * 4, 0, 4);
        occupant->stagingSlot = -1;
        occupant = nullptr;
    }
    if (occupant == record)
    {
        // The buffer already holds this slot, so its value is in place and nothing is copied. The
        // barrier can wait until the next draw or dispatch, whereas the copies in the other branch
        // need theirs at once.
        gles::MarkMemoryBarrierPending(*m_State, record->counterStamp, gl::kBarrierAtomicCounter);
    }
    else
    {
        gles::MemoryBarrierImmediate(*m_State, record->counterStamp, gl::kBarrierAtomicCounter);
        // A buffer that moves to another slot has its newest value in the old one, so that is the
        // source. Going from slot 1 to slot 3 copies bytes 4 to 7 onto bytes 12 to 15. Without a
        // slot, the counter's own buffer is current.
        const bool ownsOld = record->stagingSlot >= 0 && m_Compute->counterSlots[record->stagingSlot] == record;
        if (ownsOld)
            staging.CopySubData(staging, static_cast<size_t>(record->stagingSlot) * 4, static_cast<size_t>(slot) * 4,
                                4);
        else
            staging.CopySubData(*record->counter, 0, static_cast<size_t>(slot) * 4, 4);
    }
    record->counterStamp = m_State->barrierCounter;
    // The old slot is freed only after its value has been copied out. Left in place, it would name
    // this record as the owner of two slots.
    if (record->stagingSlot >= 0 && record->stagingSlot != slot &&
        m_Compute->counterSlots[record->stagingSlot] == record)
        m_Compute->counterSlots[record->stagingSlot] = nullptr;
    occupant = record;
    record->stagingSlot = slot;
    // Reset once the slot is this buffer's, so the value the shader reads is the reset one.
    if (resetCounter)
        SetComputeBufferCounterValue(id, 0);
    // The whole staging buffer is bound, and the offset declared in the shader selects the four
    // bytes. This works because the slot was derived from that same offset.
    m_Api->BindAtomicCounterBuffer(static_cast<uint32_t>(counterBinding), staging.GetBuffer());
}

// Binds the random write buffers for a draw with the active program. The slot number serves both
// as the storage binding and as the index into the program's buffer parameters, so slots beyond
// the parameters are skipped, and without active parameters nothing is bound.
void GfxDeviceGLES::BindRandomWriteBuffers()
{
    const GpuProgramParameters* params = m_State->activeParams;
    const size_t bufferParams = params ? params->GetBufferParams().size() : 0;
    for (int slot = 0; slot <= m_State->randomWriteMaxIndex; ++slot)
    {
        const ComputeBufferID id = m_State->randomWriteBuffers[slot];
        if (id.m_ID == 0 || static_cast<size_t>(slot) >= bufferParams)
            continue;
        const GpuProgramParameters::BufferParameter& parameter = params->GetBufferParams()[static_cast<size_t>(slot)];
        // Unlike the compute path, this passes resetCounter, so a buffer's counter starts from 0
        // each time it is bound here.
        SetComputeBuffer(id, slot, parameter.counterIndex, parameter.counterOffset, true, false, true);
    }
}

// ---- Stereo ----

void GfxDeviceGLES::SetStereoTarget(int eye)
{
    // Only a stereo window has left and right back buffers; anywhere else the draw buffer
    // stays as it is (GL refuses the two names there).
    if (!m_Inited || !GetGraphicsCaps().hasStereo)
        return;
    const uint32_t buffer = eye == 1 ? ORVANE_GL_BACK_RIGHT : ORVANE_GL_BACK_LEFT;
    m_Api->BindFramebufferDrawBuffers(DefaultFramebufferName(), 1, &buffer);
}

// ---- The interface compute shaders use ----

namespace
{
// The handle is opaque to shared code. The cast holds because CreateComputeProgram below stores a
// ComputeProgramGLES in it.
ComputeProgramGLES* ProgramOf(ComputeProgramHandle handle)
{
    return static_cast<ComputeProgramGLES*>(handle.object);
}
} // namespace

// Returns null when the context has no compute support, so callers must check. The adapter is made
// on first use and remains owned by this device, so the pointer must not be deleted or kept beyond
// the device's life.
GfxComputeDevice* GfxDeviceGLES::GetComputeDevice()
{
    if (!HasCompute())
        return nullptr;
    if (m_ComputeDevice == nullptr)
        m_ComputeDevice = std::make_unique<ComputeDeviceGLES>(*this);
    return m_ComputeDevice.get();
}

ComputeProgramHandle ComputeDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size)
{
    // A failed build yields a handle whose object is null. The device's program calls test for
    // that and do nothing.
    return ComputeProgramHandle{m_Device.CreateComputeProgram(code, size)};
}

void ComputeDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramGLES* gles = ProgramOf(program);
    m_Device.DestroyComputeProgram(gles);
    // The device clears only the local pointer, so the caller's handle has to be cleared
    // separately. Without this it would keep pointing at freed memory.
    program.object = nullptr;
}

void ComputeDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                       std::vector<ComputeShaderCB>& constantBuffers,
                                                       std::vector<ComputeShaderParam>& uniforms, bool resolved)
{
    m_Device.ResolveComputeProgramResources(ProgramOf(program), kernel, constantBuffers, uniforms, resolved);
}

void ComputeDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param,
                                          size_t byteSize, const void* data)
{
    m_Device.SetComputeUniform(ProgramOf(program), param, byteSize, data);
}

void ComputeDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles)
{
    m_Device.CreateComputeConstantBuffers(count, sizes, handles);
}

void ComputeDeviceGLES::DestroyComputeConstantBuffers(int count, ComputeBufferID* handles)
{
    m_Device.DestroyComputeConstantBuffers(count, handles);
}

void ComputeDeviceGLES::UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,
                                                     const uint8_t* data, const uint32_t* sizes,
                                                     const uint32_t* offsets, const int* bindPoints)
{
    m_Device.UpdateComputeConstantBuffers(count, handles, dirtyMask, data, sizes, offsets, bindPoints);
}

void ComputeDeviceGLES::UpdateComputeResources(int textureCount, const TextureID* textures,
                                               const int* textureBindPoints, const uint32_t* samplers, int bufferCount,
                                               const ComputeBufferID* buffers, const int* bufferBindPoints,
                                               const ComputeBufferCounter* bufferCounters, int targetCount,
                                               const ComputeBufferID* targetBuffers, const TextureID* targetTextures,
                                               const uint32_t* targetBindPoints,
                                               const ComputeBufferCounter* targetCounters)
{
    // The arrays are handed on unchanged, so the packing of bind points and samplers described by
    // the device's version applies to callers of this interface too.
    m_Device.UpdateComputeResources(textureCount, textures, textureBindPoints, samplers, bufferCount, buffers,
                                    bufferBindPoints, bufferCounters, targetCount, targetBuffers, targetTextures,
                                    targetBindPoints, targetCounters);
}

void ComputeDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z)
{
    m_Device.DispatchComputeProgram(ProgramOf(program), x, y, z);
}

void ComputeDeviceGLES::CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags)
{
    m_Device.CreateComputeBuffer(id, count, stride, flags);
}

void ComputeDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    m_Device.DestroyComputeBuffer(id);
}

void ComputeDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    m_Device.SetComputeBufferData(id, data, size);
}

bool ComputeDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* out, size_t size)
{
    return m_Device.GetComputeBufferData(id, out, size);
}

void ComputeDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                               uint32_t destinationOffset)
{
    m_Device.CopyComputeBufferCount(source, destination, destinationOffset);
}
