#include "Runtime/JSONSerialize/JSONWrite.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>

#include <cmath>

namespace
{
using PrettyWriterBase = rapidjson::PrettyWriter<TempBufferWriter, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator>;

// Indents compact text as it is read back. Numbers arrive as their written digits and are
// copied unchanged, so the indented form holds exactly the compact form's values.
class IndentingWriter : public PrettyWriterBase
{
public:
    IndentingWriter(TempBufferWriter& out, JSONAllocator* allocator) : PrettyWriterBase(out, allocator)
    {
        SetIndent(' ', 4);
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        return RawValue(text, length, rapidjson::kNumberType);
    }
};
} // namespace

JSONWrite::JSONWrite(TransferInstructionFlags flags, std::string*)
    : m_Nodes(kMemTempAlloc), m_Writer(m_Buffer, &m_Allocator)
{
    m_Flags = flags;
    m_Nodes.reserve(64);
    // The root: an empty object until something is written into it.
    m_Nodes.push_back({0, kNodeEmpty, true});
}

void JSONWrite::CloseNode(const Node& node, bool attached)
{
    if (node.written)
    {
        switch (node.state)
        {
        case kNodeEmpty:
            m_Writer.StartObject();
            m_Writer.EndObject();
            break;
        case kNodeObject:
            m_Writer.EndObject();
            break;
        case kNodeArray:
            m_Writer.EndArray();
            break;
        case kNodeScalar:
            break;
        }
    }
    // A value inside a number or string has no place in the text.
    if (!attached)
        ErrorString("Unexpected node type.");
}

void JSONWrite::BeginArray()
{
    Node& node = m_Nodes.back();
    if (node.state != kNodeEmpty)
    {
        RefuseNewKind();
        return;
    }
    node.state = kNodeArray;
    if (node.written)
        m_Writer.StartArray();
}

bool JSONWrite::RefuseNewKind()
{
    // Text already written cannot change its kind.
    ErrorString("Unexpected node type.");
    return false;
}

void JSONWrite::WriteNumber(double value)
{
    // The writer refuses NaN and infinities and would stop part-way through the text.
    if (!std::isfinite(value))
        m_Writer.Null();
    else
        // -0 reads back as 0 anyway; writing it so keeps one text for both.
        m_Writer.Double(value == 0.0 ? 0.0 : value);
}

void JSONWrite::WriteHex64(const void* bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[16];
    const auto* source = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < 8; ++i)
    {
        text[i * 2] = kDigits[source[i] >> 4];
        text[i * 2 + 1] = kDigits[source[i] & 15];
    }
    m_Writer.String(text, 16);
}

void JSONWrite::SetVersion(int version)
{
    Node& node = m_Nodes.back();
    if (!OpenObject(node) || !node.written)
        return;
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%d", version);
    m_Writer.Key("serializedVersion", 17);
    m_Writer.String(text, rapidjson::SizeType(length));
}

void JSONWrite::WriteString(const char* text)
{
    m_Writer.String(text, rapidjson::SizeType(std::strlen(text)));
}

void JSONWrite::TransferStringToCurrentNode(const char* text)
{
    if (BeginScalar())
        WriteString(text);
}

void JSONWrite::ProduceText(bool prettyPrint, void (*consume)(const char*, size_t, void*), void* target) const
{
    // Output comes between transfers, when only the root is open.
    const char* closing = "";
    switch (m_Nodes.front().state)
    {
    case kNodeEmpty:
        closing = "{}";
        break;
    case kNodeObject:
        closing = "}";
        break;
    case kNodeArray:
        closing = "]";
        break;
    case kNodeScalar:
        break;
    }
    // The closing and a terminating zero go after the text for this call only, so that the
    // text is whole without a copy and writing can go on afterwards.
    const size_t size = m_Buffer.GetSize();
    for (const char* c = closing; *c != 0; ++c)
        m_Buffer.Put(*c);
    const size_t closedSize = m_Buffer.GetSize();
    m_Buffer.Put('\0');
    if (!prettyPrint)
        consume(m_Buffer.GetString(), closedSize, target);
    else
    {
        JSONAllocator allocator;
        TempBufferWriter indented;
        IndentingWriter writer(indented, &allocator);
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator> reader(&allocator);
        rapidjson::StringStream stream(m_Buffer.GetString());
        reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag>(stream, writer);
        consume(indented.GetSize() != 0 ? indented.GetString() : "", indented.GetSize(), target);
    }
    m_Buffer.Truncate(size);
}

void JSONWrite::OutputToString(std::string& out, bool prettyPrint) const
{
    WithText(prettyPrint, [&](const char* text, size_t size) { out.assign(text, size); });
}

void JSONWrite::OutputToString(OrvaneStr& out, bool prettyPrint) const
{
    WithText(prettyPrint, [&](const char* text, size_t size) { out.assign(text, size); });
}
