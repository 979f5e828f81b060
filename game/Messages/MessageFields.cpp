/*
 * Encodes and decodes single message fields in the protobuf wire format. The public overloads only
 * choose a C++ type and a rule for when a field is written; the work is done by Put and its
 * helpers when writing and by Take and TakeElements when reading. Writers emit the tag themselves,
 * while readers are called after the tag was read and receive its wire type. Repeated scalars are
 * written one tag per element, but both that form and the packed form are read.
 */
#include "game/Messages/MessageFields.h"

#include "game/Messages/ProtoError.h"

#include <type_traits>

namespace MessageFields
{
namespace
{
// The one encoding of each value type: the tag, then the value.
void Put(ProtoWriter& w, uint32_t field, int32_t value)
{
    w.WriteTag(field, ProtoWriter::kVarint);
    w.WriteInt32(value);
}
void Put(ProtoWriter& w, uint32_t field, uint32_t value)
{
    w.WriteTag(field, ProtoWriter::kVarint);
    // Widening an unsigned value fills with zeros, so 0xFFFFFFFF takes five varint bytes.
    w.WriteVarint(uint64_t(value));
}
void Put(ProtoWriter& w, uint32_t field, int64_t value)
{
    w.WriteTag(field, ProtoWriter::kVarint);
    // The cast keeps the bit pattern, so a negative value has its top bit set and takes ten varint
    // bytes.
    w.WriteVarint(uint64_t(value));
}
void Put(ProtoWriter& w, uint32_t field, uint64_t value)
{
    w.WriteTag(field, ProtoWriter::kVarint);
    w.WriteVarint(value);
}
void Put(ProtoWriter& w, uint32_t field, bool value)
{
    w.WriteTag(field, ProtoWriter::kVarint);
    w.WriteVarint(value ? 1 : 0);
}
void Put(ProtoWriter& w, uint32_t field, float value)
{
    w.WriteTag(field, ProtoWriter::kFixed32);
    w.WriteFloat(value);
}
void Put(ProtoWriter& w, uint32_t field, const std::string& value)
{
    w.WriteTag(field, ProtoWriter::kLengthDelimited);
    w.WriteBytes(value);
}

template<class T>
void PutIfSet(ProtoWriter& w, uint32_t field, T value)
{
    // Zero and false are left out, and a reader that starts from defaults gets them back. Negative
    // zero equals zero and is dropped too; NaN differs from everything and is written.
    if (value != T{})
        Put(w, field, value);
}

template<class T>
void PutEach(ProtoWriter& w, uint32_t field, const std::vector<T>& values)
{
    // Zeros are written here, unlike in PutIfSet, since dropping one would shift the elements
    // after it. T(value) picks the exact Put overload even where vector<bool> yields a proxy
    // instead of a bool.
    for (const auto& value : values)
        Put(w, field, T(value));
}

// Integers take any integral wire form and keep their own width.
template<class T>
void Take(ProtoReader& r, uint32_t wireType, T& value)
{
    value = T(r.ReadIntegral(wireType));
}
void Take(ProtoReader& r, uint32_t wireType, bool& value)
{
    // Compared with zero instead of cast, so any nonzero number reads as true.
    value = r.ReadIntegral(wireType) != 0;
}
void Take(ProtoReader& r, uint32_t wireType, float& value)
{
    value = r.ReadFloat(wireType);
}

// A packed run is one length-delimited field of values in their element form: fixed 32-bit
// for floats, varints for the rest.
template<class T>
void TakeElements(ProtoReader& r, uint32_t wireType, std::vector<T>& values)
{
    // 5 is the fixed 32-bit wire type and 0 the varint; inside a packed run no element has a tag
    // to say so.
    constexpr uint32_t kElementWireType = std::is_same_v<T, float> ? 5 : 0;
    // A local is read into and then pushed, because an element of vector<bool> cannot bind to a
    // bool reference.
    T value{};
    if (wireType == 2)
    {
        ProtoReader run = r.ReadSubReader(wireType);
        // The run has no count; its byte length ends it. An empty run adds nothing.
        while (!run.AtEnd())
        {
            Take(run, kElementWireType, value);
            values.push_back(value);
        }
        return;
    }
    // A lone element is appended, so several tagged elements and packed runs of one field add up
    // in the order read.
    Take(r, wireType, value);
    values.push_back(value);
}
} // namespace

// The required forms write zero and false as well, so the field is present in the output whatever
// its value.
void WriteRequired(ProtoWriter& w, uint32_t field, int32_t value)
{
    Put(w, field, value);
}
void WriteRequired(ProtoWriter& w, uint32_t field, uint32_t value)
{
    Put(w, field, value);
}
void WriteRequired(ProtoWriter& w, uint32_t field, int64_t value)
{
    Put(w, field, value);
}
void WriteRequired(ProtoWriter& w, uint32_t field, uint64_t value)
{
    Put(w, field, value);
}
void WriteRequired(ProtoWriter& w, uint32_t field, bool value)
{
    Put(w, field, value);
}
void WriteRequired(ProtoWriter& w, uint32_t field, float value)
{
    Put(w, field, value);
}
// The optional forms leave out a value equal to its type's default.
void WriteOptional(ProtoWriter& w, uint32_t field, int32_t value)
{
    PutIfSet(w, field, value);
}
void WriteOptional(ProtoWriter& w, uint32_t field, uint32_t value)
{
    PutIfSet(w, field, value);
}
void WriteOptional(ProtoWriter& w, uint32_t field, int64_t value)
{
    PutIfSet(w, field, value);
}
void WriteOptional(ProtoWriter& w, uint32_t field, uint64_t value)
{
    PutIfSet(w, field, value);
}
void WriteOptional(ProtoWriter& w, uint32_t field, bool value)
{
    PutIfSet(w, field, value);
}
void WriteOptional(ProtoWriter& w, uint32_t field, float value)
{
    PutIfSet(w, field, value);
}
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<int32_t>& values)
{
    PutEach(w, field, values);
}
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<uint32_t>& values)
{
    PutEach(w, field, values);
}
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<int64_t>& values)
{
    PutEach(w, field, values);
}
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<uint64_t>& values)
{
    PutEach(w, field, values);
}
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<bool>& values)
{
    PutEach(w, field, values);
}
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<float>& values)
{
    PutEach(w, field, values);
}
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<std::string>& values)
{
    // Strings are written even when empty, which keeps the number and order of elements.
    for (const std::string& value : values)
        Put(w, field, value);
}

