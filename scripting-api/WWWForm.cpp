/*
 * Collects form fields into parallel lists and turns them into a body only when it is read. Each
 * add call pushes one entry onto the lists of names, file names, contents and types, and the
 * shared index ties the entries together. The first binary field sets a flag that switches both
 * the header and the body to multipart, including text fields added earlier. Read the header after
 * the last field is added, because that flag changes it.
 */
#include "scripting-api/WWWForm.h"

#include "scripting-api/Random.h"
#include "scripting-api/WWWTranscoder.h"

#include <algorithm>
#include <cstring>

namespace OrvaneEngine
{
namespace
{
constexpr size_t kBoundaryLength = 40;
constexpr size_t kInitialCapacity = 1024;
constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr const char* kEncodedWordOpener = "=?";
constexpr const char* kEncodedWordQ = "?Q?";
constexpr const char* kEncodedWordCloser = "?=";

void Append(WWWForm::Bytes& out, const WWWForm::Bytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The fixed pieces of a body go in through the default (ASCII) encoding.
void AppendFixed(WWWForm::Bytes& out, const char* text)
{
    Append(out, TextEncoding::ASCII()->GetBytes(text));
}

// A name or file name as it may stand between the quotes of a part header.
void AppendHeaderWord(WWWForm::Bytes& out, const std::string& text)
{
    // Printable text can still need encoding: a quote or backslash would disturb the quoted
    // parameter, and =? would read as the start of an encoded word. A name a"b is therefore sent
    // with its quote as =22, while photo 1 is written as it stands.
    const bool plain = WWWTranscoder::SevenBitClean(text, TextEncoding::UTF8()) &&
                       text.find(kEncodedWordOpener) == std::string::npos &&
                       text.find_first_of("\"\\") == std::string::npos;
    if (plain)
    {
        Append(out, TextEncoding::UTF8()->GetBytes(text));
        return;
    }
    AppendFixed(out, kEncodedWordOpener);
    AppendFixed(out, TextEncoding::UTF8()->GetWebName().c_str());
    AppendFixed(out, kEncodedWordQ);
    AppendFixed(out, WWWTranscoder::QPEncode(text, TextEncoding::UTF8()).c_str());
    AppendFixed(out, kEncodedWordCloser);
}
} // namespace

WWWForm::WWWForm() : m_Boundary(GenerateBoundary()) {}

WWWForm::Bytes WWWForm::GenerateBoundary()
{
    Bytes boundary;
    boundary.reserve(kBoundaryLength);
    for (size_t i = 0; i < kBoundaryLength; ++i)
    {
        // The 62 values from 48 to 109 are spread over digits and letters by skipping the gaps in
        // ASCII: 58 becomes 65 (A), 84 becomes 91 and then 97 (a), 109 ends at 122 (z). The second
        // test must see the already shifted value, so the two steps cannot be swapped.
        int n = Random::Range(48, 110);
        if (n > 57)
            n += 7;
        if (n > 90)
            n += 6;
        boundary.push_back(static_cast<uint8_t>(n));
    }
    return boundary;
}

void WWWForm::AddField(const std::string& fieldName, const std::string& value, const TextEncoding* encoding)
{
    if (encoding == nullptr)
        encoding = TextEncoding::UTF8();
    m_FieldNames.push_back(fieldName);
    // The empty entry marks a text field, for which get_data writes no filename parameter. It must
    // still be pushed to keep the lists aligned.
    m_FileNames.push_back(std::nullopt);
    m_FormData.push_back(encoding->GetBytes(value));
    m_Types.push_back("text/plain; charset=\"" + encoding->GetWebName() + "\"");
}

void WWWForm::AddField(const std::string& fieldName, int i)
{
    AddField(fieldName, std::to_string(i), TextEncoding::UTF8());
}

void WWWForm::AddBinaryData(const std::string& fieldName, const Bytes& contents,
                            const std::optional<std::string>& fileName, const std::optional<std::string>& mimeType)
{
    m_ContainsFiles = true;
    // The size is tested first so that memcmp never reads past short contents.
    const bool png = contents.size() > 8 && std::memcmp(contents.data(), kPngSignature, 8) == 0;
    m_FieldNames.push_back(fieldName);
    // Without a given name, a field shot holding PNG data is sent as shot.png with type image/png;
    // other contents become shot.dat.
    m_FileNames.push_back(fileName.has_value() ? *fileName : fieldName + (png ? ".png" : ".dat"));
    m_FormData.push_back(contents);
    std::string type = mimeType.has_value() ? *mimeType : png ? "image/png" : "application/octet-stream";
    // The type goes into a part's header line as it stands: a line break in it would end that
    // header and let the caller's text write others.
    type.erase(std::remove_if(type.begin(), type.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }),
               type.end());
    m_Types.push_back(std::move(type));
}

std::map<std::string, std::string> WWWForm::get_headers() const
{
    std::map<std::string, std::string> headers;
    if (m_ContainsFiles)
        headers["Content-Type"] =
            "multipart/form-data; boundary=\"" + TextEncoding::UTF8()->GetString(m_Boundary) + "\"";
    else
        headers["Content-Type"] = "application/x-www-form-urlencoded";
    return headers;
}

WWWForm::Bytes WWWForm::get_data() const
{
    Bytes out;
    out.reserve(kInitialCapacity);
    if (!m_ContainsFiles)
    {
        for (size_t i = 0; i < m_FormData.size(); ++i)
        {
            if (i > 0)
                AppendFixed(out, "&");
            // Values were already turned into bytes by AddField in the caller's encoding, so only
            // the name is encoded here. Fields a with "1 2" and b with "x&y" give a=1+2&b=x%26y.
            Append(out, WWWTranscoder::URLEncode(TextEncoding::UTF8()->GetBytes(m_FieldNames[i])));
            AppendFixed(out, "=");
            Append(out, WWWTranscoder::URLEncode(m_FormData[i]));
        }
        return out;
    }
    for (size_t i = 0; i < m_FormData.size(); ++i)
    {
        // The line break belongs to the delimiter and not to the preceding part, so binary
        // contents keep their exact length.
        AppendFixed(out, "\r\n--");
        Append(out, m_Boundary);
        AppendFixed(out, "\r\n");
        AppendFixed(out, "Content-Type: ");
        Append(out, TextEncoding::UTF8()->GetBytes(m_Types[i]));
        AppendFixed(out, "\r\n");
        AppendFixed(out, "Content-disposition: form-data; name=\"");
        AppendHeaderWord(out, m_FieldNames[i]);
        AppendFixed(out, "\"");
        if (m_FileNames[i].has_value())
        {
            AppendFixed(out, "; filename=\"");
            AppendHeaderWord(out, *m_FileNames[i]);
            AppendFixed(out, "\"");
        }
        AppendFixed(out, "\r\n\r\n");
        Append(out, m_FormData[i]);
    }
    // The two dashes after the last boundary end the whole body; a reader would otherwise expect
    // another part.
    AppendFixed(out, "\r\n--");
    Append(out, m_Boundary);
    AppendFixed(out, "--\r\n");
    return out;
}
} // namespace OrvaneEngine
