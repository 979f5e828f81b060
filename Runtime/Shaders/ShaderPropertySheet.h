#pragma once
// ShaderPropertySheet: the store of named shader property values that every pass application
// reads (shader defaults, material properties, global properties, property blocks, command
// buffers). Properties are grouped by kind; a lookup scans one kind's names. Values live in
// one byte buffer at offsets that never move until Clear, so a caller may keep an offset while
// it adds further properties (indices do move: a new property goes to the end of its kind).
//
// A reference or pointer into the value buffer (GetOrCreateTextureProperty) is valid only
// until the next property is added: additions may move the buffer. Keep offsets instead.
//
// Colour-flagged values are held in linear space while the project renders in linear colour
// space: the setters convert from gamma and the InsRGBSpace getters convert back.
//
// The sheet flattens into one block (SerializeTo) and can adopt such a block in place
// (SerializeFromExternal); adopted storage is never freed or written by the sheet.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class Matrix4x4f;
class Texture;

namespace Prismel
{
struct ParserTextureProperty;
}

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    enum PropertyType : int32_t
    {
        kFloat = 0,
        kVector = 1,
        kMatrix = 2,
        kTexture = 3,
        kComputeBuffer = 4,
        kPropertyTypeCount = 5,
    };

    enum PropertyFlags : uint8_t
    {
        kColorFlag = 1 << 0,      // a colour: held linear in linear colour space
        kTextureAuxFlag = 1 << 1, // a "_ST", "_TexelSize" or "_HDR" companion of a texture
    };

    // The 28-byte value of a texture property; the companion offsets are -1 when absent.
    struct TextureProperty
    {
        Prismel::TexEnv texEnv;
        int32_t scaleOffsetValue = -1;
        int32_t texelSizeValue = -1;
        int32_t hdrDecodeValue = -1;
    };

    explicit ShaderPropertySheet(MemLabelIdentifier label = kMemShader);
    ShaderPropertySheet(MemLabelIdentifier label, const ShaderPropertySheet& other);
    ~ShaderPropertySheet() override;

    void CopyFrom(const ShaderPropertySheet& other);
    // With keepMemory the arrays keep their storage for refilling.
    void Clear(bool keepMemory);
    void ReservePropertyCount(size_t count);

    // ---- Lookup ----
    int GetPropertyCount() const { return m_TypeBoundaries[kPropertyTypeCount]; }
    // Properties of kind k are the indices [GetTypeBegin(k), GetTypeEnd(k)).
    int GetTypeBegin(PropertyType type) const { return m_TypeBoundaries[type]; }
    int GetTypeEnd(PropertyType type) const { return m_TypeBoundaries[type + 1]; }
    Prismel::FastPropertyName GetPropertyName(int index) const { return m_Names[index]; }
    int32_t GetPropertyOffset(int index) const { return m_Offsets[index]; }
    uint8_t GetPropertyFlags(int index) const { return m_Flags[index]; }
    // -1 when no property of that kind has the name; the first match wins. Inline: every pass
    // application looks up each of its values by name. Small sheets compare the kind's names
    // four at a time; larger ones go through the name index, which every change keeps current
    // so that a const lookup never writes (sheets are read from several threads).
    int FindPropertyIndex(Prismel::FastPropertyName name, PropertyType type) const
    {
        // The index path is laid out inline: it is the one the speed goal is set on.
        if (__builtin_expect(m_NameIndexMask == 0, 0))
            return ScanPropertyIndex(name, type);
        const NameSlot* slot = FindNameSlot(name, type);
        return slot != nullptr ? slot->index : -1;
    }
    // The same answer by the specified scan of the kind's names, whatever the sheet's size.
    int ScanPropertyIndex(Prismel::FastPropertyName name, PropertyType type) const
    {
        const int32_t* names = reinterpret_cast<const int32_t*>(m_Names.data());
        const int end = m_TypeBoundaries[type + 1];
        int i = m_TypeBoundaries[type];
#if defined(__SSE2__)
        const __m128i key = _mm_set1_epi32(name.index);
        for (; i + 4 <= end; i += 4)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(names + i));
            const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, key)));
            if (hits != 0)
                return i + __builtin_ctz(static_cast<unsigned>(hits));
        }
