#pragma once
// "mscorlib.dll", the core library: the C++ types of its classes that scripts and the engine
// use directly (exceptions, type objects, the enumerator and disposable interfaces, the
// generic list), and its registration. Classes nobody uses as C++ types are descriptors only.
#include "Platform/ManagedRuntime/MonoException.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct MonoArray;

namespace System
{
using Object = ::MonoObject;
using Exception = ::MonoException;

struct SystemException : Exception
{
    ORVANE_SCRIPT_EXCEPTION(SystemException, Exception)
};
struct ArgumentException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(ArgumentException, SystemException)
};
struct ArgumentNullException : ArgumentException
{
    ORVANE_SCRIPT_EXCEPTION(ArgumentNullException, ArgumentException)
};
struct ArgumentOutOfRangeException : ArgumentException
{
    ORVANE_SCRIPT_EXCEPTION(ArgumentOutOfRangeException, ArgumentException)
};
struct NullReferenceException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(NullReferenceException, SystemException)
    // The text of the exception a member call on a null reference raises.
    static constexpr const char* kNullReferenceMessage = "Object reference not set to an instance of an object";
};
struct IndexOutOfRangeException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(IndexOutOfRangeException, SystemException)
};
struct InvalidOperationException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(InvalidOperationException, SystemException)
};
struct ObjectDisposedException : InvalidOperationException
{
    ORVANE_SCRIPT_EXCEPTION(ObjectDisposedException, InvalidOperationException)
};
struct InvalidCastException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(InvalidCastException, SystemException)
};
struct MissingMethodException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(MissingMethodException, SystemException)
};
struct FormatException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(FormatException, SystemException)
};
struct NotSupportedException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(NotSupportedException, SystemException)
};
struct NotImplementedException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(NotImplementedException, SystemException)
};
struct UriFormatException : FormatException
{
    ORVANE_SCRIPT_EXCEPTION(UriFormatException, FormatException)
};
struct ArithmeticException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(ArithmeticException, SystemException)
};
struct OverflowException : ArithmeticException
{
    ORVANE_SCRIPT_EXCEPTION(OverflowException, ArithmeticException)
};
struct DivideByZeroException : ArithmeticException
{
    ORVANE_SCRIPT_EXCEPTION(DivideByZeroException, ArithmeticException)
};
namespace Security
{
struct SecurityException : SystemException
{
    ORVANE_SCRIPT_EXCEPTION(SecurityException, SystemException)
};
} // namespace Security
namespace Reflection
{
// What a method called through reflection raised, as its inner exception.
struct TargetInvocationException : Exception
{
    ORVANE_SCRIPT_EXCEPTION(TargetInvocationException, Exception)
};
} // namespace Reflection

// The managed type object of a class.
struct Type : Object
{
    MonoType* m_Type = nullptr;
};

struct Delegate : Object
{
};
struct MulticastDelegate : Delegate
{
};

struct Attribute : Object
{
};

// The class library's pseudo-random generator, as far as the engine's scripts use it: bytes
// from a seeded generator of our own (a 64-bit xorshift-multiply; scripts get no promise of a
// particular sequence).
struct Random : Object
{
    explicit Random(int seed);
    virtual ~Random() = default;
    virtual void NextBytes(uint8_t* buffer, size_t count);

private:
    uint64_t m_State;
};

struct IDisposable
{
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

namespace Collections
{
struct IEnumerator
{
    virtual ~IEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual MonoObject* get_Current() = 0;
    virtual void Reset() {}
};

namespace Generic
{
// The fields of every "List`1": the element array is its second declared field, after the
// constant default capacity.
struct ListBase : Object
{
    ScriptRef<MonoArray> _items;
    int32_t _size = 0;
    int32_t _version = 0;
    ScriptRef<MonoObject> _syncRoot;
};
} // namespace Generic
} // namespace Collections
} // namespace System

// Registers "mscorlib.dll" once; later calls do nothing until the registry is reset.
void RegisterManagedCorlib();

// The constructed "List`1" of an element class, made on first use and kept: a class of the
// core library named like its definition, with the definition's fields, whose objects are
// ListBase and whose elementClass member names the element class. Registration-time only.
MonoClass* mono_orvane_generic_list_class(MonoClass* elementClass);
