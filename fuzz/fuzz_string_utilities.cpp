// Drives the text utilities that read outside text: version texts from data files,
// command-line values, numbers and hexadecimal from JSON and settings, and path names.
// The input is cut at '\n' into texts; each text goes through every reader, and a few
// invariants are checked so that wrong results show up as well as overruns.
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/Word.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace StringUtilitiesFuzz
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void DriveText(const std::string& text)
{
    const char* c = text.c_str(); // may hold NULs: the C readers stop at the first

    GetNumericVersion(c);
    StringToInt(c);
    int used = -1;
    SimpleStringToFloat(c, &used);
    Check(used >= 0 && static_cast<size_t>(used) <= std::strlen(c));

    Check(StrICmp(c, ToUpper(std::string(c)).c_str()) == 0);
    Check(StrCmp(c, c) == 0);

    std::vector<std::string> parts;
    Split(text, ',', parts, static_cast<int>(text.size() % 4));
    for (const std::string& part : parts)
        Check(!part.empty() && part.size() <= text.size());
    Trim(text, " ,/");

    // Hexadecimal: the even-length prefix, read back through the writer.
    const size_t count = std::strlen(c) / 2;
    std::vector<unsigned char> bytes(count);
    HexStringToBytes(c, count, bytes.data());
    Check(BytesToHexString(bytes.data(), count).size() == count * 2);

    // Paths.
    const std::string parent = DeleteLastPathNameComponent(text);
    Check(parent == "/" || text.compare(0, parent.size(), parent) == 0);
    GetLastPathNameComponent(text);
    DeleteFirstPathNameComponent(text);
    const std::string extension = GetPathNameExtension(text);
    Check(DeletePathNameExtension(text).size() + (extension.empty() ? 0 : extension.size() + 1) <= text.size());
    StandardizePathName(text);
    for (const std::string& component : FindSeparatedPathComponents(text.data(), text.size(), '/'))
        Check(!component.empty() && component.find('/') == std::string::npos);
    const size_t half = text.size() / 2;
    const std::string a = text.substr(0, half);
    const std::string b = text.substr(half);
    Check(AppendPathName(a, b).size() <= a.size() + b.size() + 1);
    StartsWithPath(text, a);
    const char* skipped = SkipPathPrefix(c, a.c_str(), a.size(), (text.size() & 1) != 0);
    Check(skipped >= c && skipped <= c + std::strlen(c));
    std::string converted = text;
    ConvertSeparatorsToOrvane(converted);
    Check(converted.find('\\') == std::string::npos);

    UTF16String utf16(c);
    Check(utf16.length >= 0 && static_cast<size_t>(utf16.length) <= std::strlen(c));
}
} // namespace StringUtilitiesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StringUtilitiesFuzz;
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> texts;
    size_t start = 0;
    for (size_t i = 0; i <= input.size(); ++i)
    {
        if (i == input.size() || input[i] == '\n')
        {
            texts.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    for (const std::string& text : texts)
        DriveText(text);

    // The texts as a command line.
    std::vector<const char*> argv;
    for (const std::string& text : texts)
        argv.push_back(text.c_str());
    SetupArgv(static_cast<int>(argv.size()), argv.data());
    for (const std::string& text : texts)
    {
        if (text.size() > 1 && text[0] == '-')
        {
            for (const std::string& value : GetValuesForARGV(text.c_str() + 1))
                Check(value.empty() || value[0] != '-');
            GetFirstValueForARGV(text.c_str() + 1);
        }
    }
    IsHumanControllingUs();
    SetupArgv(0, nullptr); // the texts die with this call
    return 0;
}