#endif
        for (; i < end; ++i)
            if (names[i] == name.index)
                return i;
        return -1;
    }
    // Sheets of at least this many properties keep a name index: below it the four-wide compare
    // is as quick as hashing and the sheet holds no index (bench/material measures both).
    static constexpr int kNameIndexMinCount = 8;
    int32_t FindPropertyOffset(Prismel::FastPropertyName name, PropertyType type) const
    {
        if (__builtin_expect(m_NameIndexMask == 0, 0))
        {
            const int index = ScanPropertyIndex(name, type);
            return index >= 0 ? m_Offsets[index] : -1;
        }
        // Offsets never move, so the slot keeps its own copy and spares a load.
        const NameSlot* slot = FindNameSlot(name, type);
        return slot != nullptr ? slot->offset : -1;
    }
    bool HasProperty(Prismel::FastPropertyName name) const;

    // ---- Values by offset, as stored ----
    float GetFloatValue(int32_t offset) const;
    Vector4f GetVectorValue(int32_t offset) const
    {
        Vector4f value;
        std::memcpy(static_cast<void*>(&value), m_Values.data() + offset, sizeof(value));
        return value;
    }
    Matrix4x4f GetMatrixValue(int32_t offset) const;
    const TextureProperty& GetTextureProperty(int32_t offset) const;
    ComputeBufferID GetComputeBufferValue(int32_t offset) const;
    // (1, 1, 0, 0) for a negative offset.
    Vector4f GetTextureScaleAndOffsetValue(int32_t offset) const;
    // The value of the property at that index, converted back to gamma space when it is a
    // colour held linear.
    float GetFloatValueInsRGBSpace(int index) const;
    Vector4f GetVectorValueInsRGBSpace(int index) const;
    // The value buffer itself, for callers that copy many values at offsets they already hold.
    const uint8_t* GetValueData() const
    {
        return m_Values.data();
    }
    size_t GetValueBufferSize() const
    {
        return m_Values.size();
    }
    // The value bytes for writing in place, in the order the properties were added (each new
    // value goes to the end): for an owner that refills the same properties every frame and
    // then calls ComputeHash. Valid until the next property is added.
    uint8_t* GetWritableValueData();
    uint32_t GetHash() const
    {
        return m_Hash;
    }
    // Changes whenever a property is added or removed, or the sheet is cleared, copied into or
    // adopts a block: while it stays the same, every name keeps its index and value offset.
    // Value changes leave it. Stamps are unique across the process (never reused by another
    // sheet, nor after a change), so a cache keyed by stamps alone cannot mistake one sheet for
    // another. Not part of the flat form or the hash.
    uint64_t GetStructureStamp() const
    {
        return m_StructureStamp;
    }

    // ---- Setters ----
    // Inserts the name at the end of its kind with size zero bytes of value; the value offset.
    int32_t AddNewProperty(Prismel::FastPropertyName name, PropertyType type, int32_t size, uint8_t flags);
    // A colour mark, once set, stays.
    void SetFloat(Prismel::FastPropertyName name, float value, bool isColor = false);
    void SetVector(Prismel::FastPropertyName name, const Vector4f& value, bool isColor = false);
    // One component; a new vector starts as initial.
    void SetVectorIndexed(Prismel::FastPropertyName name, int component, float value, const Vector4f& initial,
                          bool isColor = false);
    void SetMatrix(Prismel::FastPropertyName name, const Matrix4x4f& value);
    void SetComputeBuffer(Prismel::FastPropertyName name, ComputeBufferID id);

    // The record inside the value buffer: valid until the next property is added.
    TextureProperty& GetOrCreateTextureProperty(Prismel::FastPropertyName name);
    // Adds the three companions, then the texture; the offset of the texture record.
    int32_t AddTextureFromInfo(Prismel::FastPropertyName name, const Prismel::ParserTextureProperty* info);
    void SetTexture(Prismel::FastPropertyName name, Texture* texture);
    void SetTextureWithPlacement(Prismel::FastPropertyName name, Texture* texture, const Vector2f& scale,
                                 const Vector2f& offset);
    void SetTextureUnscaled(Prismel::FastPropertyName name, Texture* texture, const Vector2f& scale,
                            const Vector2f& offset);
    void SetTextureScaleAndOffset(Prismel::FastPropertyName name, const Vector2f& scale, const Vector2f& offset);
    // Component 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetIndexed(Prismel::FastPropertyName name, int component, float value);
    void SetTextureWithExplicitSize(Prismel::FastPropertyName name, TextureID id, int width, int height,
                                    float texelSizeX, float texelSizeY);
    // Only the slot: no companions are created or written.
    void SetTextureWithNoAuxiliaryProperties(Prismel::FastPropertyName name, TextureID id, TextureDimension dimension);
    // Restores a record saved earlier from this sheet, companion offsets included.
    void SetTextureProperty(Prismel::FastPropertyName name, const TextureProperty& property);

    // One property a shader declares, for filling its default sheet in one go.
    struct DeclaredProperty
    {
        enum Kind : uint8_t
        {
            kDeclaredFloat,
            kDeclaredVector,
            kDeclaredTexture,
        };
        Prismel::FastPropertyName name;
        Kind kind = kDeclaredFloat;
        bool isColor = false;
        Vector4f value;                                          // a float uses x
        const Prismel::ParserTextureProperty* texture = nullptr; // a texture's description
    };
    // The same sheet as SetFloat, SetVector and AddTextureFromInfo called for each in order,
    // built in one pass over them when the sheet is empty: a shader may declare thousands, and
    // adding them one by one moves every later entry and index slot each time.
    void AddDeclaredProperties(const DeclaredProperty* properties, size_t count);

    // Floats and vectors of from, interpolated towards those of to (0 where to lacks one).
    void LerpProperties(const ShaderPropertySheet& from, const ShaderPropertySheet& to, float t);

    // Callers hash a sheet once they have filled it; the sheet never does it by itself.
    void ComputeHash();
    // The hash of what the sheet holds now, whatever GetHash last stored.
    uint32_t CalculateHash() const;

    // ---- Flat form ----
    size_t GetSerializeSize() const;
    // Writes GetSerializeSize() bytes.
    void SerializeTo(uint8_t* destination) const;
    // Adopts the block in place; it must outlive that use and stay 4-byte aligned. Data that
    // does not add up is refused with an error and leaves the sheet empty.
    bool SerializeFromExternal(const uint8_t* source, size_t size);

