/*
 * Converts packages and linked data between their in-memory structs and flat byte arrays, and
 * holds the small rules for kit types and float conversion. Both readers run a lambda over a
 * bounds-checked cursor that stops at the first failure, then pass through one shared final step
 * that rejects leftover bytes and reports the reason. The writers append fields in exactly the
 * order the readers take them, so a change to one side needs the same change on the other,
 * including the minimum record sizes given to the count checks.
 */
#include "Platform/ProceduralTextures/SubstancePackage.h"

#include <algorithm>
#include <cstring>

namespace SubstanceKit
{
namespace
{
// Cursor over bytes it does not own. m_Pos never passes m_Size, so Left cannot wrap below zero.
// Each read returns false on failure, which lets callers chain reads with || and stop at the first
// bad one.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    size_t Left() const { return m_Size - m_Pos; }
    bool Bytes(void* out, size_t count)
    {
        if (count > Left())
            return Fail("truncated");
        // memcpy copes with the unaligned fields that strings and single bytes leave behind. It
        // takes bytes in host order, so the little-endian formats rely on a little-endian host.
        std::memcpy(out, m_Data + m_Pos, count);
        m_Pos += count;
        return true;
    }
    bool U8(uint8_t& v) { return Bytes(&v, 1); }
    bool U16(uint16_t& v) { return Bytes(&v, 2); }
    bool U32(uint32_t& v) { return Bytes(&v, 4); }
    bool I32(int32_t& v) { return Bytes(&v, 4); }
    bool F32(float& v) { return Bytes(&v, 4); }
    bool Str(std::string& s, size_t minimum)
    {
        uint16_t length = 0;
        if (!U16(length))
            return false;
        // The length field could hold 65535, but 255 is the limit in both formats. A minimum of 1
        // makes an empty string an error.
        if (length < minimum || length > 255)
            return Fail("bad string length");
        if (length > Left())
            return Fail("truncated");
        s.assign(reinterpret_cast<const char*>(m_Data + m_Pos), length);
        m_Pos += length;
        return true;
    }
    // A count of records of at least recordBytes each, bounded by maximum and the bytes left.
    bool Count(uint32_t& count, uint32_t maximum, size_t recordBytes)
    {
        if (!U32(count))
            return false;
        // The product is taken in 64 bits so a huge count cannot wrap to a small one. With 100
        // bytes left and 17-byte records, 5 passes (85) and 6 fails (102). Callers resize their
        // vectors only after this check, which keeps allocations in proportion to the data.
        if (count > maximum || static_cast<uint64_t>(count) * recordBytes > Left())
            return Fail("count past the data");
        return true;
    }
    // Keeps the first reason, the one closest to the cause, and returns false so that a caller can
    // fail and return in one statement.
    bool Fail(const char* why)
    {
        if (m_Error.empty())
            m_Error = why;
        return false;
    }
    const std::string& Error() const { return m_Error; }
    bool AtEnd() const { return m_Pos == m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
    std::string m_Error;
};

class Writer
{
public:
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        m_Out.insert(m_Out.end(), b, b + n);
    }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void F32(float v) { Bytes(&v, 4); }
    void Str(const std::string& s)
    {
        // Cuts long strings at 255 bytes, the most that Reader::Str accepts.
        const uint16_t n = static_cast<uint16_t>(s.size() > 255 ? 255 : s.size());
        Bytes(&n, 2);
        Bytes(s.data(), n);
    }
    std::vector<uint8_t> m_Out;
};

// Ends both readers. Data that parsed well but has bytes left over is still refused, and error is
// written only on failure, so a caller's string stays untouched on success.
bool Finish(Reader& reader, bool ok, std::string* error)
{
    if (ok && !reader.AtEnd())
        ok = reader.Fail("trailing bytes");
    if (!ok && error)
        *error = reader.Error();
    return ok;
}
} // namespace

// Returns 0 for type 5 as well, which IsValidKitType accepts, so 0 does not by itself mean an
// invalid type. Types 8, 9 and 10 give 2, 3 and 4.
int KitTypeComponents(int kitType)
{
    if (kitType >= 0 && kitType <= 3)
        return kitType + 1;
    if (kitType == 4)
        return 1;
    if (kitType >= 8 && kitType <= 10)
        return kitType - 6;
    return 0;
}

