// serialized-file write OUT DESCRIPTION
//   Writes a stored object file from a description, one entry a line ('#' starts a comment):
//     version N (15)            big-endian            no-type-trees
//     target N (9)              engine-version TEXT (the engine's own)
//     object ID CLASS [NAME]    an object the engine produces (class by name or ID) and
//                               writes with its own transfer
//     raw ID CLASSID TYPEID HEX [SCRIPTINDEX]   bytes stored as given (forged data)
//     script-type FILEINDEX LOCALID
//     external PATH [GUID [TYPE]]
// serialized-file dump FILE [--json]
//   The reader's result code and log, the header, the type trees, the script types, the
//   externals and every object (class ID, path ID, byte range and, with a stored tree, its
//   fields). Exits 1 when the engine's reader refuses the file.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tools/serialized-file/SerializedFileDump.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gLoggedLines;

bool CollectLogLine(LogType, const char* format, va_list args)
{
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, args);
    gLoggedLines.emplace_back(line);
    return false;
}

bool ParseHex(const char* text, std::vector<uint8_t>& out)
{
    const size_t length = std::strlen(text);
    if (length % 2 != 0)
        return false;
    for (size_t i = 0; i < length; i += 2)
    {
        unsigned value = 0;
        if (std::sscanf(text + i, "%2x", &value) != 1)
            return false;
        out.push_back(uint8_t(value));
    }
    return true;
}

int Fail(const char* message)
{
    std::fprintf(stderr, "serialized-file: %s\n", message);
    return 1;
}

// One description line; false when it is malformed.
bool ApplyDescriptionLine(SerializedFileDescription& file, const std::string& line)
{
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#')
        return true;
    if (key == "version")
        return bool(words >> file.version);
    if (key == "big-endian")
        return file.bigEndian = true;
    if (key == "no-type-trees")
        return !(file.typeTrees = false);
    if (key == "target")
        return bool(words >> file.targetPlatform);
    if (key == "engine-version")
    {
        std::getline(words >> std::ws, file.versionString);
        return true;
    }
    if (key == "script-type")
    {
        LocalSerializedObjectIdentifier script;
        if (!(words >> script.localSerializedFileIndex >> script.localIdentifierInFile))
            return false;
        file.scriptTypes.push_back(script);
        return true;
    }
    if (key == "external")
    {
        SerializedFileWriterExternal external;
        std::string guid;
        if (!(words >> external.pathName))
            return false;
        if (words >> guid && !StringToGUID(guid.c_str(), guid.size(), external.guid))
            return false;
        words >> external.type;
        file.externals.push_back(external);
        return true;
    }
    if (key == "raw")
    {
        SerializedFileWriterObject stored;
        int classID = 0, scriptTypeIndex = -1;
        std::string hex;
        if (!(words >> stored.localID >> classID >> stored.typeID >> hex) || !ParseHex(hex.c_str(), stored.bytes))
            return false;
        words >> scriptTypeIndex;
        stored.classID = int16_t(classID);
        stored.scriptTypeIndex = int16_t(scriptTypeIndex);
        file.objects.push_back(std::move(stored));
        return true;
    }
    if (key == "object")
    {
        int64_t id = 0;
        std::string cls, name;
        if (!(words >> id >> cls))
            return false;
        std::getline(words >> std::ws, name);
        char* end = nullptr;
        const long number = std::strtol(cls.c_str(), &end, 10);
        const int classID = *end == '\0' ? int(number) : Object::StringToClassID(cls);
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
        {
            std::fprintf(stderr, "serialized-file: class %s can not be produced\n", cls.c_str());
            return false;
        }
        if (!name.empty())
            object->SetName(name.c_str());
        AddSerializedFileObject(file, *object, id);
        DestroySingleObject(object);
        return true;
    }
    return false;
}

int Write(const char* out, const char* descriptionPath)
{
    std::ifstream in(descriptionPath);
    if (!in)
        return Fail("the description can not be read");
    InitializeObjectModel();
    SerializedFileDescription file;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (!ApplyDescriptionLine(file, line))
        {
            std::fprintf(stderr, "serialized-file: line %d is malformed: %s\n", number, line.c_str());
            return 1;
        }
    std::string refusal;
    const std::vector<uint8_t> bytes = WriteSerializedFile(file, nullptr, &refusal);
    if (!refusal.empty())
        return Fail(refusal.c_str());
    std::ofstream output(out, std::ios::binary);
    output.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return output ? 0 : Fail("the output can not be written");
}

int Dump(const char* path, bool json)
{
    InitializeObjectModel();
    FileSystem::Start();
    InitializeAsyncReadManager();
    SetLogEntryHandler(&CollectLogLine);
    SerializedFile* file = new SerializedFile();
    const int result = file->InitializeRead(path, ResourceImageGroup(), 7168, 2, 0);
    SetLogEntryHandler(nullptr);
    const std::string text = DumpSerializedFile(result == 0 ? file : nullptr, result, gLoggedLines, json);
    std::fputs(text.c_str(), stdout);
    file->Release();
    CleanupAsyncReadManager();
    FileSystem::Shutdown();
    return result == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "write") == 0)
        return Write(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "dump") == 0)
        return Dump(argv[2], argc >= 4 && std::strcmp(argv[3], "--json") == 0);
    std::fprintf(stderr, "usage: serialized-file write OUT DESCRIPTION\n       serialized-file dump FILE [--json]\n");
    return 2;
}
