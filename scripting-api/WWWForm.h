#pragma once
// WWWForm: a request body from text and binary fields, urlencoded while it holds only text,
// multipart once a binary field is added, with the Content-Type header that goes with it.
// Names and file names that are not plain seven-bit text become RFC 2047 encoded words, so
// no part header can be broken out of.
#include "scripting-api/TextEncoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine
{
class WWWForm
{
public:
    using Bytes = std::vector<uint8_t>;

    // The boundary: 40 characters of 0-9, A-Z, a-z drawn from Random.
    WWWForm();

    void AddField(const std::string& fieldName, const std::string& value)
    {
        AddField(fieldName, value, TextEncoding::UTF8());
    }
    void AddField(const std::string& fieldName, const std::string& value, const TextEncoding* encoding);
    void AddField(const std::string& fieldName, int i);
    void AddBinaryData(const std::string& fieldName, const Bytes& contents)
    {
        AddBinaryData(fieldName, contents, std::nullopt, std::nullopt);
    }
    void AddBinaryData(const std::string& fieldName, const Bytes& contents, const std::optional<std::string>& fileName)
    {
        AddBinaryData(fieldName, contents, fileName, std::nullopt);
    }
    void AddBinaryData(const std::string& fieldName, const Bytes& contents, const std::optional<std::string>& fileName,
                       const std::optional<std::string>& mimeType);

    // A new map and a new body on every read.
    std::map<std::string, std::string> get_headers() const;
    Bytes get_data() const;

    const Bytes& GetBoundaryForTests() const { return m_Boundary; }

private:
    Bytes m_Boundary;
    std::vector<Bytes> m_FormData;
    std::vector<std::string> m_FieldNames;
    std::vector<std::optional<std::string>> m_FileNames;
    std::vector<std::string> m_Types;
    bool m_ContainsFiles = false;
};
} // namespace OrvaneEngine
