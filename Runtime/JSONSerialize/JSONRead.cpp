#include "Runtime/JSONSerialize/JSONRead.h"

#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>

namespace
{
// The unsigned conversion of the integer rules: truncation toward zero, clamped to
// [0, 4294967295] (NaN gives 0).
uint32_t UnsignedFromDouble(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967296.0)
        return 4294967295u;
    return uint32_t(value);
}
} // namespace

JSONRead::JSONRead(const char* text, TransferInstructionFlags flags, MemLabelIdentifier label, bool inSitu)
    : m_MemLabel(label), m_MetaStack(kMemTempAlloc), m_ValueAllocator(kJSONValueChunkSize, &m_Allocator),
      m_Document(&m_ValueAllocator, kJSONParseStackCapacity, &m_Allocator), m_PositionCounters(kMemTempAlloc)
{
    m_Flags = flags;
    m_MetaStack.reserve(64);
    m_MetaStack.push_back({-1, 0});
    m_PositionCounters.reserve(64);
    m_PositionCounters.push_back(0);
    // The iterative parser keeps its own stack, so deep nesting cannot exhaust the thread's.
    constexpr unsigned kIterative = rapidjson::kParseIterativeFlag;
    if (inSitu)
        m_Document.ParseInsitu<kIterative>(const_cast<char*>(text)); // the caller hands the text over writable
    else
        m_Document.Parse<kIterative>(text);
    m_ParseResult = m_Document;
    if (m_ParseResult.IsError())
        m_Document.SetNull();
    m_CurrentNode = &m_Document;
}

void JSONRead::LogUnexpectedNodeType()
{
    ErrorString("Unexpected node type.");
}

int64_t JSONRead::ArrayOfObjectsSize()
{
    if (m_CurrentNode->IsNull())
        return 0;
    if (!m_CurrentNode->IsArray())
    {
        LogUnexpectedNodeType();
        return -1;
    }
    return int64_t(m_CurrentNode->Size());
}

JSONValue* JSONRead::GetValueForOldName(JSONValue* node, const char* key)
{
    if (m_TypeName == nullptr || node == nullptr)
        return nullptr;
    const AllowNameConversions* tables[2] = {m_NameConversions, GetGlobalAllowNameConversions()};
    for (const AllowNameConversions* table : tables)
    {
        const AllowNameConversions::OldNames* names = GetAllowNameConversions(table, m_TypeName, key);
        if (names == nullptr)
            continue;
        for (const char* oldName : *names)
            if (JSONValue* found = GetValueForKey(node, oldName))
                return found;
    }
    return nullptr;
}

int JSONRead::GetDataVersion()
{
    MetaFlagAndVersion& top = m_MetaStack.back();
    if (top.version != -1)
        return top.version;
    int version = 1;
    if (const JSONValue* stored = GetValueForKey(m_CurrentNode, "serializedVersion"))
    {
        if (stored->IsInt())
            version = stored->GetInt();
        else if (stored->IsString())
        {
            // The form SetVersion writes; any other text counts as the first version.
            const char* text = stored->GetString();
            const char* digits = text + (text[0] == '-' || text[0] == '+' ? 1 : 0);
            if (*digits >= '0' && *digits <= '9')
                version = StringToInt(text);
        }
    }
    top.version = version;
    return version;
}

bool JSONRead::ReadBool() const
{
    const JSONValue& node = *m_CurrentNode;
    if (node.IsBool())
        return node.GetBool();
    if (node.IsString())
        return StrICmp(node.GetString(), "true") == 0;
    if (node.IsNumber())
        return node.GetDouble() != 0.0;
    return false;
}

uint32_t JSONRead::ReadInt32Bits(bool isSigned) const
{
    const JSONValue& node = *m_CurrentNode;
    if (isSigned && node.IsInt())
        return uint32_t(node.GetInt());
    if (!isSigned && node.IsUint())
        return node.GetUint();
    if (node.IsNumber())
        return UnsignedFromDouble(node.GetDouble());
    if (node.IsString())
        return uint32_t(StringToInt(node.GetString()));
    return 0;
}

void JSONRead::ReadInt64(void* data, bool isSigned) const
{
    const JSONValue& node = *m_CurrentNode;
    if ((CurrentMetaFlags() & kJSONHex64) != 0)
    {
        // Sixteen hexadecimal digits or the field keeps its value; nothing past the string.
        if (!node.IsString() || node.GetStringLength() < 16)
            return;
        const char* text = node.GetString();
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i)
        {
            const int high = HexDigitValue(text[i * 2]);
            const int low = HexDigitValue(text[i * 2 + 1]);
            if (high < 0 || low < 0)
                return;
            bytes[i] = static_cast<unsigned char>(high * 16 + low);
        }
        std::memcpy(data, bytes, 8);
        return;
    }
    // Integers only; a member of another kind leaves the field as it is.
    uint64_t bits;
    if (node.IsInt64())
        bits = uint64_t(node.GetInt64());
    else if (node.IsUint64())
        bits = node.GetUint64();
    else
        return;
    (void)isSigned;
    std::memcpy(data, &bits, 8);
}

float JSONRead::ReadFloat() const
{
    const JSONValue& node = *m_CurrentNode;
    if (node.IsNumber())
        return float(node.GetDouble());
    if (node.IsString())
        return SimpleStringToFloat(node.GetString());
    return 0.0f;
}

double JSONRead::ReadDouble() const
{
    const JSONValue& node = *m_CurrentNode;
    if (node.IsNumber())
        return node.GetDouble();
    if (node.IsString())
        return double(SimpleStringToFloat(node.GetString()));
    return 0.0;
}

void JSONRead::ReadScriptReference(MonoPPtr& data)
{
    int fileID = data.GetInstanceID();
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID", kHideInEditorMask);
    Transfer(pathID, "m_PathID", kHideInEditorMask);
    data.SetInstanceID(StreamedIdentifierToPPtr(fileID, pathID, GetFlags()));
}

void JSONRead::ReadEngineReference(PPtrBase& data)
{
    // A present reference without "instanceID" is cleared.
    int instanceID = 0;
    Transfer(instanceID, "instanceID");
    data.SetInstanceID(instanceID);
}
