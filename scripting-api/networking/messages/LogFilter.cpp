#include "scripting-api/networking/messages/LogFilter.h"

namespace OrvaneEngine::Networking
{
// Constant-initialised, so it holds the default before any code of the library runs.
int LogFilter::s_CurrentLogLevel = LogFilter::kDefaultLevel;
} // namespace OrvaneEngine::Networking
