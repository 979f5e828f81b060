/*
 * Collects the parameter layout of a compiled program and packs the values it needs into a byte
 * block. The Add methods fill the parameter lists; value and texture parameters mark the layout
 * dirty, while buffers rebuild the packing plan at once. MakeReady sorts the name lookup, rebuilds
 * the plan and drops cached offsets, and PrepareValues runs it first. PrepareValues then copies
 * the plan's template bytes and writes the values over them kind by kind, recording patches for
 * what the local sheet did not supply. PrepareOverridingValues writes the same record format
 * without the plan, for only what one sheet holds.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyNamesSet.h"
#include "Runtime/GfxDevice/ShaderProps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>

#include <cstring>

namespace
{
void AddName(PropertyNamesSet* names, Prismel::FastPropertyName name)
{
    if (names && name.IsValid() && !name.IsBuiltin())
        names->Add(name.index);
}

Prismel::FastPropertyName Intern(const std::string& name)
{
    Prismel::FastPropertyName id;
    id.index = Prismel::GetFastPropertyIndexByName(name.c_str());
    return id;
}

int BufferBindingLimit()
{
    // A reported limit of zero or less, or one at or above the compile-time maximum, yields that
    // maximum, so the result can bound list growth even when the caps hold no figure.
    const int limit = GetGraphicsCaps().gles.maxShaderStorageBufferBindings;
    return limit > 0 && limit < ApiGLES::kMaxShaderStorageBufferBindings ? limit
                                                                         : ApiGLES::kMaxShaderStorageBufferBindings;
}

bool IsOpenGLFamilyDevice()
{
    // With no device the answer is false, so stored buffer parameters are then appended in order
    // instead of being placed by binding.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (!device)
        return false;
    const GfxDeviceRenderer renderer = device->GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}
} // namespace

void GpuProgramParameters::AddVectorParam(int index, Prismel::ShaderParamType type, int dimension,
                                          const std::string& name, int cbIndex, PropertyNamesSet* names)
{
    ValueParameter parameter;
    parameter.name = name;
    parameter.nameId = Intern(name);
    parameter.index = index;
    parameter.type = type;
    parameter.colCount = dimension;
    parameter.cbIndex = cbIndex;
    m_VectorParams.push_back(parameter);
    // The packing plan is not touched here; it stays out of date until MakeReady, so a run of
    // additions costs one rebuild rather than one each.
    m_Status = kStatusDirty;
    AddName(names, parameter.nameId);
}

void GpuProgramParameters::AddMatrixParam(int index, Prismel::ShaderParamType type, const std::string& name,
                                          int rowCount, int colCount, int cbIndex, PropertyNamesSet* names)
{
    // A per-instance matrix inside a constant buffer is found by the buffer's name and size.
    int cbKey = 0;
    // The constant buffer must already be in the list when its matrices are added. An index of -1,
    // or one past the list, leaves the key at 0.
    if (cbIndex >= 0 && static_cast<size_t>(cbIndex) < m_ConstantBuffers.size())
    {
        const ConstantBuffer& buffer = m_ConstantBuffers[static_cast<size_t>(cbIndex)];
        // The low half is the buffer's name index cut to 16 bits, the high half its size. A name
        // index of 0x12345 and a size of 256 give 0x2345 | 0x01000000 = 0x01002345.
        cbKey = (Prismel::GetFastPropertyIndexByName(buffer.name.c_str()) & 0xFFFF) | (buffer.size << 16);
    }
    // A matrix taken as a built-in gets no entry in the value list, no packed slot and no mention
    // in the names set, and the status stays as it was.
    if (m_BuiltinParams.CheckMatrixParam(name.c_str(), index, rowCount, colCount, cbKey))
        return;
    ValueParameter parameter;
    parameter.name = name;
    parameter.nameId = Intern(name);
    parameter.index = index;
    parameter.type = type;
    parameter.rowCount = rowCount;
    parameter.colCount = colCount;
    parameter.isMatrix = true;
    parameter.cbIndex = cbIndex;
    m_MatrixParams.push_back(parameter);
    m_Status = kStatusDirty;
    AddName(names, parameter.nameId);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const std::string& name,
                                           TextureDimension dimension, PropertyNamesSet* names)
{
    const Prismel::FastPropertyName id = Intern(name);
    m_TextureParams.push_back(TextureParameter{name, index, samplerIndex, dimension, id});
    m_Status = kStatusDirty;
    AddName(names, id);
}

void GpuProgramParameters::AddImageParam(int index, const std::string& name)
{
    m_ImageParams.push_back(ImageParameter{name, index});
}

void GpuProgramParameters::AddBufferParam(int index, const std::string& name, int counterIndex, int counterOffset)
{
    m_BufferParams.push_back(BufferParameter{name, index, counterIndex, counterOffset});
    m_BufferNameIds.push_back(Intern(name));
    // Buffers leave the status as it is, but the packed size grows with them.
    UpdatePackPlan();
}

void GpuProgramParameters::AddBufferParam(int index, const std::string& name, PropertyNamesSet* names, int counterIndex,
                                          int counterOffset)
{
    const Prismel::FastPropertyName id = Intern(name);
    const BufferParameter parameter{name, index, counterIndex, counterOffset};
    // Outside the OpenGL family a buffer's place in the list is the order of the calls, and its
    // binding is only stored in the entry.
    if (!IsOpenGLFamilyDevice())
    {
        m_BufferParams.push_back(parameter);
        m_BufferNameIds.push_back(id);
        UpdatePackPlan();
        AddName(names, id);
        return;
    }
    // The check comes before the list grows, because the binding becomes a list position: a
    // negative one has no place, and a huge one would fill the list with placeholders. A refused
    // buffer does not reach the names set either.
    if (index < 0 || index >= BufferBindingLimit())
    {
        ErrorString(Format("Buffer '%s' has binding %d, outside the device's %d buffer bindings", name.c_str(), index,
                           BufferBindingLimit())
                        .c_str());
        return;
    }
    BufferParameter placeholder;
    placeholder.index = 0;
    // Binding 3 on an empty list appends four placeholders and then overwrites the last. A later
    // binding 1 replaces its placeholder without growing the list, and a binding given twice keeps
    // the later parameter.
    while (m_BufferParams.size() <= static_cast<size_t>(index))
    {
        m_BufferParams.push_back(placeholder);
        // The id list must grow in step with the parameters, since UpdatePackPlan reads both at
        // the same position. Placeholders get a default id and still take a record in the packed
        // block.
        m_BufferNameIds.emplace_back();
    }
    m_BufferParams[static_cast<size_t>(index)] = parameter;
    m_BufferNameIds[static_cast<size_t>(index)] = id;
    UpdatePackPlan();
    AddName(names, id);
}

void GpuProgramParameters::AddConstantBuffer(const std::string& name, int size, int bindIndex)
{
    m_ConstantBuffers.push_back(ConstantBuffer{name, size, bindIndex});
}

void GpuProgramParameters::MakeReady()
{
    // Returning early keeps the call cheap enough for each PrepareValues. A layout with no
    // parameters starts as empty, not ready, so it still gets its plan once: -1, a texture count
    // of 0, and -1.
    if (m_Status == kStatusReady)
        return;
    m_NameToValueIndex.clear();
    // Positions run on from the vectors into the matrices. Two vectors and one matrix get the
    // locations 0x0000FFFF, 0x0001FFFF and 0x0002FFFF.
    uint32_t position = 0;
    for (const std::vector<ValueParameter>* list : {&m_VectorParams, &m_MatrixParams})
        for (const ValueParameter& parameter : *list)
            m_NameToValueIndex.push_back(NameToValueIndex{parameter.nameId.index, (position++ << 16) | 0xFFFFu});
    // FindValueParam searches by halves, so the order by name index is required. Stability keeps
    // equal names in list order, so the lookup finds a vector before a matrix of the same name.
    std::stable_sort(m_NameToValueIndex.begin(), m_NameToValueIndex.end(),
                     [](const NameToValueIndex& a, const NameToValueIndex& b) { return a.name < b.name; });
    UpdatePackPlan();
    // Cached offsets are stored by step number and matched only by stamps and step count. After a
    // layout change that keeps the count, old entries would otherwise be read for different names.
    m_OffsetsCache.Invalidate();
    m_Status = kStatusReady;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(Prismel::FastPropertyName name) const
{
    auto found = std::lower_bound(m_NameToValueIndex.begin(), m_NameToValueIndex.end(), name.index,
                                  [](const NameToValueIndex& entry, int key) { return entry.name < key; });
    if (found == m_NameToValueIndex.end() || found->name != name.index)
        return nullptr;
    // The high half is the position in the shared index space. With 3 vectors, position 1 is the
    // second vector and position 4 is m_MatrixParams[1]. The returned pointer goes into the list
    // itself, so adding a parameter of that kind may invalidate it.
    const size_t position = found->location >> 16;
    return position < m_VectorParams.size() ? &m_VectorParams[position]
                                            : &m_MatrixParams[position - m_VectorParams.size()];
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindVectorParam(const std::string& name) const
{
    // This compares strings in the list directly and does not use the sorted lookup, so it also
    // works before MakeReady. The first of several equal names wins.
    for (const ValueParameter& parameter : m_VectorParams)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

const unsigned char* SetTextureParametersOnGfxDevice(const unsigned char* buffer, GfxDevice* device, ShaderType stage,
                                                     const GpuProgramParameters& params)
{
    int32_t count = 0;
    std::memcpy(&count, buffer, sizeof(count));
    buffer += sizeof(count);
    // A count of zero or below means no records follow, so only the four count bytes are consumed.
    if (count <= 0)
        return buffer;
    const size_t bytes = static_cast<size_t>(count) * sizeof(GfxTextureParam);
    if (device)
    {
        // The records may sit unaligned in the packed bytes; every program fits the local copy.
        GfxTextureParam local[64];
        std::vector<GfxTextureParam> large;
        GfxTextureParam* textures = local;
        // Up to 64 records are copied to the stack array; the vector allocates only for a larger
        // count.
        if (count > 64)
        {
            large.resize(static_cast<size_t>(count));
            textures = large.data();
        }
        std::memcpy(textures, buffer, bytes);
        device->SetTextures(stage, count, textures);
    }
    // The block is stepped over even when no device is given, so a caller can go on to the buffer
    // records either way.
    return buffer + bytes;
}

// ---- Overriding values ----

namespace
{
void AppendBytes(std::vector<unsigned char>& buffer, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), bytes, bytes + size);
}

void AppendInt(std::vector<unsigned char>& buffer, int32_t value)
{
    AppendBytes(buffer, &value, sizeof(value));
}
} // namespace

void GpuProgramParameters::PrepareOverridingValues(const ShaderPropertySheet& properties,
                                                   std::vector<unsigned char>& buffer) const
{
    using Sheet = ShaderPropertySheet;
    int32_t position = 0;
    for (const ValueParameter& parameter : m_VectorParams)
    {
        // The position advances before any skip, because the record must carry the parameter's
        // place in the full list. If only the third of three vectors is overridden, the record
        // holds 2.
        const int32_t index = position++;
        // An array's base entry is never uploaded: its elements are parameters of their own.
        if (parameter.colCount == 0)
            continue;
        const Prismel::FastPropertyName name(parameter.name.c_str());
        // Sheets keep one-component values (integer ones too) as floats.
        const bool isFloat = parameter.colCount == 1;
        const int32_t offset = properties.FindPropertyOffset(name, isFloat ? Sheet::kFloat : Sheet::kVector);
        if (offset < 0)
            continue;
        const Vector4f value =
            isFloat ? Vector4f(properties.GetFloatValue(offset), 0.0f, 0.0f, 0.0f) : properties.GetVectorValue(offset);
        AppendInt(buffer, index);
        AppendBytes(buffer, &value, sizeof(float) * 4);
    }
    for (const ValueParameter& parameter : m_MatrixParams)
    {
        // Matrices go on counting from where the vectors stopped, skipped vectors included, which
        // matches the positions MakeReady gives out.
        const int32_t index = position++;
        const int32_t offset =
            properties.FindPropertyOffset(Prismel::FastPropertyName(parameter.name.c_str()), Sheet::kMatrix);
        if (offset < 0)
            continue;
        const Matrix4x4f value = properties.GetMatrixValue(offset);
        AppendInt(buffer, index);
        AppendBytes(buffer, value.GetPtr(), sizeof(float) * 16);
    }
    AppendInt(buffer, -1);

    // The count is known only once the records are chosen.
    const size_t countAt = buffer.size();
    // The place of the count is kept as an offset, not a pointer, since the appends below may move
    // the buffer's storage.
    AppendInt(buffer, 0);
    int32_t count = 0;
    for (const TextureParameter& parameter : m_TextureParams)
    {
        const int32_t offset =
            properties.FindPropertyOffset(Prismel::FastPropertyName(parameter.name.c_str()), Sheet::kTexture);
        if (offset < 0)
            continue;
        const Prismel::TexEnv& texEnv = properties.GetTextureProperty(offset).texEnv;
        // An unset slot is not an override, and neither is a texture of another dimension, unless
        // the parameter accepts any. Such slots are left out of the count, so whatever is already
        // bound is not replaced from here.
        if (texEnv.m_TextureID.m_ID == 0)
            continue;
        if (parameter.dimension != kTexDimAny && texEnv.m_TexDim != parameter.dimension)
            continue;
        GfxTextureParam record;
        record.textureIndex = parameter.index;
        record.samplerIndex = parameter.samplerIndex;
        record.texture = texEnv.m_TextureID;
        AppendBytes(buffer, &record, sizeof(record));
        ++count;
    }
    std::memcpy(buffer.data() + countAt, &count, sizeof(count));
    // This stands where the buffer records would begin and ends that list at once. A sheet that
    // overrides one float and nothing else gives 4 + 16 + 4 + 4 + 4 = 32 bytes.
    AppendInt(buffer, -1);
}

// ---- Packed values ----

namespace
{
bool NeedsPatch(const Prismel::shaderprops::PropertyLocation& location)
{
    // A value from any other source, such as the local sheet, is not recorded.
    return location.source == Prismel::shaderprops::kSourceGlobal ||
           location.source == Prismel::shaderprops::kSourceBuiltin ||
           location.source == Prismel::shaderprops::kSourceNowhere;
}

void RecordPatch(GfxPatchInfo* patches, GfxPatchInfo::Kind kind, const Prismel::shaderprops::PropertyLocation& location,
                 Prismel::FastPropertyName name, size_t at, int baseOffset, int textureIndex = 0, int samplerIndex = 0)
{
    if (!patches || !NeedsPatch(location))
        return;
    GfxPatch patch;
    patch.sourceOffset = location.source == Prismel::shaderprops::kSourceNowhere ? -1 : location.offset;
    patch.name = name;
    // The offset counts from the start of the caller's buffer, not of this block. With 100 bytes
    // already in the buffer, a value at 4 in the block and a base of 200, it is 304.
    patch.bufferOffset = static_cast<int>(at) + baseOffset;
    patch.textureIndex = textureIndex;
    patch.samplerIndex = samplerIndex;
    patches->patches[kind].push_back(patch);
}
} // namespace

// UpdatePackPlan sizes its template with this result and writes into it unchecked, so both must
// count the same fields. One float, one matrix and one buffer take 12 + 20 + 68 + 8 = 108 bytes;
// each texture adds one GfxTextureParam.
size_t GpuProgramParameters::GetPackedValuesSize() const
{
    size_t size = sizeof(int32_t) * 3; // the value list's end, the texture count, the buffers' end
    for (const std::vector<ValueParameter>* list : {&m_VectorParams, &m_MatrixParams})
        for (const ValueParameter& parameter : *list)
            size += sizeof(int32_t) + (parameter.isMatrix || parameter.arraySize > 1 ? 64 : 16);
    size += m_TextureParams.size() * sizeof(GfxTextureParam);
    size += m_BufferParams.size() * sizeof(int32_t) * 2;
    return size;
}

// ---- Offsets cache ----

const Prismel::shaderprops::SheetOffsets* SheetOffsetsCache::Find(uint64_t localStamp, uint64_t globalStamp,
                                                                  size_t count) const
{
    for (const Entry& entry : m_Entries)
    {
        // The count is compared too, because the caller indexes the result by step and would read
        // past a shorter list.
        if (entry.valid && entry.localStamp == localStamp && entry.globalStamp == globalStamp &&
            entry.offsets.size() == count)
            return entry.offsets.data();
    }
    return nullptr;
}

Prismel::shaderprops::SheetOffsets* SheetOffsetsCache::Add(uint64_t localStamp, uint64_t globalStamp, size_t count)
{
    Entry& entry = m_Entries[m_Next];
    // Slots are reused in the order they were filled, whether or not they were hit since: the
    // fifth distinct pair of stamps replaces the first.
    m_Next = (m_Next + 1) % kEntryCount;
    // The entry counts as valid before it has contents, and the resize may keep values of the pair
    // it replaces. The caller must therefore fill all `count` offsets before the next Find.
    entry.valid = true;
    entry.localStamp = localStamp;
    entry.globalStamp = globalStamp;
    entry.offsets.resize(count);
    return entry.offsets.data();
}

namespace
{
// Tokens start at 1 because 0 means an unclaimed cache in m_Owner and a thread without a token
// below.
std::atomic<uint64_t> s_NextThreadToken{1};

// A number of the calling thread that no other thread ever has, not even after it ends.
uint64_t ThisThreadToken()
{
    thread_local uint64_t token = 0;
    // The token is drawn on a thread's first call and kept in thread-local storage. Relaxed order
    // is enough, as the number only has to be unique and publishes no other data.
    if (token == 0)
        token = s_NextThreadToken.fetch_add(1, std::memory_order_relaxed);
    return token;
}
} // namespace

void SheetOffsetsCache::Invalidate()
{
    // The owner is kept, so the claiming thread goes on using the cache, and the offset vectors
    // keep their storage for the next Add.
    for (Entry& entry : m_Entries)
        entry.valid = false;
}

void GpuProgramParameters::UpdatePackPlan()
{
    m_PackedSize = GetPackedValuesSize();
    // Zeroing the whole block supplies the padding: a float writes only 4 of its 16 bytes, and the
    // other 12 come from here.
    m_PackTemplate.assign(m_PackedSize, 0);
    std::vector<PackStep> byKind[GfxPatchInfo::kKindCount];
    size_t at = 0;
    auto put = [&](const auto& value)
    {
        std::memcpy(m_PackTemplate.data() + at, &value, sizeof(value));
        at += sizeof(value);
    };
    // Records the current offset without moving it; the code at each call must then advance past
    // the value. Swapping the two would aim the step at the following field.
    auto step = [&](GfxPatchInfo::Kind kind, Prismel::FastPropertyName name, size_t parameter)
    {
        PackStep added;
        added.at = static_cast<uint32_t>(at);
        added.kind = kind;
        added.parameter = static_cast<uint32_t>(parameter);
        added.nameId = name;
        byKind[kind].push_back(added);
    };
    int32_t position = 0;
    for (const std::vector<ValueParameter>* list : {&m_VectorParams, &m_MatrixParams})
        for (const ValueParameter& parameter : *list)
        {
            // A float followed by a vector puts position 0 at byte 0 with its value at 4, then
            // position 1 at byte 20 with its value at 24, and the end mark at 40.
            put(position++);
            if (parameter.isMatrix || parameter.arraySize > 1)
                step(GfxPatchInfo::kMatrix, parameter.nameId, 0), at += sizeof(float) * 16;
            else
                step(parameter.colCount == 1 ? GfxPatchInfo::kFloat : GfxPatchInfo::kVector, parameter.nameId, 0),
                    at += sizeof(float) * 4;
        }
    const int32_t end = -1;
    put(end);
    put(static_cast<int32_t>(m_TextureParams.size()));
    for (size_t i = 0; i < m_TextureParams.size(); ++i)
    {
        const TextureParameter& parameter = m_TextureParams[i];
        // The step points at the start of the record, not at its texture field, so PrepareValues
        // adds the field's offset when it writes the texture.
        step(GfxPatchInfo::kTexture, parameter.nameId, i);
        GfxTextureParam record;
        record.textureIndex = parameter.index;
        record.samplerIndex = parameter.samplerIndex;
        put(record);
    }
    for (size_t i = 0; i < m_BufferParams.size(); ++i)
    {
        put(static_cast<int32_t>(i));
        // The step is taken between the two writes, so it points at the id, which stays 0 in the
        // template until PrepareValues fills it.
        step(GfxPatchInfo::kBuffer, m_BufferNameIds[i], i);
        put(int32_t(0));
    }
    put(end);
    // Kind by kind, each in packing order: every kind's values land at their own offsets and
    // its patches keep their order, so one plain loop per kind serves.
    m_PackSteps.clear();
    // Each end is a running total over the kinds. Two floats, one vector and three textures give
    // 2, 3, 3, 6, 6; a kind without steps repeats the previous end, so its loop does nothing.
    for (int kind = 0; kind < GfxPatchInfo::kKindCount; ++kind)
    {
        m_PackSteps.insert(m_PackSteps.end(), byKind[kind].begin(), byKind[kind].end());
        m_PackKindEnd[kind] = static_cast<uint32_t>(m_PackSteps.size());
    }
}

void GpuProgramParameters::PrepareValues(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                         std::vector<unsigned char>& buffer, int baseOffset, GfxPatchInfo* patches,
                                         bool* missingTexture)
{
    namespace props = Prismel::shaderprops;
    using Sheet = ShaderPropertySheet;
    // The entries must follow the order of GfxPatchInfo::Kind, as a step's kind is the index.
    static constexpr Sheet::PropertyType kTypeOfStep[GfxPatchInfo::kKindCount] = {
        Sheet::kFloat, Sheet::kVector, Sheet::kMatrix, Sheet::kTexture, Sheet::kComputeBuffer};
    // This must come before the step count is read and the template copied, since it may rebuild
    // both.
    MakeReady();
    // Where every name sits, one entry per step of the plan: kept from an earlier call with
    // sheets of the same structure, or found now (and kept).
    const size_t count = m_PackSteps.size();
    const uint64_t localStamp = local ? local->GetStructureStamp() : 0;
    const uint64_t globalStamp = global ? global->GetStructureStamp() : 0;
    const bool cached = m_OffsetsCache.ClaimForThisThread(ThisThreadToken());
    const props::SheetOffsets* offsets = cached ? m_OffsetsCache.Find(localStamp, globalStamp, count) : nullptr;
    // Declared outside the branch because `offsets` may point into it until the end of the method.
    std::vector<props::SheetOffsets> uncached;
    if (!offsets)
    {
        props::SheetOffsets* found = nullptr;
        if (cached)
            found = m_OffsetsCache.Add(localStamp, globalStamp, count);
        else
        {
            uncached.resize(count);
            found = uncached.data();
        }
        for (size_t i = 0; i < count; ++i)
            found[i] = props::FindSheetOffsets(local, global, m_PackSteps[i].nameId, kTypeOfStep[m_PackSteps[i].kind]);
        offsets = found;
    }

    // The fixed bytes (positions, list ends, texture units, zero padding) come from the
    // layout's template in one copy; only the values are written over it.
    const size_t start = buffer.size();
    buffer.insert(buffer.end(), m_PackTemplate.begin(), m_PackTemplate.end());
    // The pointer is taken after the insert, which may move the storage. Nothing below grows the
    // buffer, so it stays valid for all the writes.
    unsigned char* const block = buffer.data() + start;
    // A value the material holds itself is copied straight from its sheet: that is what the
    // getters would give, and it is never patched. Everything else goes through the getters.
    const unsigned char* const localValues = local ? local->GetValueData() : nullptr;
    const PackStep* const steps = m_PackSteps.data();
    // Read once: the copies below could alias anything as far as the compiler knows.
    uint32_t ends[GfxPatchInfo::kKindCount];
    std::memcpy(ends, m_PackKindEnd, sizeof(ends));
    // One counter runs through all five loops, so they must stay in the order of the kinds: each
    // starts where the one before it ended.
    size_t i = 0;
    // One kind of value: `Bytes` copied from the material's own sheet where it holds the value,
    // else what the getter finds (recorded for patching). A float's padding is the template's.
    auto values = [&]<size_t Bytes>(uint32_t kindEnd, GfxPatchInfo::Kind kind, auto get)
    {
        for (; i < kindEnd; ++i)
        {
            // An offset of 0 is a real place in the sheet; only a negative one means the sheet
            // lacks the value. Without a local sheet localValues is null, so this copy relies on
            // the offset being negative then.
            if (offsets[i].local >= 0)
            {
                std::memcpy(block + steps[i].at, localValues + offsets[i].local, Bytes);
                continue;
            }
            props::PropertyLocation location;
            const auto value = get(offsets[i], steps[i].nameId, location);
            static_assert(sizeof(value) == Bytes, "a value fills its packed slot");
            std::memcpy(block + steps[i].at, &value, Bytes);
            RecordPatch(patches, kind, location, steps[i].nameId, start + steps[i].at, baseOffset);
        }
    };
    values.operator()<sizeof(float)>(
        ends[GfxPatchInfo::kFloat], GfxPatchInfo::kFloat,
        [&](const props::SheetOffsets& o, Prismel::FastPropertyName name, props::PropertyLocation& location)
        { return props::GetFloat(local, global, o, name, location); });
    values.operator()<sizeof(Vector4f)>(
        ends[GfxPatchInfo::kVector], GfxPatchInfo::kVector,
        [&](const props::SheetOffsets& o, Prismel::FastPropertyName name, props::PropertyLocation& location)
        { return props::GetVector(local, global, o, name, location); });
    values.operator()<sizeof(Matrix4x4f)>(
        ends[GfxPatchInfo::kMatrix], GfxPatchInfo::kMatrix,
        [&](const props::SheetOffsets& o, Prismel::FastPropertyName name, props::PropertyLocation& location)
        { return props::GetMatrix(local, global, o, name, location); });
    for (; i < ends[GfxPatchInfo::kTexture]; ++i)
    {
        const TextureParameter& parameter = m_TextureParams[steps[i].parameter];
        // The unit and sampler are the template's; only the texture is written.
        unsigned char* const texture = block + steps[i].at + offsetof(GfxTextureParam, texture);
        if (offsets[i].local >= 0)
        {
            // The material's own slot, when it has a texture that fits: as the getter finds it.
            Prismel::TexEnv own;
            std::memcpy(static_cast<void*>(&own), localValues + offsets[i].local, sizeof(own));
            // An empty slot or one of the wrong dimension does not end the search: the getter
            // below still gets its chance to find a texture elsewhere.
            if (own.m_TextureID.m_ID != 0 && (parameter.dimension == kTexDimAny || own.m_TexDim == parameter.dimension))
            {
                std::memcpy(texture, &own.m_TextureID, sizeof(own.m_TextureID));
                continue;
            }
        }
        props::PropertyLocation location;
        const Prismel::TexEnv texEnv =
            props::GetTexEnv(local, global, offsets[i], steps[i].nameId, parameter.dimension, location);
        std::memcpy(texture, &texEnv.m_TextureID, sizeof(texEnv.m_TextureID));
        // What the getter returned is still written, but no patch is recorded, unlike for the
        // other kinds. The flag is only ever set to true, so the caller must clear it first and
        // can gather it over several calls.
        if (location.source == props::kSourceNowhere)
        {
            if (missingTexture)
                *missingTexture = true;
            continue;
        }
        Prismel::FastPropertyName patchName = steps[i].nameId;
        // A built-in texture is replayed by its number, marked as a texture slot.
        if (location.source == props::kSourceBuiltin)
            patchName.index = static_cast<int>(Prismel::kBuiltinTexEnvBits | static_cast<uint32_t>(location.offset));
        // The recorded offset is that of the whole record, and the unit and sampler go along with
        // it, so the patch describes the full GfxTextureParam.
        RecordPatch(patches, GfxPatchInfo::kTexture, location, patchName, start + steps[i].at, baseOffset,
                    parameter.index, parameter.samplerIndex);
    }
    for (; i < ends[GfxPatchInfo::kBuffer]; ++i)
    {
        props::PropertyLocation location;
        // Buffers have no direct copy from the local sheet; the getter handles each one, and
        // RecordPatch drops those whose source needs no patch.
        const ComputeBufferID id = props::GetComputeBuffer(local, global, offsets[i], steps[i].nameId, location);
        std::memcpy(block + steps[i].at, &id.m_ID, sizeof(id.m_ID));
        RecordPatch(patches, GfxPatchInfo::kBuffer, location, steps[i].nameId, start + steps[i].at, baseOffset);
    }
}
