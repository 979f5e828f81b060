// Response header texts and header fields arrive from the network: the parser and the
// validity checks must take any bytes.
#include "Runtime/WebRequest/Helpers/HttpHelper.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    HeaderHelper headers;
    headers.SetAllHeaders(text.c_str());
    for (const auto& [name, value] : headers.GetMap())
    {
        HttpHelper::IsHeaderNameValid(name);
        HttpHelper::IsHeaderValueValid(value, true);
        headers.Get(name);
    }
    HttpHelper::IsHeaderValueValid(text, false);
    HttpHelper::IsHeaderValueValid(text, true);
    size_t split = size / 2;
    HeaderHelper request;
    request.Set(text.substr(0, split), text.substr(split));
    headers.GetAllHeaders();
    return 0;
}
