/*
 * Filters script log entries and passes what survives to a replaceable handler. The shorter
 * overloads forward with a null context to the fullest one, which tests the filter, then builds
 * the text, then fetches the handler. An entry that is filtered out therefore costs no text
 * conversion and raises nothing, even when no handler is set.
 */
#include "scripting-api/Logger.h"

#include "scripting-api/CompositeFormat.h"

#include <string>
#include <utility>

namespace
{
constexpr std::string_view kMessagePattern = "{0}";
constexpr std::string_view kTagPattern = "{0}: {1}";

std::string MessageText(const OrvaneEngine::FormatArgument& message)
{
    // A null message never reaches ValueToString: with the tag "Net" it is logged as "Net: Null".
    if (message.GetKind() == OrvaneEngine::FormatArgument::Kind::Null)
        return OrvaneEngine::Logger::kNullMessageText;
    return OrvaneEngine::ValueToString(message);
}
} // namespace

namespace OrvaneEngine
{
Logger::Logger(std::shared_ptr<ILogHandler> handler)
    : m_LogEnabled(true), m_FilterLogType(LogType::Log), m_LogHandler(std::move(handler))
{
}

std::shared_ptr<ILogHandler> Logger::get_logHandler() const
{
    std::lock_guard<std::mutex> lock(m_HandlerMutex);
    return m_LogHandler;
}

void Logger::set_logHandler(std::shared_ptr<ILogHandler> handler)
{
    // Declared outside the block so that it outlives the lock. A destructor that logs would come
    // back through get_logHandler and lock the same non-recursive mutex.
    std::shared_ptr<ILogHandler> previous;
    {
        std::lock_guard<std::mutex> lock(m_HandlerMutex);
        previous = std::exchange(m_LogHandler, std::move(handler));
    }
    // The old handler goes outside the lock: its destructor may log.
}

bool Logger::IsLogTypeAllowed(LogType logType) const
{
    if (!get_logEnabled())
        return false;
    // With the level at Warning (2), Error 0, Assert 1 and Warning 2 pass and Log 3 does not.
    // Exception is 4 and would fail the comparison even at level Log, so it is let through by
    // name.
    return static_cast<int32_t>(logType) <= static_cast<int32_t>(get_filterLogType()) || logType == LogType::Exception;
}

// Callers use the returned pointer as a temporary, which holds its share of the handler until
// their whole call expression ends.
std::shared_ptr<ILogHandler> Logger::HandlerOrRaise() const
{
    std::shared_ptr<ILogHandler> handler = get_logHandler();
    if (!handler)
        ObjectRefBase::RaiseNullReference();
    return handler;
}

void Logger::Log(LogType logType, const FormatArgument& message)
{
    Log(logType, message, nullptr);
}

void Logger::Log(LogType logType, const FormatArgument& message, const ObjectRefBase& context)
{
    if (!IsLogTypeAllowed(logType))
        return;
    const std::string text = MessageText(message);
    const FormatArgument args[] = {text};
    HandlerOrRaise()->LogFormat(logType, context, kMessagePattern, args);
}

void Logger::Log(LogType logType, std::string_view tag, const FormatArgument& message)
{
    Log(logType, tag, message, nullptr);
}

void Logger::Log(LogType logType, std::string_view tag, const FormatArgument& message, const ObjectRefBase& context)
{
    if (!IsLogTypeAllowed(logType))
        return;
    const std::string text = MessageText(message);
    const FormatArgument args[] = {tag, text};
    HandlerOrRaise()->LogFormat(logType, context, kTagPattern, args);
}

void Logger::LogFormat(LogType logType, std::string_view format, std::span<const FormatArgument> args)
{
    LogFormat(logType, nullptr, format, args);
}

void Logger::LogFormat(LogType logType, const ObjectRefBase& context, std::string_view format,
                       std::span<const FormatArgument> args)
{
    if (!IsLogTypeAllowed(logType))
        return;
    HandlerOrRaise()->LogFormat(logType, context, format, args);
}

void Logger::LogException(MonoException* exception)
{
    LogException(exception, nullptr);
}

void Logger::LogException(MonoException* exception, const ObjectRefBase& context)
{
    // Gives the same answer as IsLogTypeAllowed for Exception, which passes at every level once
    // logging is on.
    if (!get_logEnabled())
        return;
    HandlerOrRaise()->LogException(exception, context);
}
} // namespace OrvaneEngine
