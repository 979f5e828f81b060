#include "scripting-api/CompositeFormat.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/NumberFormatting.h"
#include "scripting-api/ObjectRef.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
[[noreturn]] void RaiseBadComposite(const char* why)
{
    throw System::FormatException(std::string("Input string was not in a correct format: ") + why + ".");
}

bool IsFormatDigit(char c)
{
    return c >= '0' && c <= '9';
}

void SkipFormatSpaces(std::string_view format, size_t& i)
{
    while (i < format.size() && format[i] == ' ')
        ++i;
}

// Digits at i, at least one; refused above 'limit'.
int ReadFormatNumber(std::string_view format, size_t& i, int limit, const char* what)
{
    if (i >= format.size() || !IsFormatDigit(format[i]))
        RaiseBadComposite(what);
    int value = 0;
    while (i < format.size() && IsFormatDigit(format[i]))
    {
        value = value * 10 + (format[i++] - '0');
        if (value > limit)
            RaiseBadComposite(what);
    }
    return value;
}

std::string ClassFullName(MonoObject* object)
{
    MonoClass* klass = mono_object_get_class(object);
    if (klass == nullptr)
        return "System.Object";
    return klass->nameSpace.empty() ? klass->name : klass->nameSpace + "." + klass->name;
}

void AppendObjectText(std::string& out, MonoObject* object)
{
    if (auto* string = dynamic_cast<MonoString*>(object))
        out += string->text;
    else if (auto* wrapper = dynamic_cast<Object*>(object))
        out += ObjectRefBase(wrapper).ToString();
    else if (auto* exception = dynamic_cast<MonoException*>(object))
        out.append(ClassFullName(object)).append(": ").append(exception->GetMessage());
    else
        out += ClassFullName(object);
}
} // namespace

void AppendFormattedValue(std::string& out, const FormatArgument& value, std::string_view format)
{
    using Kind = FormatArgument::Kind;
    switch (value.GetKind())
    {
    case Kind::Null:
        return;
    case Kind::Boolean:
        out += value.GetUnsigned() != 0 ? "True" : "False";
        return;
    case Kind::Text:
        out += value.GetText();
        return;
    case Kind::Object:
        AppendObjectText(out, value.GetObject());
        return;
    case Kind::Formattable:
        out += value.CallToString();
        return;
    case Kind::Signed:
    case Kind::Unsigned:
    {
        NumberFormatting::IntegerValue integer;
        integer.byteWidth = value.GetByteWidth();
        NumberFormatting::DecimalNumber number;
        if (value.GetKind() == Kind::Signed)
        {
            number = NumberFormatting::FromSigned(value.GetSigned());
            integer.negative = value.GetSigned() < 0;
            integer.magnitude = integer.negative ? ~static_cast<uint64_t>(value.GetSigned()) + 1
                                                 : static_cast<uint64_t>(value.GetSigned());
        }
        else
        {
            number = NumberFormatting::FromUnsigned(value.GetUnsigned());
            integer.magnitude = value.GetUnsigned();
        }
        NumberFormatting::AppendNumber(out, std::move(number), &integer, false, format);
        return;
    }
    case Kind::Single:
    case Kind::Double:
    {
        const bool isSingle = value.GetKind() == Kind::Single;
        const double floating = value.GetFloating();
        if (!std::isfinite(floating))
            NumberFormatting::AppendNonFinite(out, floating, format);
        else
            NumberFormatting::AppendNumber(out, NumberFormatting::FromFloating(floating, isSingle), nullptr, isSingle,
                                           format);
        return;
    }
    }
}

std::string ValueToString(const FormatArgument& value)
{
    std::string text;
    AppendFormattedValue(text, value, {});
    return text;
}

void AppendComposite(std::string& out, std::string_view format, const FormatArgument* args, size_t count)
{
    std::string item;
    std::string itemFormat;
    for (size_t i = 0; i < format.size();)
    {
        const char c = format[i];
        if (c == '}')
        {
            if (i + 1 < format.size() && format[i + 1] == '}')
            {
                out += '}';
                i += 2;
                continue;
            }
            RaiseBadComposite("a closing brace without an opening one");
        }
        if (c != '{')
        {
            const size_t next = format.find_first_of("{}", i);
            const size_t end = next == std::string_view::npos ? format.size() : next;
            out.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }
        // ---- One item: {index[,alignment][:format]} ----
        ++i;
        const int index = ReadFormatNumber(format, i, 999999, "an item without an index");
        SkipFormatSpaces(format, i);
        int alignment = 0;
        if (i < format.size() && format[i] == ',')
        {
            ++i;
            SkipFormatSpaces(format, i);
            const bool left = i < format.size() && format[i] == '-';
            if (left)
                ++i;
            alignment = ReadFormatNumber(format, i, kMaxFormatAlignment, "a bad alignment");
            if (left)
                alignment = -alignment;
            SkipFormatSpaces(format, i);
        }
        // The item's format is a view of the pattern unless it holds escaped braces.
        std::string_view itemFormatView;
        if (i < format.size() && format[i] == ':')
        {
            const size_t begin = ++i;
            bool escaped = false;
            itemFormat.clear();
            for (;; ++i)
            {
                if (i >= format.size())
                    RaiseBadComposite("an item without its closing brace");
                const char f = format[i];
                if (f == '{' || f == '}')
                {
                    if (i + 1 < format.size() && format[i + 1] == f)
                    {
                        if (!escaped)
                            itemFormat.assign(format.substr(begin, i - begin));
                        escaped = true;
                        itemFormat += f;
                        ++i;
                        continue;
                    }
                    if (f == '{')
                        RaiseBadComposite("an opening brace inside an item's format");
                    break;
                }
                if (escaped)
                    itemFormat += f;
            }
            itemFormatView = escaped ? std::string_view(itemFormat) : format.substr(begin, i - begin);
        }
        if (i >= format.size() || format[i] != '}')
            RaiseBadComposite("an item without its closing brace");
        ++i;
        if (static_cast<size_t>(index) >= count)
            throw System::FormatException("Index (zero based) must be less than the size of the argument list.");
        item.clear();
        AppendFormattedValue(item, args[index], itemFormatView);
        const size_t width = static_cast<size_t>(std::abs(alignment));
        const size_t length = UTF8CodePointCount(item);
        const size_t padding = width > length ? width - length : 0;
        if (alignment > 0)
            out.append(padding, ' ');
        out += item;
        if (alignment < 0)
            out.append(padding, ' ');
    }
}

std::string FormatComposite(std::string_view format, const FormatArgument* args, size_t count)
{
    std::string out;
    AppendComposite(out, format, args, count);
    return out;
}
} // namespace OrvaneEngine
