#pragma once
// FormatArgument: one argument of a composite format, borrowed for the call. Numbers keep
// their kind and width (the hexadecimal form of a negative number depends on it); anything
// with a ToString() member formats through it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

struct MonoObject;

namespace OrvaneEngine
{
class FormatArgument
{
public:
    enum class Kind : uint8_t
    {
        Null,
        Boolean,
        Signed,
        Unsigned,
        Single,
        Double,
        Text,
        Object,     // a script object (MonoObject*)
        Formattable // anything with a ToString() member
    };
    using ToStringFunction = std::string (*)(const void* value);

    FormatArgument(std::nullptr_t) {}
    FormatArgument(bool value) : m_Kind(Kind::Boolean) { m_Value.u = value ? 1 : 0; }
    template<class T,
             std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
    FormatArgument(T value) : m_Kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned), m_Bytes(sizeof(T))
    {
        if constexpr (std::is_signed_v<T>)
            m_Value.i = value;
        else
            m_Value.u = value;
    }
    FormatArgument(float value) : m_Kind(Kind::Single) { m_Value.d = value; }
    FormatArgument(double value) : m_Kind(Kind::Double) { m_Value.d = value; }
    FormatArgument(const char* text) : m_Kind(text != nullptr ? Kind::Text : Kind::Null), m_Text(text ? text : "") {}
    FormatArgument(std::string_view text) : m_Kind(Kind::Text), m_Text(text) {}
    FormatArgument(const std::string& text) : m_Kind(Kind::Text), m_Text(text) {}
    // Other pointers (an argument array among them) would silently become booleans.
    FormatArgument(const void*) = delete;
    FormatArgument(const FormatArgument*) = delete;
    FormatArgument(MonoObject* object) : m_Kind(object != nullptr ? Kind::Object : Kind::Null), m_Pointer(object) {}
    template<class T,
             std::enable_if_t<std::is_same_v<decltype(std::declval<const T&>().ToString()), std::string>, int> = 0>
    FormatArgument(const T& value)
        : m_Kind(Kind::Formattable), m_Pointer(&value),
          m_ToString([](const void* self) { return static_cast<const T*>(self)->ToString(); })
    {
    }

    Kind GetKind() const { return m_Kind; }
    int64_t GetSigned() const { return m_Value.i; }
    uint64_t GetUnsigned() const { return m_Value.u; }
    double GetFloating() const { return m_Value.d; }
    int GetByteWidth() const { return m_Bytes; }
    std::string_view GetText() const { return m_Text; }
    MonoObject* GetObject() const { return static_cast<MonoObject*>(const_cast<void*>(m_Pointer)); }
    std::string CallToString() const { return m_ToString(m_Pointer); }

private:
    Kind m_Kind = Kind::Null;
    uint8_t m_Bytes = 0;
    union
    {
        int64_t i;
        uint64_t u;
        double d;
    } m_Value{};
    std::string_view m_Text;
    const void* m_Pointer = nullptr;
    ToStringFunction m_ToString = nullptr;
};
} // namespace OrvaneEngine
