/*
 * Collects the text of logged errors in one static list, through a log callback registered while a
 * ScopedErrorLog lives.
 */
#include "Runtime/Camera/Testing/TestRenderer.h"

#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
void RecordError(const std::string& message, const std::string&, LogType type, bool)
{
    if (type == kLogTypeError)
        ScopedErrorLog::Errors().push_back(message);
}
} // namespace

ScopedErrorLog::ScopedErrorLog()
{
    // The list outlives each scope, so earlier messages are dropped here.
    Errors().clear();
    GlobalCallbacks::Get().logMessage.Register(&RecordError);
}

ScopedErrorLog::~ScopedErrorLog()
{
    GlobalCallbacks::Get().logMessage.Unregister(&RecordError);
}

std::vector<std::string>& ScopedErrorLog::Errors()
{
    static std::vector<std::string> errors;
    return errors;
}
