/*
 * Stores properties as parallel name, offset and flag arrays grouped by kind, with the values
 * packed in one byte buffer and a hash index for lookups by name and kind. A setter first detaches
 * from adopted storage, then finds or appends the property, then writes its bytes at its offset.
 * Adding inserts into the kind's range of the arrays but appends to the value buffer, so offsets
 * stay valid while indices and pointers may not. A texture is a record holding offsets of
 * companion vectors in the same buffer. The sheet can also adopt a flat block without copying.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ParserTextureProperty.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash2.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using SheetName = Prismel::FastPropertyName;

// Bytes per value, indexed by PropertyType, so the order must follow that enum. Each size is a
// multiple of 4, which keeps every appended offset 4-byte aligned.
const int32_t kSheetValueSizes[ShaderPropertySheet::kPropertyTypeCount] = {4, 16, 64, 28, 4};
const uint32_t kSheetHashSeed = 0x9747B28Cu;
const size_t kSheetBoundariesBytes = sizeof(int32_t) * (ShaderPropertySheet::kPropertyTypeCount + 1);

bool SheetInLinearSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Rounds up to a multiple of 4 so that the values after the flags in a flat block stay aligned: 5
// flags take 8 bytes, 4 take 4, and 0 take none.
size_t SheetPaddedFlagsSize(size_t count)
{
    return (count + 3) & ~size_t(3);
}

// A vector offset that reads 16 bytes inside a value buffer of that size.
bool SheetVectorOffsetValid(int32_t offset, size_t valueSize)
{
    // The sign is tested first because the cast would turn a negative offset into a huge one. In a
    // 48-byte buffer 32 is the last offset accepted, since 32 + 16 = 48.
    return offset >= 0 && (offset & 3) == 0 && static_cast<size_t>(offset) + 16 <= valueSize;
}

// Colour conversions of x, y and z: alpha never converts.
Vector4f SheetGammaToLinearXYZ(Vector4f v)
{
    v.x = GammaToLinearSpace(v.x);
    v.y = GammaToLinearSpace(v.y);
    v.z = GammaToLinearSpace(v.z);
    return v;
}

Vector4f SheetLinearToGammaXYZ(Vector4f v)
{
    v.x = LinearToGammaSpace(v.x);
    v.y = LinearToGammaSpace(v.y);
    v.z = LinearToGammaSpace(v.z);
    return v;
}

// Copies the elements into a fresh array under the same memory label and swaps it in. The array
// that referred to the adopted storage then dies with the local, which leaves that storage
// untouched.
template<class T, size_t Align>
void SheetTakeOwnership(dynamic_array<T, Align>& array)
{
    dynamic_array<T, Align> owned(array, array.get_memory_label());
    array.swap(owned);
}
} // namespace

namespace
{
// 0 is never handed out: callers may keep it for "no sheet".
std::atomic<uint64_t> s_NextSheetStructureStamp{1};
} // namespace

// Gives the sheet a new stamp after a change to which properties exist or where they lie. Writing
// a value to an existing property takes no stamp, so an unchanged stamp says nothing about the
// values.
void ShaderPropertySheet::NoteStructureChanged()
{
    // One counter serves all sheets, so two sheets never share a stamp, not even a copy and its
    // source. Relaxed order is enough because only the uniqueness of the number matters, not its
    // order against other memory.
    m_StructureStamp = s_NextSheetStructureStamp.fetch_add(1, std::memory_order_relaxed);
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label)
    : m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label), m_NameIndex(label)
{
    NoteStructureChanged();
}

// Copies the contents under the new label, so the copy owns its arrays even when the source has
// adopted storage.
ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label, const ShaderPropertySheet& other)
    : m_Names(other.m_Names, label), m_Offsets(other.m_Offsets, label), m_Flags(other.m_Flags, label),
      m_Values(other.m_Values, label), m_Hash(other.m_Hash), m_NameIndex(label)
{
    std::memcpy(m_TypeBoundaries, other.m_TypeBoundaries, sizeof(m_TypeBoundaries));
    // The index is derived data: it is rebuilt from the copied names and boundaries, which must
    // therefore be in place before this call.
    RebuildNameIndex();
    NoteStructureChanged();
}

// The arrays free what they own and only forget adopted storage.
ShaderPropertySheet::~ShaderPropertySheet() = default;

// Must run before any write to the arrays, because adopted storage belongs to someone else. Names,
// order and offsets are unchanged, so the name index and the stamp stay right, but pointers and
// references into the old buffers no longer lead to this sheet's data.
void ShaderPropertySheet::DetachFromExternal()
{
    if (!m_External)
        return;
    SheetTakeOwnership(m_Names);
    SheetTakeOwnership(m_Offsets);
    SheetTakeOwnership(m_Flags);
    SheetTakeOwnership(m_Values);
    m_External = false;
}

// The pointer lasts until the value buffer next moves, which adding a property can cause. Writes
// through it change neither the hash nor the stamp.
uint8_t* ShaderPropertySheet::GetWritableValueData()
{
    DetachFromExternal();
    return m_Values.data();
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    if (&other == this)
        return;
    // Assigning into adopted arrays would write to storage the sheet does not own, so they are let
    // go first. Their contents are replaced anyway, which makes a detaching copy needless.
    if (m_External)
        Clear(false);
    std::memcpy(m_TypeBoundaries, other.m_TypeBoundaries, sizeof(m_TypeBoundaries));
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Offsets.assign(other.m_Offsets.begin(), other.m_Offsets.end());
    m_Flags.assign(other.m_Flags.begin(), other.m_Flags.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    // Takes over the stored hash as it stands, whether or not it matches the values at this
    // moment.
    m_Hash = other.m_Hash;
    RebuildNameIndex();
    NoteStructureChanged();
}

// Empties the sheet and takes a new stamp even if it was empty before. With keepMemory the arrays
// keep their capacity for refilling, unless they are adopted, in which case they are dropped.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    NoteStructureChanged();
    std::memset(m_TypeBoundaries, 0, sizeof(m_TypeBoundaries));
    m_Hash = 0;
    // A mask of 0 means that there is no index, so it must be reset whenever the slots are
    // emptied.
    m_NameIndexMask = 0;
    m_NameIndexShift = 0;
    // Adopted storage cannot be kept for refilling: it is not the sheet's to write.
    if (keepMemory && !m_External)
    {
        m_Names.clear();
        m_Offsets.clear();
        m_Flags.clear();
        m_Values.clear();
        m_NameIndex.clear();
        return;
    }
    m_Names.clear_dealloc();
    m_Offsets.clear_dealloc();
    m_Flags.clear_dealloc();
    m_Values.clear_dealloc();
    m_NameIndex.clear_dealloc();
    m_External = false;
}

// Reserves the per-property arrays only. The value buffer still grows as properties are added,
// since its size depends on their kinds.
void ShaderPropertySheet::ReservePropertyCount(size_t count)
{
    DetachFromExternal();
    m_Names.reserve(count);
    m_Offsets.reserve(count);
    m_Flags.reserve(count);
}

// ---- Name index ----

namespace
{
// Larger sheets (only ever adopted from a malformed block) fall back to the scan.
const int kSheetMaxIndexedCount = 1 << 27;

// Slots for count names: a power of two at least twice the count, so probes stay short.
uint32_t SheetNameIndexBits(int count)
{
    // Starts at 32 slots. A count of 16 still fits, as 2 * 16 = 32, while 17 needs 34 and gets 64
    // slots.
    uint32_t bits = 5;
    while ((1u << bits) < 2u * static_cast<uint32_t>(count))
        ++bits;
    return bits;
}
} // namespace

// Builds the index from the names, offsets and boundaries, all of which must already be final.
// Below the minimum count or above the maximum it only marks the index as absent.
void ShaderPropertySheet::RebuildNameIndex()
{
    const int count = GetPropertyCount();
    if (count < kNameIndexMinCount || count > kSheetMaxIndexedCount)
    {
        m_NameIndexMask = 0;
        m_NameIndexShift = 0;
        return;
    }
    const uint32_t bits = SheetNameIndexBits(count);
    // The table is at most half full, so a probe always meets an empty slot and ends. Index -1 in
    // the empty slots also matters to NoteNameInserted, which must not shift them.
    m_NameIndex.assign(size_t(1) << bits, NameSlot{kEmptyNameSlot, -1, -1});
    m_NameIndexMask = (1u << bits) - 1;
    // Keeps the top bits of a 32-bit hash as the slot position: with 64 slots bits is 6 and the
    // shift is 26, which gives positions 0 to 63.
    m_NameIndexShift = 32 - bits;
    // Walks the properties in ascending order, so among repeated names of one kind the lowest
    // index enters first and stays.
    for (int type = 0; type < kPropertyTypeCount; ++type)
    {
        for (int i = m_TypeBoundaries[type]; i < m_TypeBoundaries[type + 1]; ++i)
            InsertNameSlot(m_Names[i].index, type, i);
    }
}

// Open addressing with linear probing: starts at the hashed slot and steps on, wrapping at the end
// of the table. The key joins name and kind, so one name may have an entry in each kind. The
// caller must make sure a free slot exists, or the loop would not end.
void ShaderPropertySheet::InsertNameSlot(int32_t name, int32_t type, int index)
{
    const uint64_t key = NameSlotKey(name, type);
    uint32_t pos = NameSlotHash(name, type) >> m_NameIndexShift;
    for (;;)
    {
        NameSlot& slot = m_NameIndex[pos];
        if (slot.key == kEmptyNameSlot)
        {
            // The offset is stored beside the index, so m_Offsets must already hold this
            // property's entry.
            slot = NameSlot{key, index, m_Offsets[index]};
            return;
        }
        // A repeated name keeps its first property, as the scan finds it first.
        if (slot.key == key)
            return;
        pos = (pos + 1) & m_NameIndexMask;
    }
}

// Brings the index up to date after one insertion, and expects the arrays and boundaries to
// include the new property already. Shifting the stored indices in place avoids rehashing every
// name while the table still has room.
void ShaderPropertySheet::NoteNameInserted(int index, PropertyType type)
{
    const int count = GetPropertyCount();
    // Rebuilds when there is no index yet or the table would be more than half full. With 32 slots
    // the 16th property still fits (32 > 32 is false), while the 17th gives 34 > 32 and leads to a
    // larger table.
    if (m_NameIndexMask == 0 || 2u * static_cast<uint32_t>(count) > m_NameIndexMask + 1 ||
        count > kSheetMaxIndexedCount)
    {
        RebuildNameIndex();
        return;
    }
    // Every property from index on moved up by one; empty slots hold -1.
    for (NameSlot& slot : m_NameIndex)
    {
        if (slot.index >= index)
            ++slot.index;
    }
    // Comes after the shift, or the new slot would itself be moved up by one.
    InsertNameSlot(m_Names[index].index, type, index);
}

// ---- Lookup ----

bool ShaderPropertySheet::HasProperty(SheetName name) const
{
    // Scans names of every kind, because the index can only be asked about a name together with
    // one kind. The cost grows with the number of properties.
    for (const SheetName& n : m_Names)
    {
        if (n.index == name.index)
            return true;
    }
    return false;
}

// The offset must come from a successful lookup: a negative or foreign one is not checked here.
float ShaderPropertySheet::GetFloatValue(int32_t offset) const
{
    float value;
    std::memcpy(&value, m_Values.data() + offset, sizeof(value));
    return value;
}

Matrix4x4f ShaderPropertySheet::GetMatrixValue(int32_t offset) const
{
    return Matrix4x4f(reinterpret_cast<const float*>(m_Values.data() + offset));
}

// The reference points into the value buffer, so it must not be kept across a call that may add a
// property.
const ShaderPropertySheet::TextureProperty& ShaderPropertySheet::GetTextureProperty(int32_t offset) const
{
    return *reinterpret_cast<const TextureProperty*>(m_Values.data() + offset);
}

ComputeBufferID ShaderPropertySheet::GetComputeBufferValue(int32_t offset) const
{
    ComputeBufferID id;
    std::memcpy(&id, m_Values.data() + offset, sizeof(id));
    return id;
}

// A negative offset means the texture has no such companion, and the identity placement is
// returned: scale 1, 1 and offset 0, 0.
Vector4f ShaderPropertySheet::GetTextureScaleAndOffsetValue(int32_t offset) const
{
    return offset < 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : GetVectorValue(offset);
}

// Takes a property index, not a value offset, because it needs the flags too. Colours are held in
// linear form when the linear colour space is active, and this undoes the conversion made by
// SetFloat.
float ShaderPropertySheet::GetFloatValueInsRGBSpace(int index) const
{
    const float value = GetFloatValue(m_Offsets[index]);
    return (m_Flags[index] & kColorFlag) && SheetInLinearSpace() ? LinearToGammaSpace(value) : value;
}

Vector4f ShaderPropertySheet::GetVectorValueInsRGBSpace(int index) const
{
    const Vector4f value = GetVectorValue(m_Offsets[index]);
    return (m_Flags[index] & kColorFlag) && SheetInLinearSpace() ? SheetLinearToGammaXYZ(value) : value;
}

// ---- Setters ----

int32_t ShaderPropertySheet::AddNewProperty(SheetName name, PropertyType type, int32_t size, uint8_t flags)
{
    // Adds a property without checking whether the name exists, so callers look it up first when
    // they want one entry per name. The new bytes are zero, and the returned offset stays valid as
    // later properties are added.
    DetachFromExternal();
    // The end of the kind's range. With boundaries 0, 2, 3, 3, 3, 3 a new property of kind 0 goes
    // in at index 2, and the boundaries become 0, 3, 4, 4, 4, 4.
    const size_t index = static_cast<size_t>(m_TypeBoundaries[type + 1]);
    const int32_t offset = static_cast<int32_t>(m_Values.size());
    m_Names.insert(m_Names.begin() + index, name);
    m_Offsets.insert(m_Offsets.begin() + index, offset);
    m_Flags.insert(m_Flags.begin() + index, flags);
    // Every later kind begins one place further on, while the start of this kind stays where it
    // is.
    for (int k = type + 1; k <= kPropertyTypeCount; ++k)
        ++m_TypeBoundaries[k];
    m_Values.resize_initialized(m_Values.size() + static_cast<size_t>(size), 0, true);
    // Needs the arrays and boundaries updated above, because it reads the new count, name and
    // offset.
    NoteNameInserted(static_cast<int>(index), type);
    NoteStructureChanged();
    return offset;
}

void ShaderPropertySheet::StoreVector(int32_t offset, const Vector4f& value)
{
    std::memcpy(m_Values.data() + offset, &value, sizeof(value));
}

// Finds or adds the float and writes it, converting to linear when the property is a colour and
// the linear space is active. The colour flag sticks: once set, later calls with isColor false
// still convert.
void ShaderPropertySheet::SetFloat(SheetName name, float value, bool isColor)
{
    DetachFromExternal();
    int index = FindPropertyIndex(name, kFloat);
    if (index < 0)
    {
        AddNewProperty(name, kFloat, kSheetValueSizes[kFloat], isColor ? kColorFlag : 0);
        // New properties go to the end of their kind's range, so the last index of that range is
        // the one just added.
        index = m_TypeBoundaries[kFloat + 1] - 1;
    }
    else if (isColor)
        m_Flags[index] |= kColorFlag;
    if ((m_Flags[index] & kColorFlag) && SheetInLinearSpace())
        value = GammaToLinearSpace(value);
    std::memcpy(m_Values.data() + m_Offsets[index], &value, sizeof(value));
}

void ShaderPropertySheet::SetVector(SheetName name, const Vector4f& value, bool isColor)
{
    DetachFromExternal();
    int index = FindPropertyIndex(name, kVector);
    if (index < 0)
    {
        AddNewProperty(name, kVector, kSheetValueSizes[kVector], isColor ? kColorFlag : 0);
        index = m_TypeBoundaries[kVector + 1] - 1;
    }
    else if (isColor)
        m_Flags[index] |= kColorFlag;
    // Decided from the stored flag rather than the argument, so a vector already marked as a
    // colour is converted whatever the caller passes.
    const bool convert = (m_Flags[index] & kColorFlag) && SheetInLinearSpace();
    StoreVector(m_Offsets[index], convert ? SheetGammaToLinearXYZ(value) : value);
}

// Changes one component and keeps the other three. The initial value is used only when the vector
// does not exist yet, and a component outside 0 to 3 is ignored without creating anything.
void ShaderPropertySheet::SetVectorIndexed(SheetName name, int component, float value, const Vector4f& initial,
                                           bool isColor)
{
    if (component < 0 || component > 3)
        return;
    DetachFromExternal();
    const bool linear = SheetInLinearSpace();
    int index = FindPropertyIndex(name, kVector);
    if (index < 0)
    {
        const int32_t offset = AddNewProperty(name, kVector, kSheetValueSizes[kVector], isColor ? kColorFlag : 0);
        index = m_TypeBoundaries[kVector + 1] - 1;
        // The initial value is stored in the same space as a colour set through SetVector, so the
        // component written below joins three others already converted.
        StoreVector(offset, isColor && linear ? SheetGammaToLinearXYZ(initial) : initial);
    }
    else if (isColor)
        m_Flags[index] |= kColorFlag;
    // The alpha component never converts.
    if ((m_Flags[index] & kColorFlag) && linear && component < 3)
        value = GammaToLinearSpace(value);
    // Read back after the possible addition, as the index and offset are known only from here on.
    Vector4f current = GetVectorValue(m_Offsets[index]);
    current[component] = value;
    StoreVector(m_Offsets[index], current);
}

void ShaderPropertySheet::SetMatrix(SheetName name, const Matrix4x4f& value)
{
    DetachFromExternal();
    // Matrices carry no flags and are never converted, so the offset alone is enough and no index
    // is needed.
    int32_t offset = FindPropertyOffset(name, kMatrix);
    if (offset < 0)
        offset = AddNewProperty(name, kMatrix, kSheetValueSizes[kMatrix], 0);
    std::memcpy(m_Values.data() + offset, value.GetPtr(), 64);
}

void ShaderPropertySheet::SetComputeBuffer(SheetName name, ComputeBufferID id)
{
    DetachFromExternal();
    int32_t offset = FindPropertyOffset(name, kComputeBuffer);
    if (offset < 0)
        offset = AddNewProperty(name, kComputeBuffer, kSheetValueSizes[kComputeBuffer], 0);
    std::memcpy(m_Values.data() + offset, &id, sizeof(id));
}

// ---- Textures ----
// Creating a companion adds a vector and may move the value buffer: the texture record is
// always fetched again by its offset after a step that may add properties.

ShaderPropertySheet::TextureProperty& ShaderPropertySheet::TexturePropertyAt(int32_t offset)
{
    return *reinterpret_cast<TextureProperty*>(m_Values.data() + offset);
}

// Returns an offset rather than a reference, because an offset survives the buffer moving when
// companions are added.
int32_t ShaderPropertySheet::GetOrCreateTextureOffset(SheetName name)
{
    const int32_t offset = FindPropertyOffset(name, kTexture);
    return offset >= 0 ? offset : AddTextureFromInfo(name, nullptr);
}

ShaderPropertySheet::TextureProperty& ShaderPropertySheet::GetOrCreateTextureProperty(SheetName name)
{
    // Detaches even when the texture already exists, since the caller receives a reference it can
    // write through.
    DetachFromExternal();
    return TexturePropertyAt(GetOrCreateTextureOffset(name));
}

// Finds or adds the vector named after the texture plus a suffix, so that a texture called
// _MainTex gets _MainTex_ST for "_ST". An existing vector of that name is reused with its value
// untouched and only gains the companion flag.
int32_t ShaderPropertySheet::CreateTextureAuxProperty(SheetName name, const char* suffix)
{
    std::string text = name.GetName();
    text += suffix;
    SheetName auxName;
    // By index: the text is a temporary and must never be queued.
    auxName.index = Prismel::GetFastPropertyIndexByName(text.c_str());
    const int index = FindPropertyIndex(auxName, kVector);
    if (index >= 0)
    {
        m_Flags[index] |= kTextureAuxFlag;
        return m_Offsets[index];
    }
    return AddNewProperty(auxName, kVector, kSheetValueSizes[kVector], kTextureAuxFlag);
}

// Adds a texture record with its three companions and default values. Companions that already
// exist are reset to the defaults as well, and the texture itself is added even if the name is
// already present.
int32_t ShaderPropertySheet::AddTextureFromInfo(SheetName name, const Prismel::ParserTextureProperty* info)
{
    DetachFromExternal();
    TextureProperty record;
    if (info != nullptr)
        record.texEnv = Prismel::TexEnv(*info);
    // The record is built in a local because each companion may move the value buffer. In an empty
    // sheet the three companions land at offsets 0, 16 and 32 and the record at 48, which makes
    // the buffer 76 bytes long.
    record.scaleOffsetValue = CreateTextureAuxProperty(name, "_ST");
    StoreVector(record.scaleOffsetValue, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    record.texelSizeValue = CreateTextureAuxProperty(name, "_TexelSize");
    StoreVector(record.texelSizeValue, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    record.hdrDecodeValue = CreateTextureAuxProperty(name, "_HDR");
    StoreVector(record.hdrDecodeValue, GetTextureDecodeValues(0, 0));
    const int32_t offset = AddNewProperty(name, kTexture, kSheetValueSizes[kTexture], 0);
    TexturePropertyAt(offset) = record;
    return offset;
}

// Adds a whole list of declarations at once. An empty sheet takes a path that gathers the entries
// by kind and writes the arrays in one go. A sheet with contents goes through the single setters.
void ShaderPropertySheet::AddDeclaredProperties(const DeclaredProperty* properties, size_t count)
{
    if (GetPropertyCount() != 0 || !m_Values.empty())
    {
        // Into a filled sheet the setters keep its entries where they are.
        for (size_t i = 0; i < count; ++i)
        {
            const DeclaredProperty& p = properties[i];
            if (p.kind == DeclaredProperty::kDeclaredFloat)
                SetFloat(p.name, p.value.x, p.isColor);
            else if (p.kind == DeclaredProperty::kDeclaredVector)
                SetVector(p.name, p.value, p.isColor);
            else
                AddTextureFromInfo(p.name, p.texture);
        }
        return;
    }
    DetachFromExternal();
    // Each kind's entries in the order they are added, values at offsets in the order of
    // addition, and the first entry of each name and kind for the lookups: what the setters
    // would leave, without moving anything per property.
    struct Entry
    {
        SheetName name;
        int32_t offset;
        uint8_t flags;
    };
    // Offsets follow the order of declaration while the arrays follow kind. A float, a texture and
    // another float get offsets 0, then 4, 20, 36 for the companions and 52 for the record, then
    // 80, yet the two floats end up side by side in m_Names.
    std::vector<Entry> entries[kPropertyTypeCount];
    std::unordered_map<uint64_t, uint32_t> first; // name and kind -> entry of that kind
    first.reserve(count * 2);
    const bool linear = SheetInLinearSpace();
    // Stands in for the sheet's own lookup, whose index knows nothing of these entries until the
    // end. The pointer is valid only until the next entry of that kind is added.
    auto find = [&](SheetName name, PropertyType type) -> Entry*
    {
        const auto it = first.find(NameSlotKey(name.index, type));
        return it != first.end() ? &entries[type][it->second] : nullptr;
    };
    auto add = [&](SheetName name, PropertyType type, uint8_t flags) -> Entry&
    {
        const int32_t offset = static_cast<int32_t>(m_Values.size());
        m_Values.resize_initialized(m_Values.size() + static_cast<size_t>(kSheetValueSizes[type]), 0, true);
        // emplace leaves an existing key alone, so a repeated name still resolves to its first
        // entry, the same rule as in InsertNameSlot.
        first.emplace(NameSlotKey(name.index, type), static_cast<uint32_t>(entries[type].size()));
        entries[type].push_back(Entry{name, offset, flags});
        return entries[type].back();
    };
    auto findOrAdd = [&](SheetName name, PropertyType type, bool isColor) -> Entry&
    {
        Entry* e = find(name, type);
        if (e == nullptr)
            return add(name, type, isColor ? kColorFlag : 0);
        if (isColor)
            e->flags |= kColorFlag;
        return *e;
    };
    // Local counterpart of CreateTextureAuxProperty, working on the gathered entries. It returns
    // an offset, which stays good when the vector of entries reallocates.
    auto aux = [&](SheetName name, const char* suffix) -> int32_t
    {
        std::string text = name.GetName();
        text += suffix;
        SheetName auxName;
        auxName.index = Prismel::GetFastPropertyIndexByName(text.c_str());
        if (Entry* e = find(auxName, kVector))
        {
            e->flags |= kTextureAuxFlag;
            return e->offset;
        }
        return add(auxName, kVector, kTextureAuxFlag).offset;
    };
    for (size_t i = 0; i < count; ++i)
    {
        const DeclaredProperty& p = properties[i];
        if (p.kind == DeclaredProperty::kDeclaredFloat)
        {
            // The reference is used before anything else is added, so no reallocation can come
            // between.
            const Entry& e = findOrAdd(p.name, kFloat, p.isColor);
            const float value = (e.flags & kColorFlag) && linear ? GammaToLinearSpace(p.value.x) : p.value.x;
            std::memcpy(m_Values.data() + e.offset, &value, sizeof(value));
        }
        else if (p.kind == DeclaredProperty::kDeclaredVector)
        {
            const Entry& e = findOrAdd(p.name, kVector, p.isColor);
            StoreVector(e.offset, (e.flags & kColorFlag) && linear ? SheetGammaToLinearXYZ(p.value) : p.value);
        }
        else
        {
            TextureProperty record;
            if (p.texture != nullptr)
                record.texEnv = Prismel::TexEnv(*p.texture);
            record.scaleOffsetValue = aux(p.name, "_ST");
            StoreVector(record.scaleOffsetValue, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
            record.texelSizeValue = aux(p.name, "_TexelSize");
            StoreVector(record.texelSizeValue, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
            record.hdrDecodeValue = aux(p.name, "_HDR");
            StoreVector(record.hdrDecodeValue, GetTextureDecodeValues(0, 0));
            // Added without a lookup, as in AddTextureFromInfo, so a texture declared twice gives
            // two records and lookups find the first.
            const int32_t offset = add(p.name, kTexture, 0).offset;
            TexturePropertyAt(offset) = record;
        }
    }
    m_Names.clear();
    m_Offsets.clear();
    m_Flags.clear();
    // Joins the gathered kinds in enum order, each boundary being the number of names written so
    // far. A kind with no entries gets equal start and end boundaries.
    m_TypeBoundaries[0] = 0;
    for (int type = 0; type < kPropertyTypeCount; ++type)
    {
        for (const Entry& e : entries[type])
        {
            m_Names.push_back(e.name);
            m_Offsets.push_back(e.offset);
            m_Flags.push_back(e.flags);
        }
        m_TypeBoundaries[type + 1] = static_cast<int32_t>(m_Names.size());
    }
    // Index and stamp are updated once here, in place of once per property as the setters would
    // do.
    RebuildNameIndex();
    NoteStructureChanged();
}

// Creates the companion only if the record has none, marked by a negative offset. The pointer to
// member chooses which of the record's offsets is filled in. A companion created here is zero
// until the caller stores a value.
void ShaderPropertySheet::EnsureTextureCompanion(int32_t textureOffset, SheetName name,
                                                 int32_t TextureProperty::*companion, const char* suffix)
{
    if (TexturePropertyAt(textureOffset).*companion >= 0)
        return;
    const int32_t created = CreateTextureAuxProperty(name, suffix);
    // The record is fetched again because creating the companion may have moved the buffer. A
    // reference taken before that step would dangle.
    TexturePropertyAt(textureOffset).*companion = created;
}

// Writes the texture's identity, size and decode values into an existing record. Both companions
// are ensured before the reference is taken, and that order must stay. The placement vector is
// left alone, so changing the texture keeps its scale and offset.
void ShaderPropertySheet::UpdateTextureInfo(int32_t textureOffset, SheetName name, Texture* texture, bool scaled)
{
    EnsureTextureCompanion(textureOffset, name, &TextureProperty::texelSizeValue, "_TexelSize");
    EnsureTextureCompanion(textureOffset, name, &TextureProperty::hdrDecodeValue, "_HDR");
    TextureProperty& record = TexturePropertyAt(textureOffset); // nothing is added below
    // Without a texture the record stays in the sheet but is unbound, and its companions return to
    // the values a new texture gets.
    if (texture == nullptr)
    {
        record.texEnv.m_TextureID = TextureID();
        record.texEnv.m_TexDim = kTexDimNone;
        StoreVector(record.texelSizeValue, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        StoreVector(record.hdrDecodeValue, GetTextureDecodeValues(0, 0));
        return;
    }
    const TextureID id = scaled ? texture->GetTextureID() : texture->GetUnscaledTextureID();
    record.texEnv.SetTextureInfo(id, texture->GetDimension(), name);
    const int width = scaled ? texture->GetGLWidth() : texture->GetDataWidth();
    const int height = scaled ? texture->GetGLHeight() : texture->GetDataHeight();
    StoreVector(record.texelSizeValue, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                static_cast<float>(width), static_cast<float>(height)));
    // The stored colour space counts only when the linear space is active; otherwise 0 is passed
    // and decoding depends on the usage mode alone.
    const int colorSpace = SheetInLinearSpace() ? texture->GetStoredColorSpace() : 0;
    StoreVector(record.hdrDecodeValue, GetTextureDecodeValues(texture->GetUsageMode(), colorSpace));
}

void ShaderPropertySheet::UpdateTextureST(int32_t textureOffset, SheetName name, float scaleX, float scaleY,
                                          float offsetX, float offsetY)
{
    // Values within float noise of the identity placement become exact, so that sheets
    // compare and hash alike.
    const float kEpsilon = 1e-6f;
    // Both scales must be near 1 for either to be snapped: 1.0000005 with 1 becomes exactly 1, 1,
    // while 1.0000005 with 2 is stored unchanged. The offsets are treated as a separate pair, so
    // one pair can snap without the other.
    if (std::fabs(scaleX - 1.0f) <= kEpsilon && std::fabs(scaleY - 1.0f) <= kEpsilon)
        scaleX = scaleY = 1.0f;
    if (std::fabs(offsetX) <= kEpsilon && std::fabs(offsetY) <= kEpsilon)
        offsetX = offsetY = 0.0f;
    EnsureTextureCompanion(textureOffset, name, &TextureProperty::scaleOffsetValue, "_ST");
    StoreVector(TexturePropertyAt(textureOffset).scaleOffsetValue, Vector4f(scaleX, scaleY, offsetX, offsetY));
}

void ShaderPropertySheet::SetTexture(SheetName name, Texture* texture)
{
    DetachFromExternal();
    // The offset from the lookup remains usable inside UpdateTextureInfo even if that call adds
    // companions.
    UpdateTextureInfo(GetOrCreateTextureOffset(name), name, texture, true);
}

void ShaderPropertySheet::SetTextureWithPlacement(SheetName name, Texture* texture, const Vector2f& scale,
                                                  const Vector2f& offset)
{
    DetachFromExternal();
    const int32_t textureOffset = GetOrCreateTextureOffset(name);
    UpdateTextureInfo(textureOffset, name, texture, true);
    UpdateTextureST(textureOffset, name, scale.x, scale.y, offset.x, offset.y);
}

// Differs from SetTextureWithPlacement in the flag passed on, which selects the unscaled texture
// ID and the data width and height.
void ShaderPropertySheet::SetTextureUnscaled(SheetName name, Texture* texture, const Vector2f& scale,
                                             const Vector2f& offset)
{
    DetachFromExternal();
    const int32_t textureOffset = GetOrCreateTextureOffset(name);
    UpdateTextureInfo(textureOffset, name, texture, false);
    UpdateTextureST(textureOffset, name, scale.x, scale.y, offset.x, offset.y);
}

// May be called before any texture is set: the record is then created unbound and keeps this
// placement when a texture arrives.
void ShaderPropertySheet::SetTextureScaleAndOffset(SheetName name, const Vector2f& scale, const Vector2f& offset)
{
    DetachFromExternal();
    UpdateTextureST(GetOrCreateTextureOffset(name), name, scale.x, scale.y, offset.x, offset.y);
}

void ShaderPropertySheet::SetTextureScaleAndOffsetIndexed(SheetName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    DetachFromExternal();
    const int32_t textureOffset = GetOrCreateTextureOffset(name);
    // Starts from the current placement, or from the identity if there is no companion. Setting
    // component 2 to 0.5 on a fresh texture therefore gives 1, 1, 0.5, 0.
    Vector4f current = GetTextureScaleAndOffsetValue(TexturePropertyAt(textureOffset).scaleOffsetValue);
    current[component] = value;
    // Goes back through UpdateTextureST, so the rounding to an exact identity applies here too and
    // a missing companion is created.
    UpdateTextureST(textureOffset, name, current.x, current.y, current.z, current.w);
}

// For a texture known only by its ID, with sizes supplied by the caller. It is always recorded as
// 2D, and the decode values are the defaults because there is no texture object to ask. An ID of 0
// unbinds the texture and ignores the given sizes.
void ShaderPropertySheet::SetTextureWithExplicitSize(SheetName name, TextureID id, int width, int height,
                                                     float texelSizeX, float texelSizeY)
{
    DetachFromExternal();
    const int32_t textureOffset = GetOrCreateTextureOffset(name);
    EnsureTextureCompanion(textureOffset, name, &TextureProperty::texelSizeValue, "_TexelSize");
    EnsureTextureCompanion(textureOffset, name, &TextureProperty::hdrDecodeValue, "_HDR");
    TextureProperty& record = TexturePropertyAt(textureOffset);
    if (id.m_ID != 0)
    {
        record.texEnv.m_TextureID = id;
        record.texEnv.m_TexDim = kTexDim2D;
        StoreVector(record.texelSizeValue,
                    Vector4f(texelSizeX, texelSizeY, static_cast<float>(width), static_cast<float>(height)));
    }
    else
    {
        record.texEnv.m_TextureID = TextureID();
        record.texEnv.m_TexDim = kTexDimNone;
        StoreVector(record.texelSizeValue, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    }
    StoreVector(record.hdrDecodeValue, GetTextureDecodeValues(0, 0));
}

// Sets only the texture's ID and dimension. Companions are neither created nor updated, so those
// of an existing texture keep their former values.
void ShaderPropertySheet::SetTextureWithNoAuxiliaryProperties(SheetName name, TextureID id, TextureDimension dimension)
{
    DetachFromExternal();
    int32_t textureOffset = FindPropertyOffset(name, kTexture);
    if (textureOffset < 0)
    {
        textureOffset = AddNewProperty(name, kTexture, kSheetValueSizes[kTexture], 0);
        // The new bytes are all zero, and 0 is a legal companion offset rather than a mark for
        // none, so a default record has to be written over them.
        TexturePropertyAt(textureOffset) = TextureProperty();
    }
    TexturePropertyAt(textureOffset).texEnv.SetTextureInfo(id, dimension, name);
}

// Replaces the whole record, creating the texture first if needed. The companion vectors are not
// copied, only their offsets, which are read against this sheet's value buffer.
void ShaderPropertySheet::SetTextureProperty(SheetName name, const TextureProperty& property)
{
    DetachFromExternal();
    // The source may lie in this sheet's own buffer, which the creation below may move.
    TextureProperty copy = property;
    const int32_t textureOffset = GetOrCreateTextureOffset(name);
    // A record from elsewhere must not point companions outside this buffer.
    const size_t valueSize = m_Values.size();
    // Checked against the size after creation, since adding the texture may have enlarged the
    // buffer. An offset that fails becomes -1, and EnsureTextureCompanion can create that
    // companion later.
    for (int32_t* companion : {&copy.scaleOffsetValue, &copy.texelSizeValue, &copy.hdrDecodeValue})
    {
        if (*companion != -1 && !SheetVectorOffsetValid(*companion, valueSize))
            *companion = -1;
    }
    TexturePropertyAt(textureOffset) = copy;
}

// ---- Interpolation and hash ----

void ShaderPropertySheet::LerpProperties(const ShaderPropertySheet& from, const ShaderPropertySheet& to, float t)
{
    // Blends the floats and vectors of the first sheet towards the second and writes them into
    // this one. Properties found only in the second sheet are not visited, and matrices, texture
    // records and buffers are left out.
    const bool linear = SheetInLinearSpace();
    for (int i = from.m_TypeBoundaries[kFloat]; i < from.m_TypeBoundaries[kFloat + 1]; ++i)
    {
        const SheetName name = from.m_Names[i];
        const bool isColor = (from.m_Flags[i] & kColorFlag) != 0;
        const float a = from.GetFloatValue(from.m_Offsets[i]);
        const int32_t toOffset = to.FindPropertyOffset(name, kFloat);
        // A property the second sheet lacks counts as 0, so a value of 2 blended with t = 0.25
        // gives 0.75 * 2 = 1.5.
        const float b = toOffset >= 0 ? to.GetFloatValue(toOffset) : 0.0f;
        float v = t * b + (1.0f - t) * a;
        // Stored colours are already linear, so the blend happens in linear space. SetFloat will
        // convert to linear again, hence the step back to gamma here; without it the conversion
        // would be applied twice.
        if (isColor && linear)
            v = LinearToGammaSpace(v);
        SetFloat(name, v, isColor);
    }
    for (int i = from.m_TypeBoundaries[kVector]; i < from.m_TypeBoundaries[kVector + 1]; ++i)
    {
        const SheetName name = from.m_Names[i];
        const bool isColor = (from.m_Flags[i] & kColorFlag) != 0;
        const Vector4f a = from.GetVectorValue(from.m_Offsets[i]);
        const int32_t toOffset = to.FindPropertyOffset(name, kVector);
        const Vector4f b = toOffset >= 0 ? to.GetVectorValue(toOffset) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        Vector4f v;
        for (int c = 0; c < 4; ++c)
        {
            // The fourth component is blended like the rest but skips the step back to gamma,
            // because SetVector does not convert it either.
            v[c] = t * b[c] + (1.0f - t) * a[c];
            if (isColor && linear && c < 3)
                v[c] = LinearToGammaSpace(v[c]);
        }
        SetVector(name, v, isColor);
    }
}

// The setters leave m_Hash as it was, so this must be called after the last change for the stored
// hash to describe the contents.
void ShaderPropertySheet::ComputeHash()
{
    m_Hash = CalculateHash();
}

// Feeds each array's hash in as the seed of the next, so names, offsets, flags and values all
// count. Since offsets reflect the order of addition, two sheets with the same values added in a
// different order can hash differently. An empty sheet gives 0.
uint32_t ShaderPropertySheet::CalculateHash() const
{
    const size_t count = static_cast<size_t>(GetPropertyCount());
    if (count == 0)
        return 0;
    uint32_t hash = MurmurHash2A(m_Names.data(), count * sizeof(int32_t), kSheetHashSeed);
    hash = MurmurHash2A(m_Offsets.data(), count * sizeof(int32_t), hash);
    hash = MurmurHash2A(m_Flags.data(), count, hash);
    return MurmurHash2A(m_Values.data(), m_Values.size(), hash);
}

// ---- Flat form ----
// boundaries (6 x int32), names, offsets, flags padded to 4 bytes, values, hash.

size_t ShaderPropertySheet::GetSerializeSize() const
{
    // Must agree with what SerializeTo writes. A sheet with a single float takes 24 + 8 + 4 + 4 +
    // 4 = 44 bytes, and an empty one 28.
    const size_t count = static_cast<size_t>(GetPropertyCount());
    return kSheetBoundariesBytes + 8 * count + SheetPaddedFlagsSize(count) + m_Values.size() + sizeof(uint32_t);
}

// The destination needs room for GetSerializeSize() bytes, and nothing is checked here.
void ShaderPropertySheet::SerializeTo(uint8_t* destination) const
{
    const size_t count = static_cast<size_t>(GetPropertyCount());
    uint8_t* out = destination;
    std::memcpy(out, m_TypeBoundaries, kSheetBoundariesBytes);
    out += kSheetBoundariesBytes;
    // Empty arrays may have a null data pointer, which memcpy does not accept even for zero bytes.
    if (count != 0)
    {
        std::memcpy(out, m_Names.data(), count * 4);
        std::memcpy(out + count * 4, m_Offsets.data(), count * 4);
        std::memcpy(out + count * 8, m_Flags.data(), count);
    }
    out += count * 8;
    // Padding written as zeros, so equal sheets give equal blocks.
    std::memset(out + count, 0, SheetPaddedFlagsSize(count) - count);
    out += SheetPaddedFlagsSize(count);
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    // Writes the stored hash without recomputing it, so ComputeHash has to come first if the
    // values have changed.
    std::memcpy(out, &m_Hash, sizeof(m_Hash));
}

// Checks a flat block and then points the arrays straight into it. The block must stay alive and
// unchanged until the sheet detaches, is cleared or is destroyed. On failure an error is logged
// and the sheet is left empty.
bool ShaderPropertySheet::SerializeFromExternal(const uint8_t* source, size_t size)
{
    // Previous contents go before any check, so a refused block does not leave the old properties
    // behind.
    Clear(false);
    const auto refuse = [](const char* reason)
    {
        ErrorString(Format("Shader property sheet data refused: %s", reason).c_str());
        return false;
    };
    if (source == nullptr || size < kSheetBoundariesBytes + sizeof(uint32_t))
        return refuse("the block is shorter than its fixed parts");
    // Names and offsets are later read in place as 32-bit values, which needs this alignment; the
    // padded flags extend it to the value buffer.
    if ((reinterpret_cast<uintptr_t>(source) & 3) != 0)
        return refuse("the block is not 4-byte aligned");

    int32_t boundaries[kPropertyTypeCount + 1];
    std::memcpy(boundaries, source, sizeof(boundaries));
    if (boundaries[0] != 0)
        return refuse("the first kind boundary is not 0");
    // With the first boundary at 0, boundaries that never decrease are also never negative, so the
    // count below converts to unsigned without wrapping.
    for (int k = 1; k <= kPropertyTypeCount; ++k)
    {
        if (boundaries[k] < boundaries[k - 1])
            return refuse("the kind boundaries decrease");
    }
    const uint64_t count = static_cast<uint64_t>(boundaries[kPropertyTypeCount]);
    // Computed in 64 bits: a count near the int32 limit gives about 17 billion bytes for names and
    // offsets alone, which would wrap in 32 bits and could pass the size test.
    const uint64_t fixedSize = kSheetBoundariesBytes + 8 * count + SheetPaddedFlagsSize(count) + sizeof(uint32_t);
    if (fixedSize > size)
        return refuse("the property count does not fit in the block");
    // The block stores no length for the values: they are whatever remains, so the caller's size
    // must be exact. For the 44-byte block of a single float, 44 - 40 leaves 4.
    const size_t valueSize = static_cast<size_t>(size - fixedSize);
    if ((valueSize & 3) != 0)
        return refuse("the value buffer is not a whole number of 32-bit words");

    const uint8_t* names = source + kSheetBoundariesBytes;
    const uint8_t* offsets = names + 4 * count;
    const uint8_t* flags = offsets + 4 * count;
    const uint8_t* values = flags + SheetPaddedFlagsSize(count);
    for (int k = 0; k < kPropertyTypeCount; ++k)
    {
        for (int i = boundaries[k]; i < boundaries[k + 1]; ++i)
        {
            int32_t offset;
            std::memcpy(&offset, offsets + 4 * static_cast<size_t>(i), sizeof(offset));
            // Tests the sign before the cast and uses the size of the property's own kind, so the
            // value's last byte is inside the buffer too. With 16 bytes of values a vector is
            // accepted only at offset 0.
            if (offset < 0 || (offset & 3) != 0 ||
                static_cast<size_t>(offset) + static_cast<size_t>(kSheetValueSizes[k]) > valueSize)
                return refuse("a value offset lies outside the value buffer");
            // Only texture records hold further offsets, so other kinds are done at this point.
            if (k != kTexture)
                continue;
            TextureProperty record;
            std::memcpy(static_cast<void*>(&record), values + offset, sizeof(record));
            // Companions are later read and written as 16-byte vectors, so each needs that much
            // room. The value -1 means that there is none and is allowed.
            for (int32_t companion : {record.scaleOffsetValue, record.texelSizeValue, record.hdrDecodeValue})
            {
                if (companion != -1 && !SheetVectorOffsetValid(companion, valueSize))
                    return refuse("a texture companion offset lies outside the value buffer");
            }
        }
    }

    // Adopted without copying; the arrays never free or write it.
    uint8_t* writable = const_cast<uint8_t*>(source);
    // Nothing in the sheet is set until every check has passed, so no refusal can leave it half
    // adopted.
    std::memcpy(m_TypeBoundaries, boundaries, sizeof(boundaries));
    m_Names.assign_external(reinterpret_cast<SheetName*>(writable + (names - source)), static_cast<size_t>(count));
    m_Offsets.assign_external(reinterpret_cast<int32_t*>(writable + (offsets - source)), static_cast<size_t>(count));
    m_Flags.assign_external(writable + (flags - source), static_cast<size_t>(count));
    m_Values.assign_external(writable + (values - source), valueSize);
    // The hash is taken from the block as stored and is not compared with the contents.
    std::memcpy(&m_Hash, values + valueSize, sizeof(m_Hash));
    // From here on every setter detaches before it writes. The name index is built in the sheet's
    // own memory, so rebuilding it does not touch the block.
    m_External = true;
    RebuildNameIndex();
    NoteStructureChanged();
    return true;
}
