// The field readers and writers every generated message reader and writer calls: one body per
// field kind instead of one expanded copy per field of every message. A message reader or
// writer is reached through a plain function on an untyped pointer, so that nesting one message
// in another needs no code made for the pair.
#pragma once

#include "game/Messages/IExtensible.h"
#include "game/Messages/ProtoReader.h"
#include "game/Messages/ProtoWriter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MessageFields
{
// A generated reader fills the message its pointer points to; a writer writes it.
using FillFunction = void (*)(void* message, ProtoReader& reader);
using WriteFunction = void (*)(const void* message, ProtoWriter& writer);

// ---- writing ------------------------------------------------------------------------------
// A required field is always written; an optional one only when it holds other than its
// type's default (a negative zero float compares equal to zero and is left out).
void WriteRequired(ProtoWriter& w, uint32_t field, int32_t value);
void WriteRequired(ProtoWriter& w, uint32_t field, uint32_t value);
void WriteRequired(ProtoWriter& w, uint32_t field, int64_t value);
void WriteRequired(ProtoWriter& w, uint32_t field, uint64_t value);
void WriteRequired(ProtoWriter& w, uint32_t field, bool value);
void WriteRequired(ProtoWriter& w, uint32_t field, float value);
void WriteOptional(ProtoWriter& w, uint32_t field, int32_t value);
void WriteOptional(ProtoWriter& w, uint32_t field, uint32_t value);
void WriteOptional(ProtoWriter& w, uint32_t field, int64_t value);
void WriteOptional(ProtoWriter& w, uint32_t field, uint64_t value);
void WriteOptional(ProtoWriter& w, uint32_t field, bool value);
void WriteOptional(ProtoWriter& w, uint32_t field, float value);
// Every element with a tag of its own (the unpacked form).
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<int32_t>& values);
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<uint32_t>& values);
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<int64_t>& values);
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<uint64_t>& values);
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<bool>& values);
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<float>& values);
void WriteEach(ProtoWriter& w, uint32_t field, const std::vector<std::string>& values);
// A text held: an optional string is left out when empty too, bytes and required strings only
// when absent.
void WriteTextIfNotEmpty(ProtoWriter& w, uint32_t field, const std::optional<std::string>& value);
void WriteTextIfPresent(ProtoWriter& w, uint32_t field, const std::optional<std::string>& value);
// A nested message as a length-delimited body; a null one is left out.
void WriteNested(ProtoWriter& w, uint32_t field, const void* message, WriteFunction write);
[[noreturn]] void ThrowNullElement(const char* fieldName);
// The fields a reader kept because it did not know them, as they were read.
void WriteUnknown(ProtoWriter& w, const ExtensibleMessage& message);
// Every element; a null element fails the write, naming the field.
template<class T>
void WriteNestedEach(ProtoWriter& w, uint32_t field, const std::vector<std::shared_ptr<T>>& list, WriteFunction write,
                     const char* fieldName)
{
    for (const std::shared_ptr<T>& element : list)
    {
        if (!element)
            ThrowNullElement(fieldName);
        WriteNested(w, field, element.get(), write);
    }
}

// ---- reading ------------------------------------------------------------------------------
// A value in any wire form its type accepts; a later occurrence replaces an earlier one.
void Read(ProtoReader& r, uint32_t wireType, int32_t& value);
void Read(ProtoReader& r, uint32_t wireType, uint32_t& value);
void Read(ProtoReader& r, uint32_t wireType, int64_t& value);
void Read(ProtoReader& r, uint32_t wireType, uint64_t& value);
void Read(ProtoReader& r, uint32_t wireType, bool& value);
void Read(ProtoReader& r, uint32_t wireType, float& value);
void Read(ProtoReader& r, uint32_t wireType, std::optional<std::string>& value);
// Bytes join what earlier occurrences gave.
void AppendBytes(ProtoReader& r, uint32_t wireType, std::optional<std::string>& value);
// One element, or a packed run of them.
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<int32_t>& values);
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<uint32_t>& values);
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<int64_t>& values);
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<uint64_t>& values);
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<bool>& values);
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<float>& values);
void ReadElements(ProtoReader& r, uint32_t wireType, std::vector<std::string>& values);

// A nested message: an existing one takes the fields in place; a missing one is made, filled
// and only then stored, so a failed read leaves the field as it was.
template<class T>
void ReadNested(ProtoReader& r, uint32_t wireType, std::shared_ptr<T>& field, FillFunction fill)
{
    ProtoReader body = r.ReadSubReader(wireType);
    if (field)
    {
        fill(field.get(), body);
        return;
    }
    std::shared_ptr<T> made = std::make_shared<T>();
    fill(made.get(), body);
    field = std::move(made);
}
template<class T>
void ReadNestedElement(ProtoReader& r, uint32_t wireType, std::vector<std::shared_ptr<T>>& list, FillFunction fill)
{
    ProtoReader body = r.ReadSubReader(wireType);
    std::shared_ptr<T> made = std::make_shared<T>();
    fill(made.get(), body);
    list.push_back(std::move(made));
}
} // namespace MessageFields
