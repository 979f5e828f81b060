#pragma once
// The result codes of a web request and their texts, as scripts see them in `error`.
#include <string>

enum OrvaneWebRequestResult : int
{
    kWebErrorOK = 0,
    kWebErrorOKCached = 1, // the download handler had the content already
    kWebErrorUnknown = 2,
    kWebErrorBackendInitialization = 3,
    kWebErrorAborted = 17,
    kWebErrorRedirectLimitExceeded = 18,
    kWebErrorRedirectLimitInvalid = 29,
    kWebErrorInvalidRedirect = 30,
    kWebErrorCannotModifyRequest = 31,
    kWebErrorHeaderNameContainsInvalidCharacters = 32,
    kWebErrorHeaderValueContainsInvalidCharacters = 33,
    kWebErrorCannotOverrideSystemHeaders = 34,
    kWebErrorAlreadySent = 35,
    kWebErrorInvalidMethod = 36,
    kWebErrorNotImplemented = 37,
};

// The text of a code of 2 to 37; null for any other.
const char* GetWebErrorString(int code);
// The code whose text a transport reported for a failed exchange; kWebErrorUnknown when the
// text is none of the transport results (4 to 28).
int GetWebErrorFromTransportText(const std::string& text);
