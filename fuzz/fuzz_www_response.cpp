// A download's response as scripts read it: the header text (parsed into a map, its charset
// found and looked up) and the body (URL- and quoted-printable-decoded). Nothing may read past
// the input, and decoding never grows the bytes.
#include "scripting-api/TextEncoding.h"
#include "scripting-api/WWW.h"
#include "scripting-api/WWWTranscoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using OrvaneEngine::WWW;
    using OrvaneEngine::WWWTranscoder;
    // The first zero byte, if any, ends the header text; the rest is the body.
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    const std::string headerText(reinterpret_cast<const char*>(data), split);
    const WWWTranscoder::Bytes body(data + (split < size ? split + 1 : size), data + size);

    const WWW::Headers headers = WWW::ParseHTTPHeaderString(headerText);
    for (const auto& [name, value] : headers)
    {
        if (name.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            abort();
        if (const auto charset = WWW::CharsetFromContentType(value))
            if (const OrvaneEngine::TextEncoding* encoding = OrvaneEngine::TextEncoding::GetEncoding(*charset))
                encoding->GetString(body);
    }

    if (WWWTranscoder::URLDecode(body).size() > body.size() || WWWTranscoder::QPDecode(body).size() > body.size())
        abort();
    // Whatever is encoded decodes back to itself.
    if (WWWTranscoder::URLDecode(WWWTranscoder::URLEncode(body)) != body)
        abort();
    if (WWWTranscoder::QPDecode(WWWTranscoder::QPEncode(body)) != body)
        abort();
    return 0;
}
