/*
 * Translates result codes to error texts and back through one table, where a text's index is its
 * code minus 2. The order of entries is therefore fixed: inserting one in the middle would shift
 * the code of each text after it.
 */
#include "Runtime/WebRequest/OrvaneWebRequestResult.h"

namespace
{
constexpr int kFirstErrorCode = 2;
constexpr const char* kErrorTexts[] = {
    "Unknown Error",
    "Backend Initialization Error",
    "Unsupported Protocol",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Request timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Request aborted",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "SSL CA certificate error",
    "Unrecognized content-encoding",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Encountered invalid redirect (missing Location header?)",
    "Cannot modify request at this time",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Request already transmitted",
    "Invalid HTTP Method",
    "Not implemented",
};
// Catches an added or missing entry, but not two that were swapped.
static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == 36, "codes 2 to 37");

// The results a transport may report for a failed exchange.
constexpr int kFirstTransportCode = 4;
constexpr int kLastTransportCode = 28;
} // namespace

const char* GetWebErrorString(int code)
{
    // Code 14 reads index 12, "Request timeout"; code 1 lies below the table and gives null.
    if (code < kFirstErrorCode || code > kWebErrorNotImplemented)
        return nullptr;
    return kErrorTexts[code - kFirstErrorCode];
}

// Needs an exact, case-sensitive match. "Request timeout" gives 14, while "Not implemented" is in
// the table but outside 4 to 28, so it gives kWebErrorUnknown.
int GetWebErrorFromTransportText(const std::string& text)
{
    for (int code = kFirstTransportCode; code <= kLastTransportCode; ++code)
        if (text == kErrorTexts[code - kFirstErrorCode])
            return code;
    return kWebErrorUnknown;
}