void WriteTextIfNotEmpty(ProtoWriter& w, uint32_t field, const std::optional<std::string>& value)
{
    // Null and empty text are both left out, so a reader cannot tell them apart.
    if (value && !value->empty())
        Put(w, field, *value);
}

void WriteTextIfPresent(ProtoWriter& w, uint32_t field, const std::optional<std::string>& value)
{
    // Only null is left out: empty text is written as a tag with length zero and so stays distinct
    // from null.
    if (value)
        Put(w, field, *value);
}

// The message pointer is untyped, so write must be the function for its real type.
void WriteNested(ProtoWriter& w, uint32_t field, const void* message, WriteFunction write)
{
    if (message == nullptr)
        return;
    w.WriteTag(field, ProtoWriter::kLengthDelimited);
    // The body's length goes before the body, so it is encoded into a string of its own first. A
    // message with no set fields still gives a tag and length zero, which keeps it distinct from
    // null.
    std::string body;
    ProtoWriter bodyWriter(body);
    write(message, bodyWriter);
    w.WriteBytes(body);
}

// Lists cannot skip a null element silently, as the positions after it would shift; the field's
// name goes into the error.
void ThrowNullElement(const char* fieldName)
{
    throw ProtoException(ProtoException::Kind::NullElement, std::string("Null element in a list of ") + fieldName);
}

void WriteUnknown(ProtoWriter& w, const ExtensibleMessage& message)
{
    // The stored bytes already include their tags, so they go out raw. Peeking avoids creating an
    // empty store on a const message.
    if (const std::string* unknown = message.PeekExtensionObject())
        w.WriteRaw(*unknown);
}

// The single-value readers assign, so when a field occurs more than once the last occurrence wins.
void Read(ProtoReader& r, uint32_t wireType, int32_t& value)
{
    Take(r, wireType, value);
}
void Read(ProtoReader& r, uint32_t wireType, uint32_t& value)
{
    Take(r, wireType, value);
}
void Read(ProtoReader& r, uint32_t wireType, int64_t& value)
{
    Take(r, wireType, value);
}
void Read(ProtoReader& r, uint32_t wireType, uint64_t& value)
{
    Take(r, wireType, value);
}
void Read(ProtoReader& r, uint32_t wireType, bool& value)
{
    Take(r, wireType, value);
}
void Read(ProtoReader& r, uint32_t wireType, float& value)
{
    Take(r, wireType, value);
}
void Read(ProtoReader& r, uint32_t wireType, std::optional<std::string>& value)
{
    value = r.ReadString(wireType);
}

void AppendBytes(ProtoReader& r, uint32_t wireType, std::optional<std::string>& value)
{
    // Creating the string first makes a field of length zero present but empty. Unlike Read,
    // repeated occurrences are joined: "ab" then "cd" gives "abcd".
    if (!value)
        value.emplace();
    r.AppendBytes(wireType, *value);
}

void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<int32_t>& values)
{
    TakeElements(r, wireType, values);
}
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<uint32_t>& values)
{
    TakeElements(r, wireType, values);
}
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<int64_t>& values)
{
    TakeElements(r, wireType, values);
}
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<uint64_t>& values)
{
    TakeElements(r, wireType, values);
}
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<bool>& values)
{
    TakeElements(r, wireType, values);
}
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<float>& values)
{
    TakeElements(r, wireType, values);
}
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<std::string>& values)
{
    // Strings have no packed form, since wire type 2 is already their own encoding; each
    // occurrence is one element.
    values.push_back(r.ReadString(wireType));
}
} // namespace MessageFields
