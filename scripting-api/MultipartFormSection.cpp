/*
 * The constructors here fill a section once, and the getters in the header only hand out what was
 * stored. A body is tested for emptiness before it is stored or encoded, and a text body also goes
 * through an encoding whose web name can end up in the content type. File sections receive a
 * default for a missing file name or type, while a data section may stay without a type.
 */
#include "scripting-api/MultipartFormSection.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <strings.h>

namespace OrvaneEngine::Experimental::Networking
{
namespace
{
constexpr const char* kPlainText = "text/plain";
constexpr const char* kBinary = "application/octet-stream";
constexpr const char* kDefaultFileName = "file.dat";
constexpr const char* kDefaultTextFileName = "file.txt";

// Hands back the reference it was given, so the test fits into a member initialiser and an empty
// body throws before the section exists.
const IMultipartFormSection::Bytes& CheckedData(const IMultipartFormSection::Bytes& data)
{
    if (data.empty())
        throw System::ArgumentException("Cannot create a multipart form data section without body data");
    return data;
}

// Tests the text before it is encoded. Only a length of zero is refused, so a text of blanks
// passes.
const std::string& CheckedText(const std::string& text)
{
    if (text.empty())
        throw System::ArgumentException("Cannot create a multipart form section without body text");
    return text;
}

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    // A text of nothing but blanks gives npos here, and substr from npos would throw
    // std::out_of_range.
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool MentionsCharset(const std::string& type)
{
    // The 7 is added on the left because size() - 7 would wrap round for a short type: with "text"
    // the test is 7 <= 4 and the loop never runs. The word matches at any position and in any
    // letter case.
    for (size_t i = 0; i + 7 <= type.size(); ++i)
        if (strncasecmp(type.c_str() + i, "charset", 7) == 0)
            return true;
    return false;
}

std::string WithCharset(const std::string& type, const TextEncoding* encoding)
{
    // The encoding is dereferenced unchecked, so callers replace a null one first. With the web
    // name "utf-8", " text/html " becomes "text/html; charset=utf-8".
    return Trimmed(type) + "; charset=" + encoding->GetWebName();
}
} // namespace

// The type is kept exactly as given, so an empty string stays an empty string here, whereas the
// text constructor below leaves the type unset for one.
MultipartFormDataSection::MultipartFormDataSection(const std::optional<std::string>& name, const Bytes& data,
                                                   const std::optional<std::string>& contentType)
    : m_Name(name), m_Data(CheckedData(data)), m_ContentType(contentType)
{
}

MultipartFormDataSection::MultipartFormDataSection(const std::optional<std::string>& name, const std::string& text,
                                                   const TextEncoding* encoding,
                                                   const std::optional<std::string>& contentType)
    : m_Name(name)
{
    if (encoding == nullptr)
        encoding = TextEncoding::UTF8();
    m_Data = encoding->GetBytes(CheckedText(text));
    // A type that already mentions a charset is stored untouched, without trimming. The charset
    // added to any other type names the encoding that produced the bytes above.
    if (contentType.has_value() && !contentType->empty())
        m_ContentType = MentionsCharset(*contentType) ? *contentType : WithCharset(*contentType, encoding);
}

MultipartFormDataSection::MultipartFormDataSection(const std::optional<std::string>& name, const std::string& text)
    : MultipartFormDataSection(name, text, std::optional<std::string>(kPlainText))
{
}

MultipartFormFileSection::MultipartFormFileSection(const std::optional<std::string>& name, const Bytes& data,
                                                   const std::optional<std::string>& fileName,
                                                   const std::optional<std::string>& contentType)
    : m_Name(name), m_Data(CheckedData(data))
{
    // A missing and an empty file name are treated alike, so the stored name is never empty.
    m_FileName = fileName.has_value() && !fileName->empty() ? *fileName : kDefaultFileName;
    m_ContentType = contentType.has_value() && !contentType->empty() ? *contentType : kBinary;
}

MultipartFormFileSection::MultipartFormFileSection(const std::optional<std::string>& name, const std::string& text,
                                                   const TextEncoding* encoding,
                                                   const std::optional<std::string>& fileName)
    : m_Name(name)
{
    if (encoding == nullptr)
        encoding = TextEncoding::UTF8();
    m_Data = encoding->GetBytes(CheckedText(text));
    m_FileName = fileName.has_value() && !fileName->empty() ? *fileName : kDefaultTextFileName;
    // The caller has no say in the type of a text file: it is plain text with the charset of the
    // encoding used.
    m_ContentType = WithCharset(kPlainText, encoding);
}
} // namespace OrvaneEngine::Experimental::Networking