int32_t ToInt32(float value)
{
    // Only NaN differs from itself. It has to be caught before the clamp, which would let it
    // through to the cast.
    if (!(value == value))
        return 0;
    // Casting a float outside the int32 range is undefined. 2147483520 is the largest float below
    // 2^31, as 2147483647 would round up to 2^31 itself. So 3e9 gives 2147483520, while 2.9 is cut
    // to 2.
    return static_cast<int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

bool IsValidKitType(int kitType)
{
    return (kitType >= 0 && kitType <= 5) || (kitType >= 8 && kitType <= 10);
}

// Clears out first and fills it while parsing, so after a false return it may hold part of a
// package and should not be used.
bool ReadPackage(const uint8_t* data, size_t size, Package& out, std::string* error)
{
    out = Package();
    Reader r(data, size);
    auto body = [&]() -> bool
    {
        uint32_t magic = 0, version = 0, graphs = 0;
        if (!r.U32(magic) || !r.U32(version))
            return false;
        if (magic != kPackageMagic)
            return r.Fail("not a package");
        if (version != 1)
            return r.Fail("unknown package version");
        // A graph takes at least a 3-byte name and two counts.
        if (!r.Count(graphs, kMaxGraphs, 11))
            return false;
        // Count sets only an upper bound, so zero has to be refused separately.
        if (graphs == 0)
            return r.Fail("no graph");
        out.graphs.resize(graphs);
        for (PackageGraph& graph : out.graphs)
        {
            uint32_t inputs = 0, outputs = 0;
            // 23 is the smallest input record: UID 4, empty string 2, type 1 and four floats 16.
            if (!r.Str(graph.prototypeName, 1) || !r.Count(inputs, kMaxGraphInputs, 23))
                return false;
            graph.inputs.resize(inputs);
            for (PackageInput& input : graph.inputs)
            {
                if (!r.U32(input.uid) || !r.Str(input.identifier, 0) || !r.U8(input.kitType))
                    return false;
                for (float& v : input.defaultValue)
                    if (!r.F32(v))
                        return false;
                if (input.uid == 0)
                    return r.Fail("input UID 0");
                if (!IsValidKitType(input.kitType))
                    return r.Fail("unsupported input type");
            }
            // The output count is stored after the input records, not beside the input count. 17
            // bytes is the exact output record: UID 4, generator 1, and 4 each for a, b and c.
            if (!r.Count(outputs, kMaxGraphOutputs, 17))
                return false;
            graph.outputs.resize(outputs);
            for (PackageOutput& output : graph.outputs)
            {
                if (!r.U32(output.uid) || !r.U8(output.generator) || !r.U32(output.a) || !r.U32(output.b) ||
                    !r.U32(output.c))
                    return false;
                if (output.uid == 0)
                    return r.Fail("output UID 0");
                if (output.generator > kGeneratorImage)
                    return r.Fail("unknown generator");
            }
        }
        return true;
    };
    return Finish(r, body(), error);
}

// Writes what it is given without checking it; limits on counts, UIDs and types are enforced when
// the bytes are read. A graph named "solid" with no inputs or outputs takes 27 bytes: 12 of
// header, 7 of name and 8 of counts.
std::vector<uint8_t> WritePackage(const Package& package)
{
    Writer w;
    w.U32(kPackageMagic);
    w.U32(1);
    w.U32(static_cast<uint32_t>(package.graphs.size()));
    for (const PackageGraph& graph : package.graphs)
    {
        w.Str(graph.prototypeName);
        w.U32(static_cast<uint32_t>(graph.inputs.size()));
        for (const PackageInput& input : graph.inputs)
        {
            w.U32(input.uid);
            w.Str(input.identifier);
            w.U8(input.kitType);
            for (float v : input.defaultValue)
                w.F32(v);
        }
        w.U32(static_cast<uint32_t>(graph.outputs.size()));
        for (const PackageOutput& output : graph.outputs)
        {
            w.U32(output.uid);
            w.U8(output.generator);
            w.U32(output.a);
            w.U32(output.b);
            w.U32(output.c);
        }
    }
    // The member is moved out because returning it directly would copy the buffer; the writer is
    // not used again.
    return std::move(w.m_Out);
}

// Same scheme as ReadPackage, with up to 65536 records per section since many packages can be
// linked together. Out may be partly filled after a failure.
bool ReadLinked(const uint8_t* data, size_t size, Linked& out, std::string* error)
{
    out = Linked();
    Reader r(data, size);
    auto body = [&]() -> bool
    {
        uint32_t magic = 0, version = 0, count = 0;
        if (!r.U32(magic) || !r.U32(version))
            return false;
        if (magic != kLinkedMagic || version != 1)
            return r.Fail("not linked data");
        // 40 is the smallest input record: 4 UID, 2 empty string, 1 type, 1 constant flag, 16
        // defaults and 16 constants.
        if (!r.Count(count, 1u << 16, 40))
            return false;
        out.inputs.resize(count);
        for (LinkedInput& input : out.inputs)
        {
            uint8_t constant = 0;
            if (!r.U32(input.uid) || !r.Str(input.identifier, 0) || !r.U8(input.kitType) || !r.U8(constant))
                return false;
            // Any non-zero byte counts as constant, though WriteLinked emits only 0 or 1.
            input.constant = constant != 0;
            for (float& v : input.defaultValue)
                if (!r.F32(v))
                    return false;
            for (int32_t& v : input.constantValue)
                if (!r.I32(v))
                    return false;
            if (!IsValidKitType(input.kitType))
                return r.Fail("unsupported input type");
        }
        // A source is always 25 bytes: one generator byte and six 4-byte fields.
        if (!r.Count(count, 1u << 16, 25))
            return false;
        out.sources.resize(count);
        for (LinkedSource& s : out.sources)
        {
            if (!r.U32(s.uid) || !r.U8(s.generator) || !r.U32(s.a) || !r.U32(s.b) || !r.U32(s.c) ||
                !r.U32(s.sizeInput) || !r.U32(s.seedInput))
                return false;
            if (s.generator > kGeneratorImage)
                return r.Fail("unknown generator");
        }
        // An output is always 74 bytes: 6 for UID, format and mip count, 64 for four channels of
        // 16, and 4 for levelsUsed.
        if (!r.Count(count, 1u << 16, 74))
            return false;
        out.outputs.resize(count);
        for (LinkedOutput& o : out.outputs)
        {
            if (!r.U32(o.uid) || !r.U8(o.format) || !r.U8(o.mipCount))
                return false;
            for (ShuffleChannel& c : o.channels)
                if (!r.U32(c.sourceUID) || !r.I32(c.channel) || !r.F32(c.levelAt0) || !r.F32(c.levelAt1))
                    return false;
            if (!r.I32(o.levelsUsed))
                return false;
        }
        return true;
    };
    return Finish(r, body(), error);
}

std::vector<uint8_t> WriteLinked(const Linked& linked)
{
    Writer w;
    w.U32(kLinkedMagic);
    w.U32(1);
    w.U32(static_cast<uint32_t>(linked.inputs.size()));
    for (const LinkedInput& input : linked.inputs)
    {
        w.U32(input.uid);
        w.Str(input.identifier);
        w.U8(input.kitType);
        w.U8(input.constant ? 1 : 0);
        for (float v : input.defaultValue)
            w.F32(v);
        // Written even for inputs that are not constant, so the record length depends on the
        // identifier alone: "$outputsize", with 11 characters, makes 51 bytes.
        for (int32_t v : input.constantValue)
            w.I32(v);
    }
    w.U32(static_cast<uint32_t>(linked.sources.size()));
    for (const LinkedSource& s : linked.sources)
    {
        w.U32(s.uid);
        w.U8(s.generator);
        w.U32(s.a);
        w.U32(s.b);
        w.U32(s.c);
        w.U32(s.sizeInput);
        w.U32(s.seedInput);
    }
    w.U32(static_cast<uint32_t>(linked.outputs.size()));
    for (const LinkedOutput& o : linked.outputs)
    {
        w.U32(o.uid);
        w.U8(o.format);
        w.U8(o.mipCount);
        // There is no channel count in the data; reader and writer both rely on the array holding
        // four entries.
        for (const ShuffleChannel& c : o.channels)
        {
            w.U32(c.sourceUID);
            w.I32(c.channel);
            w.F32(c.levelAt0);
            w.F32(c.levelAt1);
        }
        w.I32(o.levelsUsed);
    }
    return std::move(w.m_Out);
}
} // namespace SubstanceKit
