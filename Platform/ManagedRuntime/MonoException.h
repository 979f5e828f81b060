#pragma once
// Managed exceptions are C++ exceptions of these types, thrown by value. The invoke of the
// runtime catches them and hands the engine a heap copy through its exception slot.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"

#include <string>
#include <utility>

// A new exception takes the script frames of its thread as its raw trace; a copy keeps the
// trace of the original.
struct MonoException : MonoObject
{
    MonoException() : m_StackTrace(ScriptFrames::RawStackTrace()) {}
    explicit MonoException(std::string message, ScriptRef<MonoException> inner = nullptr)
        : m_Message(std::move(message)), m_InnerException(std::move(inner)), m_StackTrace(ScriptFrames::RawStackTrace())
    {
    }

    const std::string& GetMessage() const { return m_Message; }
    MonoException* GetInnerException() const { return m_InnerException.Get(); }
    // The frames the exception passed, one per line; set where the runtime caught it.
    const std::string& GetStackTrace() const { return m_StackTrace; }
    void SetStackTrace(std::string trace) { m_StackTrace = std::move(trace); }

    // A heap copy of the same C++ type, and a throw of a copy of the same C++ type.
    virtual MonoException* Clone() const { return new MonoException(*this); }
    [[noreturn]] virtual void Throw() const { throw *this; }

    std::string m_Message;
    ScriptRef<MonoException> m_InnerException;
    std::string m_StackTrace;
    // The result code; classes that name their own set it in their constructors.
    int32_t m_HResult = static_cast<int32_t>(0x80131500u);
};

// Clone and Throw of an exception class: copies of its own C++ type.
#define ORVANE_SCRIPT_EXCEPTION_COPIES(TYPE)                                                                           \
    MonoException* Clone() const override                                                                              \
    {                                                                                                                  \
        return new TYPE(*this);                                                                                        \
    }                                                                                                                  \
    [[noreturn]] void Throw() const override                                                                           \
    {                                                                                                                  \
        throw *this;                                                                                                   \
    }

// The members every exception class declares: the two constructors, Clone and Throw.
#define ORVANE_SCRIPT_EXCEPTION(TYPE, BASE)                                                                            \
    TYPE() = default;                                                                                                  \
    explicit TYPE(std::string message, ScriptRef<MonoException> inner = nullptr)                                       \
        : BASE(std::move(message), std::move(inner))                                                                   \
    {                                                                                                                  \
    }                                                                                                                  \
    ORVANE_SCRIPT_EXCEPTION_COPIES(TYPE)
