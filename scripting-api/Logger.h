#pragma once
// The script log's interfaces and its one logger. ILogHandler takes finished entries;
// IFilteredLogger filters them first. Logger may be used from any thread: its flag and level
// are atomics and its handler is read and replaced under a small lock, so a handler being
// replaced stays alive for an entry in progress.
#include "scripting-api/FormatArgument.h"
#include "scripting-api/LogType.h"
#include "scripting-api/ObjectRef.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

struct MonoException;

namespace OrvaneEngine
{
struct ILogHandler
{
    virtual ~ILogHandler() = default;
    // 'context' is the engine object the entry is about; it may be null.
    virtual void LogFormat(LogType logType, const ObjectRefBase& context, std::string_view format,
                           std::span<const FormatArgument> args) = 0;
    virtual void LogException(MonoException* exception, const ObjectRefBase& context) = 0;
};

struct IFilteredLogger : ILogHandler
{
    using ILogHandler::LogException;
    using ILogHandler::LogFormat;
    virtual bool IsLogTypeAllowed(LogType logType) const = 0;
    virtual void Log(LogType logType, const FormatArgument& message) = 0;
    virtual void Log(LogType logType, const FormatArgument& message, const ObjectRefBase& context) = 0;
    virtual void LogFormat(LogType logType, std::string_view format, std::span<const FormatArgument> args) = 0;
    virtual void LogException(MonoException* exception) = 0;
};

class Logger : public IFilteredLogger
{
public:
    // No handler, logging off, filter level Error.
    Logger() = default;
    // Logging on, every type passing.
    explicit Logger(std::shared_ptr<ILogHandler> handler);

    std::shared_ptr<ILogHandler> get_logHandler() const;
    void set_logHandler(std::shared_ptr<ILogHandler> handler);
    bool get_logEnabled() const { return m_LogEnabled.load(std::memory_order_acquire); }
    void set_logEnabled(bool enabled) { m_LogEnabled.store(enabled, std::memory_order_release); }
    LogType get_filterLogType() const { return m_FilterLogType.load(std::memory_order_acquire); }
    void set_filterLogType(LogType level) { m_FilterLogType.store(level, std::memory_order_release); }

    // Off: nothing passes; on: every type up to the level, and exceptions.
    bool IsLogTypeAllowed(LogType logType) const override;

    // A message's text is its ToString(); braces in it are never placeholders.
    void Log(LogType logType, const FormatArgument& message) override;
    void Log(LogType logType, const FormatArgument& message, const ObjectRefBase& context) override;
    void Log(LogType logType, std::string_view tag, const FormatArgument& message);
    void Log(LogType logType, std::string_view tag, const FormatArgument& message, const ObjectRefBase& context);
    void Log(const FormatArgument& message) { Log(LogType::Log, message); }
    void Log(std::string_view tag, const FormatArgument& message) { Log(LogType::Log, tag, message); }
    void Log(std::string_view tag, const FormatArgument& message, const ObjectRefBase& context)
    {
        Log(LogType::Log, tag, message, context);
    }
    void LogWarning(std::string_view tag, const FormatArgument& message) { Log(LogType::Warning, tag, message); }
    void LogWarning(std::string_view tag, const FormatArgument& message, const ObjectRefBase& context)
    {
        Log(LogType::Warning, tag, message, context);
    }
    void LogError(std::string_view tag, const FormatArgument& message) { Log(LogType::Error, tag, message); }
    void LogError(std::string_view tag, const FormatArgument& message, const ObjectRefBase& context)
    {
        Log(LogType::Error, tag, message, context);
    }

    // The script's own text is the pattern.
    void LogFormat(LogType logType, std::string_view format, std::span<const FormatArgument> args) override;
    void LogFormat(LogType logType, const ObjectRefBase& context, std::string_view format,
                   std::span<const FormatArgument> args) override;
    // Tested against logEnabled only.
    void LogException(MonoException* exception) override;
    void LogException(MonoException* exception, const ObjectRefBase& context) override;

    // The placeholder text of a null message.
    static constexpr const char* kNullMessageText = "Null";

private:
    // The handler for an entry that passed; the runtime's null-reference exception without one.
    std::shared_ptr<ILogHandler> HandlerOrRaise() const;

    std::atomic<bool> m_LogEnabled{false};
    std::atomic<LogType> m_FilterLogType{LogType::Error};
    mutable std::mutex m_HandlerMutex;
    std::shared_ptr<ILogHandler> m_LogHandler;
};
} // namespace OrvaneEngine