private:
    int32_t GetOrCreateTextureOffset(Prismel::FastPropertyName name);
    TextureProperty& TexturePropertyAt(int32_t offset);
    int32_t CreateTextureAuxProperty(Prismel::FastPropertyName name, const char* suffix);
    void UpdateTextureInfo(int32_t textureOffset, Prismel::FastPropertyName name, Texture* texture, bool scaled);
    void UpdateTextureST(int32_t textureOffset, Prismel::FastPropertyName name, float scaleX, float scaleY,
                         float offsetX, float offsetY);
    void EnsureTextureCompanion(int32_t textureOffset, Prismel::FastPropertyName name,
                                int32_t TextureProperty::*companion, const char* suffix);
    void StoreVector(int32_t offset, const Vector4f& value);
    // Before any change: copies adopted storage into owned storage.
    void DetachFromExternal();

    // ---- Name index ----
    // Open addressing with linear probing, at most half full. A slot's key is the name in the
    // low 32 bits and the kind above, so one compare tests both; an empty slot has kind bits
    // that no kind has. Not part of the flat form.
    struct NameSlot
    {
        uint64_t key;
        int32_t index;
        int32_t offset;
    };
    static constexpr uint64_t kEmptyNameSlot = ~uint64_t(0);
    static uint64_t NameSlotKey(int32_t name, int32_t type)
    {
        return static_cast<uint32_t>(name) | (static_cast<uint64_t>(type) << 32);
    }
    static uint32_t NameSlotHash(int32_t name, int32_t type)
    {
        return (static_cast<uint32_t>(name) + static_cast<uint32_t>(type) * 0x85EBCA77u) * 0x9E3779B1u;
    }
    const NameSlot* FindNameSlot(Prismel::FastPropertyName name, PropertyType type) const
    {
        const NameSlot* slots = m_NameIndex.data();
        const uint64_t key = NameSlotKey(name.index, type);
        uint32_t pos = NameSlotHash(name.index, type) >> m_NameIndexShift;
        for (;;)
        {
            const NameSlot& slot = slots[pos];
            if (slot.key == key)
                return &slot;
            if (slot.key == kEmptyNameSlot)
                return nullptr;
            pos = (pos + 1) & m_NameIndexMask;
        }
    }
    // Builds the index from the arrays when the sheet is large enough, else drops it.
    void RebuildNameIndex();
    // After AddNewProperty put a property at index: later indices moved up by one.
    void NoteNameInserted(int index, PropertyType type);
    void InsertNameSlot(int32_t name, int32_t type, int index);
    void NoteStructureChanged();

    int32_t m_TypeBoundaries[kPropertyTypeCount + 1] = {};
    dynamic_array<Prismel::FastPropertyName> m_Names;
    dynamic_array<int32_t> m_Offsets;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t, 4> m_Values;
    uint32_t m_Hash = 0;
    bool m_External = false;
    dynamic_array<NameSlot> m_NameIndex;
    uint32_t m_NameIndexMask = 0; // slot count - 1; 0 while the sheet has no index
    uint32_t m_NameIndexShift = 0;
    uint64_t m_StructureStamp = 0;
};
static_assert(sizeof(ShaderPropertySheet::TextureProperty) == 28, "texture values are 28 bytes");
