#pragma once
// Writes stored object files in the layouts the engine's reader takes: any version, either
// byte order, with or without type trees, chosen local IDs, script types and externals. Object
// bytes are given as they are to be stored; every object starts on a multiple of 4 of the
// stream position.
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/OrvaneGUID.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Object;

struct SerializedFileWriterType
{
    int32_t classID = 0;
    uint32_t scriptID[4] = {0, 0, 0, 0};
    uint32_t oldTypeHash[4] = {0, 0, 0, 0};
    const TypeTree* tree = nullptr; // written when the file has type trees
};

struct SerializedFileWriterObject
{
    int64_t localID = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    int16_t scriptTypeIndex = -1;
    uint8_t stripped = 0;
    std::vector<uint8_t> bytes;
};

struct SerializedFileWriterExternal
{
    std::string pathName;
    int32_t type = 0;
    OrvaneGUID guid;
};

struct SerializedFileDescription
{
    int version = 15;
    bool bigEndian = false;
    bool typeTrees = true;
    int32_t targetPlatform = 9;
    std::string versionString; // empty: the engine's own
    std::vector<SerializedFileWriterType> types;
    std::vector<SerializedFileWriterObject> objects; // written in the given order
    std::vector<LocalSerializedObjectIdentifier> scriptTypes;
    std::vector<SerializedFileWriterExternal> externals;
    // Trees made by AddSerializedFileObject; the types above point into them.
    std::vector<std::shared_ptr<TypeTree>> ownedTrees;
};

// Where the writer put things, for tests that forge a field.
struct SerializedFileLayout
{
    uint32_t metadataStart = 0; // of the block, after the endianness byte in old versions
    uint32_t metadataSize = 0;  // as stored in the header
    uint32_t dataOffset = 0;
    std::vector<uint32_t> objectStarts; // absolute
    // Absolute positions of the stored counts.
    uint32_t typeCountAt = 0;
    uint32_t objectCountAt = 0;
    uint32_t externalCountAt = 0;
};

// Empty, with the reason in error, when the description holds what its version cannot store
// (64-bit local IDs before version 14, tree-aligned data before version 4): such a file would
// read back as something else.
std::vector<uint8_t> WriteSerializedFile(const SerializedFileDescription& file, SerializedFileLayout* layout = nullptr,
                                         std::string* error = nullptr);

// Reverses every basic value of 2, 4 or 8 bytes of one stream along its type tree, counts
// included. Returns the position after the node, or SIZE_MAX when the bytes end early.
size_t SwapStreamAlongTypeTree(const TypeTreeIterator& node, uint8_t* bytes, size_t size, size_t position);

// Appends an engine object under a local ID: its class's type (tree through the proxy
// transfer, one per class) and its bytes through the engine's streamed writer as a stored
// file holds them (references through the persistent manager's reverse resolution), swapped
// along the tree for big-endian files.
void AddSerializedFileObject(SerializedFileDescription& file, Object& object, int64_t localID);

// The objects of the stored file at path, as that file holds them, through the persistent
// manager's reverse resolution: an object whose instance ID the manager gave for (path, ID)
// is named as (0, ID), one of another file as (external, ID), and each file named for the
// first time joins the externals. Without a manager this is AddSerializedFileObject.
void AddSerializedFileObjectsOfPath(SerializedFileDescription& file, const std::string& path,
                                    const std::vector<std::pair<Object*, int64_t>>& objects);
