#include "Runtime/JSONSerialize/JSONWrite.h"

#include "Runtime/JSONSerialize/TempBufferWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

#include <cmath>

JSONWrite::JSONWrite(TransferInstructionFlags flags, std::string*)
    : m_MetaFlags(kMemTempAlloc), m_ValueAllocator(kJSONValueChunkSize, &m_Allocator),
      m_Document(&m_ValueAllocator, kJSONParseStackCapacity, &m_Allocator)
{
    m_Flags = flags;
    m_MetaFlags.reserve(64);
    m_MetaFlags.push_back(0);
    m_Document.SetObject();
    m_CurrentNode = &m_Document;
}

void JSONWrite::SetNumber(double value)
{
    // The writer refuses NaN and infinities and would stop part-way through the document.
    if (!std::isfinite(value))
    {
        m_CurrentNode->SetNull();
        return;
    }
    // -0 reads back as 0 anyway; writing it so keeps one text for both.
    m_CurrentNode->SetDouble(value == 0.0 ? 0.0 : value);
}

void JSONWrite::WriteHex64(const void* bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[17];
    const auto* source = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < 8; ++i)
    {
        text[i * 2] = kDigits[source[i] >> 4];
        text[i * 2 + 1] = kDigits[source[i] & 15];
    }
    text[16] = 0;
    m_CurrentNode->SetString(text, 16, m_ValueAllocator);
}

void JSONWrite::SetVersion(int version)
{
    if (!m_CurrentNode->IsObject())
        return;
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%d", version);
    JSONValue value(text, rapidjson::SizeType(length), m_ValueAllocator);
    m_CurrentNode->AddMember("serializedVersion", value, m_ValueAllocator);
}

void JSONWrite::TransferStringToCurrentNode(const char* text)
{
    m_CurrentNode->SetString(text, rapidjson::SizeType(std::strlen(text)), m_ValueAllocator);
}

void JSONWrite::AppendToNode(JSONValue* node, const char* name, JSONValue& value)
{
    if (node->IsArray())
        node->PushBack(value, m_ValueAllocator);
    else if (node->IsObject())
    {
        JSONValue key(rapidjson::StringRef(name, std::strlen(name)));
        node->AddMember(key, value, m_ValueAllocator);
    }
    else
        ErrorString("Unexpected node type.");
}

void JSONWrite::WriteText(TempBufferWriter& buffer, bool prettyPrint) const
{
    if (prettyPrint)
    {
        rapidjson::PrettyWriter<TempBufferWriter, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator> writer(buffer);
        writer.SetIndent(' ', 4);
        m_Document.Accept(writer);
    }
    else
    {
        rapidjson::Writer<TempBufferWriter, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator> writer(buffer);
        m_Document.Accept(writer);
    }
}

void JSONWrite::OutputToString(std::string& out, bool prettyPrint) const
{
    TempBufferWriter buffer;
    WriteText(buffer, prettyPrint);
    out.assign(buffer.GetSize() != 0 ? buffer.GetString() : "", buffer.GetSize());
}

void JSONWrite::OutputToString(OrvaneStr& out, bool prettyPrint) const
{
    TempBufferWriter buffer;
    WriteText(buffer, prettyPrint);
    out.assign(buffer.GetSize() != 0 ? buffer.GetString() : "", buffer.GetSize());
}
