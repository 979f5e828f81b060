/*
 * Builds stored serialized files from JSON sources and lays them out in a Data folder.
 * BuildContentFolder reads the source texts and collects their shaders before it builds the first
 * file, because a shader may depend on one in a later source. BuildContentFile then turns one text
 * into entries, produces an engine object for each, fills them through a type tree and a byte
 * encoder, and hands them to the serialized file writer. Entries point into the parsed document,
 * so it must live until the bytes are written. The produced objects exist only during that call
 * and are deleted on success and on failure.
 */
#include "tools/content-builder/ContentBuilder.h"
#include "tools/content-builder/AnimatorRecords.h"
#include "tools/content-builder/GIRecords.h"
#include "tools/animfixtures/AnimFixtures.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/BuiltinLightMeshes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/content-builder/ScriptFieldLayout.h"
#include "tools/content-builder/ShaderRecords.h"
#include "tools/content-builder/TerrainRecords.h"
#include "tools/navmesh-tiles/AssetBuilder.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <sys/stat.h>

namespace
{
// Nesting of the values one field may hold; deeper sources are refused.
constexpr int kMaxContentDepth = 32;

// One object of a source while its file is being built. The pointers to JSON values point into the
// parsed document rather than own copies, so an entry is usable only as long as that document. The
// entry holds JSON values of its own as well, which can be moved but not copied; that is why
// entries are moved into the list.
struct ContentObject
{
    // Zero is refused when the source is read, and an ID may occur once in a file.
    int64_t localID = 0;
    int classID = -1;
    // Set on the object after its fields have been read, so it takes the place of a name given
    // among the fields. Empty means the object keeps what the fields gave it.
    std::string name;
    // A deep copy of the source's fields, free to be edited: the shorthands, the solid colour and
    // the shader text add members here while the document's own value stays as it was.
    rapidjson::Value fields{rapidjson::kObjectType};
    // A script component's own fields: their declaration and their values.
    const rapidjson::Value* scriptFields = nullptr;
    // Values moved out of the fields for the names the script declares. They have to leave the
    // fields, because FillContentObject refuses a name the engine class does not have.
    rapidjson::Value scriptValues{rapidjson::kObjectType};
    // Null until the object is produced, and again once DeleteContentObjects has run.
    Object* object = nullptr;
    // A shader record's compiled text and programs.
    const ContentShader* shader = nullptr;
    // A mesh the engine makes in code (the light and reflection volumes), by resource name.
    std::string generatedMesh;
    // A navigation data asset's tiles and height meshes, described as the tile tool takes them.
    const rapidjson::Value* navMesh = nullptr;
    // A terrain asset's heights and painting (TerrainRecords.h).
    const rapidjson::Value* terrain = nullptr;
    // An animator controller's machine or a generic clip's curves (AnimatorRecords.h).
    const rapidjson::Value* animatorController = nullptr;
    const rapidjson::Value* genericClip = nullptr;
    // An avatar's rig: {"rig": "humanoid"|"generic"}, the fixture tool's rig.
    const rapidjson::Value* avatar = nullptr;
};

// "navMesh": {"tileSize": S, "cell": C, "walkable": [height, radius, climb], "heightMeshTiles": [i...],
// "tiles": [{"tile": [x, y], "grid": [w, h], "holes": [[x, z]...], "height": H, "slope": DY,
// "detailPoints": N, "bvTree": B}]}: tiles written by the tile tool's library.
bool FillNavMeshFromDescription(const rapidjson::Value& description, NavMeshData& data)
{
    // The tile list is the one required member; without it the description is refused. Sizes and
    // walkable limits that are left out keep defaults.
    if (!description.IsObject() || !description.HasMember("tiles") || !description["tiles"].IsArray())
        return false;
    // A missing member and one that is not a number both give the fallback, with no error raised.
    auto number = [](const rapidjson::Value& object, const char* name, float fallback)
    { return object.HasMember(name) && object[name].IsNumber() ? object[name].GetFloat() : fallback; };
    // Absence counts as success and leaves a and b as they were, so the tile keeps its default. A
    // member that is present must be exactly two whole numbers, or the whole description is
    // refused.
    auto pair = [](const rapidjson::Value& object, const char* name, int& a, int& b)
    {
        if (!object.HasMember(name))
            return true;
        const rapidjson::Value& v = object[name];
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsInt() || !v[1].IsInt())
            return false;
        a = v[0].GetInt();
        b = v[1].GetInt();
        return true;
    };
    // The tile inside the asset description serves as a template: it takes the shared tile and
    // cell size once, and each listed tile starts as a copy of it.
    navmeshtiles::AssetDescription asset;
    asset.tile.tileSize = number(description, "tileSize", 16.0f);
    asset.tile.cellSize = number(description, "cell", 0.25f);
    if (description.HasMember("walkable"))
    {
        const rapidjson::Value& w = description["walkable"];
        if (!w.IsArray() || w.Size() != 3 || !w[0].IsNumber() || !w[1].IsNumber() || !w[2].IsNumber())
            return false;
        asset.walkableHeight = w[0].GetFloat();
        asset.walkableRadius = w[1].GetFloat();
        asset.walkableClimb = w[2].GetFloat();
    }
    for (const rapidjson::Value& t : description["tiles"].GetArray())
    {
        if (!t.IsObject())
            return false;
        // Copying the template brings the shared sizes along; only the values that differ per tile
        // are read below.
        navmeshtiles::TileDescription tile = asset.tile;
        if (!pair(t, "tile", tile.tileX, tile.tileY) || !pair(t, "grid", tile.gridX, tile.gridZ))
            return false;
        tile.height = number(t, "height", 0.0f);
        tile.slope = number(t, "slope", 0.0f);
        // The conversion drops the fraction, so 3.7 gives 3 detail points.
        tile.detailPoints = int(number(t, "detailPoints", 0.0f));
        tile.bvTree = t.HasMember("bvTree") && t["bvTree"].IsBool() && t["bvTree"].GetBool();
        if (t.HasMember("holes"))
        {
            if (!t["holes"].IsArray())
                return false;
            for (const rapidjson::Value& h : t["holes"].GetArray())
            {
                if (!h.IsArray() || h.Size() != 2 || !h[0].IsInt() || !h[1].IsInt())
                    return false;
                tile.holes.emplace_back(h[0].GetInt(), h[1].GetInt());
            }
        }
        asset.tileList.push_back(tile);
    }
    if (description.HasMember("heightMeshTiles"))
    {
        const rapidjson::Value& list = description["heightMeshTiles"];
        if (!list.IsArray())
            return false;
        // Each names a tile of the list above: a height mesh over a tile that is not there
        // would be a typing error in the description, not a mesh to leave out quietly.
        for (const rapidjson::Value& i : list.GetArray())
        {
            // Checked against the finished tile list, which is why this member is read after the
            // tiles. With three tiles the accepted indices are 0, 1 and 2.
            if (!i.IsInt() || i.GetInt() < 0 || i.GetInt() >= int(asset.tileList.size()))
                return false;
            asset.heightMeshTiles.push_back(i.GetInt());
        }
    }
    return navmeshtiles::FillNavMeshData(asset, data);
}

// An animator controller's or generic clip's description, on an object of that class.
bool FillAnimationFromDescription(const std::string& fileName, ContentObject& entry, std::string& error)
{
    std::string why;
    bool ok = false;
    // Counts the descriptions present so that an object carrying two of them is refused even when
    // one fits its class. Each branch below asks for its own description and for a count of
    // exactly 1.
    const int descriptions =
        int(entry.animatorController != nullptr) + int(entry.genericClip != nullptr) + int(entry.avatar != nullptr);
    // The produced object's class picks the branch, not the description's key. An object of
    // another class matches no branch, leaves ok false and gets the error below.
    if (auto* controller = dynamic_object_cast<AnimatorController>(entry.object))
        ok = entry.animatorController != nullptr && descriptions == 1 &&
             FillAnimatorControllerFromDescription(*entry.animatorController, *controller, why);
    else if (auto* clip = dynamic_object_cast<AnimationClip>(entry.object))
        ok = entry.genericClip != nullptr && descriptions == 1 &&
             FillGenericClipFromDescription(*entry.genericClip, *clip, why);
    else if (auto* avatar = dynamic_object_cast<Avatar>(entry.object))
        ok = entry.avatar != nullptr && descriptions == 1 && entry.avatar->IsObject() &&
             entry.avatar->HasMember("rig") && (*entry.avatar)["rig"].IsString() &&
             FillAvatarFixture((*entry.avatar)["rig"].GetString(), *avatar, why);
    // The reason is added only when a fill function gave one; a description on the wrong class
    // fails before any of them runs, so the message then ends with the list of accepted forms.
    if (!ok)
        error = fileName + ": object " + std::to_string(entry.localID) +
                " has a bad animation description (an AnimatorController takes \"animatorController\", an "
                "AnimationClip \"genericClip\", an Avatar \"avatar\": {\"rig\": \"humanoid\"|\"generic\"})" +
                (why.empty() ? "" : ": " + why);
    return ok;
}

// The stored file index of a reference's file: 0 for the file itself, else its place in the
// externals.
using StoredFileIndex = std::function<int32_t(const std::string& file)>;

// Walks a type tree and a JSON value side by side and appends the stored bytes of each node. The
// tree decides the order and the sizes, the JSON only supplies values: a missing or null value is
// written as zeros or an empty list, so the bytes still match the tree. The first failure stops
// the walk and leaves its message in the error string, and the bytes gathered until then must not
// be used.
class ContentEncoder
{
public:
    // Without an index function a reference is written as an instance ID, which suits bytes that
    // the engine's reader will consume in this process. Both strings are kept by reference and
    // must outlive the encoder.
    ContentEncoder(const std::string& fileName, std::string& error) : m_FileName(fileName), m_Error(error) {}
    // References written as a stored file holds them, (file index, local ID), rather than as
    // the in-memory identities the engine's reader turns back into stored ones.
    ContentEncoder(const std::string& fileName, std::string& error, StoredFileIndex storedFileIndex)
        : m_FileName(fileName), m_Error(error), m_StoredFileIndex(std::move(storedFileIndex))
    {
    }

    // Chooses how to write a node. The reference test is made on the type name and comes first, so
    // that a PPtr is written as one unit from its "id" and "file" instead of being walked as a
    // structure with fields of its own.
    bool Encode(const TypeTreeIterator& node, const rapidjson::Value* value, int depth)
    {
        // A depth of 32 is still encoded and 33 is refused. A list given for a container uses two
        // levels, one for the container and one for its array, before its elements add another.
        if (depth > kMaxContentDepth)
            return Fail(std::string("values nest too deeply at ") + node.Name());
        const TypeTreeNode& record = node.GetNode();
        bool ok = true;
        if (std::strncmp(node.Type(), "PPtr<", 5) == 0)
            ok = EncodeReference(value);
        else if (record.m_IsArray)
            ok = EncodeArray(node, value, depth);
        else if (node.Children().IsNull())
            ok = EncodeBasic(node, value);
        else
            ok = EncodeStruct(node, value, depth);
        // Padding follows the whole value, children included. Five characters in a flagged text
        // take 4 bytes of count and 5 of text, 9 in all, and are padded to 12.
        if (ok && (record.m_MetaFlag & kAlignBytesFlag) != 0)
            Align();
        return ok;
    }

    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const std::string& message)
    {
        m_Error = m_FileName + ": " + message;
        return false;
    }

    void Put(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    void Align()
    {
        // The multiple of four is counted from the start of this encoder's own buffer, and the
        // padding bytes are zeros.
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }

    // Writes 12 bytes in either mode: four for the file index or instance ID, eight for the path
    // ID. A missing value, a JSON null and the plain number 0 all give the null reference, which
    // is zeros throughout.
    bool EncodeReference(const rapidjson::Value* value)
    {
        int32_t instanceID = 0;
        int64_t pathID = 0;
        if (value != nullptr && !value->IsNull() && !(value->IsInt() && value->GetInt() == 0))
        {
            if (!value->IsObject() || !value->HasMember("id") || !(*value)["id"].IsInt64())
                return Fail("a reference is {\"id\": N} or {\"file\": NAME, \"id\": N}");
            // A reference without a "file" means an object of the file being built. LocalReference
            // relies on this default.
            std::string file = m_FileName;
            if (value->HasMember("file"))
            {
                if (!(*value)["file"].IsString())
                    return Fail("a reference's file is a name");
                file = (*value)["file"].GetString();
            }
            // The stored form fills both halves. In the other mode the instance ID alone
            // identifies the target and the path ID stays zero.
            if (m_StoredFileIndex)
            {
                instanceID = m_StoredFileIndex(file);
                pathID = (*value)["id"].GetInt64();
            }
            else
            {
                // The same lookup gives the objects of this file their instance IDs before they
                // are produced, so a reference between two of them resolves to the produced
                // object.
                instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(file, (*value)["id"].GetInt64());
            }
        }
        Put(&instanceID, 4);
        Put(&pathID, 8);
        return true;
    }

    bool EncodeArray(const TypeTreeIterator& node, const rapidjson::Value* value, int depth)
    {
        // An array node has two children, the count and then the element. Next steps over the
        // count to the element, whose node is used again for each item.
        TypeTreeIterator element = node.Children().Next();
        if (element.IsNull())
            return Fail(std::string("malformed array field ") + node.Name());
        // The length is taken in bytes and not up to the first zero, so text that stands for raw
        // bytes keeps the zeros inside it. This is the way in for contents placed by
        // "bytesFromFile".
        if (value != nullptr && value->IsString())
        {
            // Text for an array of characters.
            const int32_t count = static_cast<int32_t>(value->GetStringLength());
            Put(&count, 4);
            Put(value->GetString(), static_cast<size_t>(count));
            return true;
        }
        // The message names the parent because the array node sits inside the container that
        // carries the field's name.
        if (value != nullptr && !value->IsNull() && !value->IsArray())
            return Fail(std::string("a list is expected for ") + node.Father().Name());
        // A missing or null list is stored as a count of zero with no elements after it.
        const int32_t count = value != nullptr && value->IsArray() ? static_cast<int32_t>(value->Size()) : 0;
        Put(&count, 4);
        for (int32_t i = 0; i < count; ++i)
        {
            // Elements go one level deeper, and the first bad element ends the list.
            if (!Encode(element, &(*value)[static_cast<rapidjson::SizeType>(i)], depth + 1))
                return false;
        }
        return true;
    }

    // Writes the children in the tree's order whatever order the JSON object uses. Members the
    // object leaves out are passed on as null and so come out as zeros, since the reader expects
    // bytes for every node in the tree.
    bool EncodeStruct(const TypeTreeIterator& node, const rapidjson::Value* value, int depth)
    {
        TypeTreeIterator first = node.Children();
        // A list or text stands for a container's one array child.
        if (value != nullptr && (value->IsArray() || value->IsString()) && first.GetNode().m_IsArray &&
            first.Next().IsNull())
            return Encode(first, value, depth + 1);
        if (value != nullptr && !value->IsNull() && !value->IsObject())
            return Fail(std::string(std::strcmp(node.Type(), "vector") == 0 ? "a list" : "an object") +
                        " is expected for " + node.Name());
        if (value != nullptr && value->IsObject())
        {
            // Names are checked before anything of this structure is written, so a misspelt member
            // is an error instead of being dropped while its field is stored as zero.
            for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it)
            {
                bool known = false;
                for (TypeTreeIterator child = first; !child.IsNull(); child = child.Next())
                    known = known || std::strcmp(child.Name(), it->name.GetString()) == 0;
                if (!known)
                    return Fail(std::string("no field ") + it->name.GetString() + " in " + node.Name());
            }
        }
        for (TypeTreeIterator child = first; !child.IsNull(); child = child.Next())
        {
            // Stays null when the structure itself has no value, which carries the zeros down to
            // the leaves.
            const rapidjson::Value* member = nullptr;
            if (value != nullptr && value->IsObject() && value->HasMember(child.Name()))
                member = &(*value)[child.Name()];
            if (!Encode(child, member, depth + 1))
                return false;
        }
        return true;
    }

    // Writes a leaf of the tree. Null and missing give zero; text, lists and objects are refused.
    // Booleans are taken as 1 and 0 by the whole number path.
    bool EncodeBasic(const TypeTreeIterator& node, const rapidjson::Value* value)
    {
        const int size = node.GetNode().m_ByteSize;
        const char* type = node.Type();
        const bool isFloat = std::strcmp(type, "float") == 0 || std::strcmp(type, "double") == 0;
        if (value != nullptr && !value->IsNull() && !value->IsNumber() && !value->IsBool())
            return Fail(std::string("a number is expected for ") + node.Name());
        if (isFloat)
        {
            const double number = value != nullptr && value->IsNumber() ? value->GetDouble() : 0.0;
            // JSON numbers are doubles here, so a four-byte field takes the nearest float to the
            // number in the source.
            if (size == 4)
            {
                const float f = static_cast<float>(number);
                Put(&f, 4);
            }
            else
            {
                Put(&number, 8);
            }
            return true;
        }
        // Signed values are tried first. An unsigned value too large for int64_t keeps its 64 bits
        // through the cast, so an eight-byte unsigned field stores it unchanged. A number with a
        // fraction is refused, and so is 1.0, which the JSON parser holds as a double.
        int64_t number = 0;
        if (value != nullptr && value->IsBool())
            number = value->GetBool() ? 1 : 0;
        else if (value != nullptr && value->IsInt64())
            number = value->GetInt64();
        else if (value != nullptr && value->IsUint64())
            number = static_cast<int64_t>(value->GetUint64());
        else if (value != nullptr && value->IsNumber())
            return Fail(std::string("a whole number is expected for ") + node.Name());
        // The size is used below as a count of bytes taken from an eight-byte number, so a leaf of
        // another size, such as one with an unknown size of -1, must not reach the copy.
        if (size != 1 && size != 2 && size != 4 && size != 8)
            return Fail(std::string("unsupported field type ") + type);
        // The value -1 in a two-byte field is stored as FF FF, and 300 in a one-byte field leaves
        // 44, the remainder after 256.
        Put(&number, static_cast<size_t>(size)); // little-endian host: the low bytes
        return true;
    }

    const std::string& m_FileName;
    std::string& m_Error;
    // Empty in the mode that writes instance IDs; EncodeReference tests it to choose the form.
    StoredFileIndex m_StoredFileIndex;
    // Grows over successive Encode calls, so several fields encoded one after another form one run
    // of bytes.
    std::vector<uint8_t> m_Bytes;
};

// Adds a copy of the source node, with everything below it, as a new child of the parent. The
// source may belong to another tree: type and name are assigned anew in the target tree instead of
// being carried over with the record.
void CopyTypeTreeNode(TypeTree& tree, const TypeTreeIterator& parent, const TypeTreeIterator& source)
{
    TypeTreeIterator copy = tree.AddChild(parent);
    // This reference into the tree is used up before the recursion adds further nodes, and it
    // should stay that way, as adding nodes may move the tree's storage.
    TypeTreeNode& record = tree.GetNode(copy.GetIndex());
    const TypeTreeNode& from = source.GetNode();
    record.m_Version = from.m_Version;
    record.m_IsArray = from.m_IsArray;
    record.m_ByteSize = from.m_ByteSize;
    record.m_MetaFlag = from.m_MetaFlag;
    tree.AssignTypeString(copy, source.Type());
    tree.AssignNameString(copy, source.Name());
    for (TypeTreeIterator child = source.Children(); !child.IsNull(); child = child.Next())
        CopyTypeTreeNode(tree, copy, child);
}

// The tree of a field as far as the source gives it: a structure named with an object keeps only
// the members the object names, so the engine's by-name reader leaves the others at the class's
// defaults instead of reading zeros for them. Lists, references, text and plain values are stored
// whole. Returns the copied node, or a null iterator with the reason in error.
TypeTreeIterator CopyGivenTypeTreeNode(TypeTree& tree, const TypeTreeIterator& parent, const TypeTreeIterator& source,
                                       const rapidjson::Value& value, int depth, const std::string& fileName,
                                       std::string& error)
{
    // True only for a node with real members. Leaves, arrays, references and containers whose
    // single child is an array, such as vectors and text, are excluded because their stored form
    // cannot leave parts out.
    const TypeTreeIterator first = source.Children();
    const bool structure = !first.IsNull() && !source.GetNode().m_IsArray &&
                           std::strncmp(source.Type(), "PPtr<", 5) != 0 &&
                           !(first.GetNode().m_IsArray && first.Next().IsNull());
    if (!structure || !value.IsObject() || depth > kMaxContentDepth)
    {
        // The encoder reports the depth and shape faults with their field names.
        CopyTypeTreeNode(tree, parent, source);
        // CopyTypeTreeNode returns nothing, so the node just added is found as the parent's last
        // child.
        TypeTreeIterator last = parent.Children();
        while (!last.Next().IsNull())
            last = last.Next();
        return last;
    }
    // Only the node itself is made here; its members follow once the names are checked. For a
    // structure of x, y and z given as {"y": 1, "x": 2}, the copy ends up with the children x and
    // y, and z keeps the class's default.
    TypeTreeIterator copy = tree.AddChild(parent);
    {
        TypeTreeNode& record = tree.GetNode(copy.GetIndex());
        const TypeTreeNode& from = source.GetNode();
        record.m_Version = from.m_Version;
        // Arrays were sent to the whole copy above, so a node that gets here is not one.
        record.m_IsArray = false;
        // Fewer members than the class has: the reader must not skip it by the class's size.
        record.m_ByteSize = -1;
        record.m_MetaFlag = from.m_MetaFlag;
    }
    tree.AssignTypeString(copy, source.Type());
    tree.AssignNameString(copy, source.Name());
    // Each given name must match a member of the class. The copying loop below goes through the
    // class's members and would pass over an unknown name without a word.
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
    {
        TypeTreeIterator member;
        for (TypeTreeIterator child = first; !child.IsNull(); child = child.Next())
            if (std::strcmp(child.Name(), it->name.GetString()) == 0)
                member = child;
        if (member.IsNull())
        {
            error = fileName + ": no field " + it->name.GetString() + " in " + source.Name();
            return TypeTreeIterator();
        }
    }
    // The class's member order, which the reader expects.
    for (TypeTreeIterator child = first; !child.IsNull(); child = child.Next())
        if (value.HasMember(child.Name()) &&
            CopyGivenTypeTreeNode(tree, copy, child, value[child.Name()], depth + 1, fileName, error).IsNull())
            return TypeTreeIterator();
    // A non-null result tells the caller that the node and all its given members are in the tree.
    return copy;
}

// Creates the list on first use, so the shorthands can add to an object whether or not its source
// wrote the list itself. The item is moved in, and entries given in the fields stay ahead of added
// ones.
void AppendToList(rapidjson::Value& fields, const char* name, rapidjson::Value item,
                  rapidjson::Document::AllocatorType& allocator)
{
    // The key is copied into the allocator, so the name need not outlive the call.
    if (!fields.HasMember(name))
        fields.AddMember(rapidjson::Value(name, allocator), rapidjson::Value(rapidjson::kArrayType), allocator);
    fields[name].PushBack(item, allocator);
}

// Leaves out "file", which the encoder reads as the file being built.
rapidjson::Value LocalReference(int64_t localID, rapidjson::Document::AllocatorType& allocator)
{
    rapidjson::Value reference(rapidjson::kObjectType);
    reference.AddMember("id", rapidjson::Value(localID), allocator);
    return reference;
}

// Reads the given fields into the default object through a tree of just those fields.
bool FillContentObject(const std::string& fileName, ContentObject& entry, std::string& error)
{
    // Two trees are used: the full one, generated from the produced object, tells which fields the
    // class has, and the partial one holds just the fields the source gives. Values are encoded
    // along the partial tree and read back by name into the object, so the engine's own reading
    // code does the filling.
    TypeTree full;
    GenerateTypeTree(*entry.object, full, 0);
    TypeTree partial;
    TypeTreeNode& rootRecord = partial.GetNode(0);
    const TypeTreeNode& fullRoot = full.GetNode(0);
    rootRecord.m_Version = fullRoot.m_Version;
    // The root has fewer fields than the class, so it must not claim the class's size.
    rootRecord.m_ByteSize = -1;
    rootRecord.m_MetaFlag = fullRoot.m_MetaFlag;
    partial.AssignTypeString(partial.Root(), full.Root().Type());
    partial.AssignNameString(partial.Root(), full.Root().Name());

    // The one-argument form writes instance IDs, which the engine's reader expects in memory.
    ContentEncoder encoder(fileName, error);
    const rapidjson::Value& fields = entry.fields;
    // Each step adds one field to the tree and that field's bytes to the encoder, in the same
    // order. The two must grow together, since the reader finds a field's bytes from the nodes
    // before it.
    for (auto it = fields.MemberBegin(); it != fields.MemberEnd(); ++it)
    {
        TypeTreeIterator field;
        for (TypeTreeIterator child = full.Root().Children(); !child.IsNull(); child = child.Next())
        {
            if (std::strcmp(child.Name(), it->name.GetString()) == 0)
                field = child;
        }
        if (field.IsNull())
        {
            // Only the fields known to the class by their stored names are accepted at the top
            // level; declared script fields have been moved out of the way before this point.
            error = fileName + ": class " + Object::ClassIDToString(entry.classID) + " has no field " +
                    it->name.GetString();
            return false;
        }
        const TypeTreeIterator given =
            CopyGivenTypeTreeNode(partial, partial.Root(), field, it->value, 0, fileName, error);
        // Encodes along the node copied into the partial tree and not the class's full node, so
        // the bytes hold exactly the members that the tree lists.
        if (given.IsNull() || !encoder.Encode(given, &it->value, 0))
            return false;
    }

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(encoder.Bytes().begin(), encoder.Bytes().end());
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    // The reader works on the partial tree and a byte range from 0 to the buffer's size. The
    // buffer and the tree are locals of this function, so the read has to end before they go out
    // of scope.
    CachedReader& cache = reader.Init(partial.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    // Comes before the read, so the source's values are laid over the reset state and not wiped by
    // it.
    entry.object->Reset();
    {
        // No script class exists in this process (there is no scripting runtime here), so every
        // behaviour would warn that its script is missing; the app registers the class before
        // it loads the file. Errors still print.
        const bool behaviour = dynamic_object_cast<MonoBehaviour>(entry.object) != nullptr;
        // The handler returns false for warnings alone. It is set for this one read and removed
        // right after it, so the messages of later objects are not affected.
        if (behaviour)
            SetLogEntryHandler([](LogType type, const char*, va_list) { return type != kLogTypeWarning; });
        entry.object->VirtualRedirectTransfer(reader);
        if (behaviour)
            SetLogEntryHandler(nullptr);
    }
    cache.End();
    // A behaviour is stored with the fields its source gives, the same whether or not this
    // process has the script class: an instance made here would add its own.
    if (auto* behaviour = dynamic_object_cast<MonoBehaviour>(entry.object))
        behaviour->ReleaseMonoInstance();
    // Comes after the read so that the entry's name wins over one read from the fields.
    if (!entry.name.empty())
        entry.object->SetName(entry.name.c_str());
    return true;
}

// A file named for the first time joins the externals.
StoredFileIndex StoredFileIndexIn(SerializedFileDescription& description, const std::string& fileName)
{
    // The description is captured by reference, because the function may add to its externals; it
    // must outlive the returned function. The file name is captured by value.
    return [&description, fileName](const std::string& file) -> int32_t
    {
        // Index 0 is kept for the file itself, so externals are numbered from 1. With two
        // externals present, the second gives 2 and a new file is appended and gives 3.
        if (file == fileName)
            return 0;
        for (size_t i = 0; i < description.externals.size(); ++i)
            if (description.externals[i].pathName == file)
                return int32_t(i + 1);
        description.externals.push_back({file, 0, OrvaneGUID()});
        // Taken after the append, so the size is already the new entry's one-based number.
        return int32_t(description.externals.size());
    };
}

// The written objects by local ID, in table order among equal IDs: the script steps below look an
// entry's stored objects up once per entry, and a scan of the table per entry made a file's
// writing quadratic in its objects. Holds pointers into the table, which those steps never grow.
class StoredObjectsByID
{
public:
    explicit StoredObjectsByID(std::vector<SerializedFileWriterObject>& objects)
    {
        m_Order.reserve(objects.size());
        for (SerializedFileWriterObject& object : objects)
            m_Order.push_back(&object);
        // A stable sort keeps equal IDs in table order, which AppendScriptFields relies on when it
        // takes the last of them.
        std::stable_sort(m_Order.begin(), m_Order.end(),
                         [](const SerializedFileWriterObject* a, const SerializedFileWriterObject* b)
                         { return a->localID < b->localID; });
    }
    // Finds the run of equal IDs with two binary searches, the second starting where the first
    // ended. An ID that was not written gives an empty span. The span views this object's list and
    // must not outlive it.
    std::span<SerializedFileWriterObject* const> Of(int64_t localID) const
    {
        const auto first = std::lower_bound(m_Order.begin(), m_Order.end(), localID,
                                            [](const SerializedFileWriterObject* object, int64_t id)
                                            { return object->localID < id; });
        const auto last = std::upper_bound(first, m_Order.end(), localID,
                                           [](int64_t id, const SerializedFileWriterObject* object)
                                           { return id < object->localID; });
        return {first, last};
    }

private:
    // Sorted once in the constructor and not changed afterwards, as both searches need the order.
    // Only the pointers are sorted; the table keeps its own order.
    std::vector<SerializedFileWriterObject*> m_Order;
};

// A behaviour's script is named in its object entry too, so the loader gives the behaviour its
// script instance as it makes the object: the script's fields are read over that instance, and
// references to the behaviour read before it reach that instance.
void NameBehaviourScript(const std::string& fileName, const ContentObject& entry,
                         SerializedFileDescription& description, const StoredObjectsByID& storedByID)
{
    // Applies to a MonoBehaviour whose fields name a script. A null script, or one without a whole
    // number as "id", is left without a script type and without an error.
    if (entry.classID != Object::StringToClassID("MonoBehaviour") || !entry.fields.HasMember("m_Script"))
        return;
    const rapidjson::Value& script = entry.fields["m_Script"];
    if (!script.IsObject() || !script.HasMember("id") || !script["id"].IsInt64())
        return;
    for (SerializedFileWriterObject* object : storedByID.Of(entry.localID))
    {
        SerializedFileWriterObject& stored = *object;
        LocalSerializedObjectIdentifier identifier;
        // A script in another file adds that file to the externals if it is not there yet, with
        // the same numbering that AppendScriptFields uses for references. A script without a
        // "file" lies in this file, index 0.
        identifier.localSerializedFileIndex = script.HasMember("file") && script["file"].IsString()
                                                  ? StoredFileIndexIn(description, fileName)(script["file"].GetString())
                                                  : 0;
        identifier.localIdentifierInFile = script["id"].GetInt64();
        // Behaviours with the same script share one entry: the first adds the identifier at the
        // end and the later ones find it.
        auto at = std::find(description.scriptTypes.begin(), description.scriptTypes.end(), identifier);
        if (at == description.scriptTypes.end())
            at = description.scriptTypes.insert(description.scriptTypes.end(), identifier);
        // The stored value is the position in the list, so entries must not be removed or
        // reordered once an index has been handed out.
        stored.scriptTypeIndex = int16_t(at - description.scriptTypes.begin());
    }
}

// A script component with declared fields gets a type of its own: the engine's tree of the
// behaviour followed by the declared fields, which the engine reads by name. The values are
// appended to the bytes the engine's writer stored.
bool AppendScriptFields(const std::string& fileName, ContentObject& entry, const rapidjson::Value* types,
                        SerializedFileDescription& description, const StoredObjectsByID& storedByID,
                        rapidjson::Document::AllocatorType& allocator, std::string& error)
{
    // A script component that declares nothing stores no fields of its own: it gets a layout of
    // none, so the engine reads its fields by name (finding none, keeping their defaults) rather
    // than expecting the script class's whole layout after the behaviour's bytes.
    static const rapidjson::Value kNoFields(rapidjson::kArrayType);
    // An entry of another class has nothing to append and is done. A behaviour goes on with an
    // empty declaration and still gets a type of its own.
    if (entry.scriptFields == nullptr)
    {
        if (entry.classID != Object::StringToClassID("MonoBehaviour"))
            return true;
        entry.scriptFields = &kNoFields;
    }
    const std::span<SerializedFileWriterObject* const> written = storedByID.Of(entry.localID);
    // Takes the last stored object with this ID in table order; the pointer goes into the
    // description's table.
    SerializedFileWriterObject* stored = written.empty() ? nullptr : written.back();
    const TypeTree* engineTree = nullptr;
    // Matches on the engine's class ID. The types added below have negative IDs, so an earlier
    // behaviour's own layout is not mistaken for the engine's tree.
    for (const SerializedFileWriterType& type : description.types)
        if (type.classID == entry.classID)
            engineTree = type.tree;
    if (stored == nullptr || engineTree == nullptr)
    {
        error = fileName + ": object " + std::to_string(entry.localID) + " was not written";
        return false;
    }

    // Shared ownership matters because the type record below holds a plain pointer; the
    // description's list of owned trees keeps the tree alive until the file is written.
    auto tree = std::make_shared<TypeTree>();
    TypeTreeNode& root = tree->GetNode(0);
    root.m_Version = engineTree->GetNode(0).m_Version;
    root.m_ByteSize = -1;
    root.m_MetaFlag = engineTree->GetNode(0).m_MetaFlag;
    tree->AssignTypeString(tree->Root(), engineTree->Root().Type());
    tree->AssignNameString(tree->Root(), engineTree->Root().Name());
    for (TypeTreeIterator child = engineTree->Root().Children(); !child.IsNull(); child = child.Next())
        CopyTypeTreeNode(*tree, tree->Root(), child);
    // Counted before the declared fields are added. It marks the boundary between what the
    // engine's writer has already stored and what still has to be encoded.
    const size_t engineFieldCount = [&]
    {
        size_t count = 0;
        for (TypeTreeIterator child = tree->Root().Children(); !child.IsNull(); child = child.Next())
            ++count;
        return count;
    }();
    std::string reason;
    // Appends the declared fields after the engine's, which keeps the tree in the same order as
    // the bytes: engine part first, script part after it.
    if (!AddDeclaredScriptFields(*tree, tree->Root(), *entry.scriptFields, types, reason))
    {
        error = fileName + ": object " + std::to_string(entry.localID) + ": " + reason;
        return false;
    }
    // Fills in values before encoding, since the encoder itself would write zeros for a declared
    // field without a value.
    AddDeclaredScriptDefaults(entry.scriptValues, *entry.scriptFields, types, allocator);

    // These bytes go straight into the stored object and are not read by the engine first, so
    // references need the stored form of file index and local ID.
    ContentEncoder encoder(fileName, error, StoredFileIndexIn(description, fileName));
    size_t index = 0;
    for (TypeTreeIterator child = tree->Root().Children(); !child.IsNull(); child = child.Next(), ++index)
    {
        // The engine's fields are already in the stored bytes; encoding them again would shift
        // every script field after them.
        if (index < engineFieldCount)
            continue;
        const rapidjson::Value* value =
            entry.scriptValues.HasMember(child.Name()) ? &entry.scriptValues[child.Name()] : nullptr;
        if (!encoder.Encode(child, value, 0))
            return false;
    }
    stored->bytes.insert(stored->bytes.end(), encoder.Bytes().begin(), encoder.Bytes().end());

    // Script types are numbered below zero, one per declared layout.
    int32_t typeID = -1;
    // Finds the next free negative number. With no script types the result is -1; with -1 and -2
    // present it goes from -1 to -2 and then to -3.
    for (const SerializedFileWriterType& type : description.types)
        if (type.classID < 0)
            typeID = std::min(typeID, type.classID - 1);
    SerializedFileWriterType type;
    type.classID = typeID;
    // Gives each layout its own script ID, the positive counterpart of its type number: type -3
    // has 3 here.
    type.scriptID[0] = uint32_t(-typeID);
    type.tree = tree.get();
    description.ownedTrees.push_back(tree);
    description.types.push_back(type);
    // Moves the object from the engine's type to the new one. It must happen together with the
    // appended bytes, as the engine's tree does not describe them.
    stored->typeID = typeID;

    return true;
}

// Deletes what the entries hold and may be called when only some of them have been produced; the
// others are null and are skipped.
void DeleteContentObjects(std::vector<ContentObject>& objects)
{
    for (ContentObject& entry : objects)
    {
        // Transforms are taken out of the scene's root list in a pass of their own, before any
        // object is deleted, so the list keeps no link to a deleted transform.
        if (auto* transform = dynamic_object_cast<Transform>(entry.object))
            transform->GetSceneRootNode().RemoveFromList();
    }
    // Object creation stays locked around the whole run of deletions, and the unlock below must be
    // reached on every path.
    LockObjectCreation();
    for (ContentObject& entry : objects)
    {
        if (entry.object != nullptr)
            delete_object_internal(entry.object);
        // Clearing the pointer makes a second call harmless.
        entry.object = nullptr;
    }
    UnlockObjectCreation();
}

// Replaces an existing file. An empty vector gives an empty file, which is how the managed markers
// are made. A path that cannot be opened gives false.
bool WriteContentBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
} // namespace

// Binary mode keeps the bytes as they are, so the function serves for text and for raw contents
// alike. An empty file is a success with an empty result; only a file that cannot be opened gives
// false.
bool ReadContentText(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

namespace
{
// Limits the recursion of the two walks over a whole source document. It is separate from the
// limit on one field's values, as a source wraps the fields in further lists and objects.
constexpr int kMaxInlineDepth = 64;

// The bytes of the file that value[key] names, a relative path below the source's folder.
bool ReadBytesBelow(const std::filesystem::path& folder, const rapidjson::Value& value, const char* key,
                    std::string& bytes, std::string& error)
{
    const rapidjson::Value& name = value[key];
    // A value that is not text becomes an empty path, which the next test refuses along with
    // absolute paths.
    const std::filesystem::path relative = name.IsString() ? name.GetString() : "";
    bool escapes = relative.empty() || relative.is_absolute();
    // Looks at whole path components: "a/../b" is refused although it would end up inside the
    // folder, while a file called "a..b" is accepted.
    for (const std::filesystem::path& part : relative)
        escapes = escapes || part == "..";
    if (escapes)
    {
        error = std::string(key) + " names a relative path below the source's folder: '" + relative.string() + "'";
        return false;
    }
    if (!ReadContentText((folder / relative).string(), bytes))
    {
        error = "cannot read " + (folder / relative).string();
        return false;
    }
    return true;
}

// Replaces each {"bytesFromFile": NAME} with the named file's contents as JSON text, in place and
// at any depth down to the limit. The encoder later stores text as the bytes of an array, so a
// source can keep large contents in files beside it.
bool InlineFileBytes(rapidjson::Value& value, const std::filesystem::path& folder,
                     rapidjson::Document::AllocatorType& allocator, int depth, std::string& error)
{
    if (depth > kMaxInlineDepth)
    {
        error = "the source nests deeper than " + std::to_string(kMaxInlineDepth);
        return false;
    }
    if (value.IsArray())
    {
        for (rapidjson::Value& item : value.GetArray())
        {
            if (!InlineFileBytes(item, folder, allocator, depth + 1, error))
                return false;
        }
        return true;
    }
    if (!value.IsObject())
        return true;
    // Only an object with this single member is a placeholder. One with further members is walked
    // like any other object.
    if (value.MemberCount() == 1 && value.HasMember("bytesFromFile"))
    {
        std::string bytes;
        if (!ReadBytesBelow(folder, value, "bytesFromFile", bytes, error))
            return false;
        // Passes the length explicitly, so zeros in the contents are kept, and copies into the
        // allocator because the local string ends here.
        value.SetString(bytes.data(), rapidjson::SizeType(bytes.size()), allocator);
        return true;
    }
    // The walk replaces values in place and neither adds nor removes members of this object, so
    // the indices hold throughout.
    for (rapidjson::SizeType i = 0; i < value.MemberCount(); ++i)
    {
        if (!InlineFileBytes(value.MemberBegin()[i].value, folder, allocator, depth + 1, error))
            return false;
    }
    return true;
}
} // namespace

namespace
{
// Each {"streamedFromFile": NAME} value becomes the stored reference to NAME's bytes, which are
// appended to the resource file beside the stored file (clips keep their encoded audio so).
bool MoveStreamedBytes(rapidjson::Value& value, const std::filesystem::path& folder, const std::string& resourceName,
                       std::vector<uint8_t>& resource, rapidjson::Document::AllocatorType& allocator, int depth,
                       std::string& error)
{
    if (depth > kMaxInlineDepth)
    {
        error = "the source nests deeper than " + std::to_string(kMaxInlineDepth);
        return false;
    }
    if (value.IsArray())
    {
        for (rapidjson::Value& item : value.GetArray())
            if (!MoveStreamedBytes(item, folder, resourceName, resource, allocator, depth + 1, error))
                return false;
        return true;
    }
    if (!value.IsObject())
        return true;
    if (value.MemberCount() == 1 && value.HasMember("streamedFromFile"))
    {
        std::string bytes;
        if (!ReadBytesBelow(folder, value, "streamedFromFile", bytes, error))
            return false;
        // Taken before the append, so it is where this file's bytes begin. Files of 100 and 40
        // bytes, met in that order, get offsets 0 and 100 and leave a resource of 140 bytes.
        const uint64_t offset = resource.size();
        resource.insert(resource.end(), bytes.begin(), bytes.end());
        // Drops the placeholder's member; the named file has been read by now, so the name is no
        // longer needed. The three members added next take its place.
        value.SetObject();
        value.AddMember("m_Source", rapidjson::Value(resourceName.c_str(), allocator), allocator);
        value.AddMember("m_Offset", rapidjson::Value(offset), allocator);
        value.AddMember("m_Size", rapidjson::Value(static_cast<uint64_t>(bytes.size())), allocator);
        return true;
    }
    for (rapidjson::SizeType i = 0; i < value.MemberCount(); ++i)
        if (!MoveStreamedBytes(value.MemberBegin()[i].value, folder, resourceName, resource, allocator, depth + 1,
                               error))
            return false;
    return true;
}
} // namespace

// Works on the source text, not on built objects, so the rest of the build sees ordinary fields.
// The text is written anew only if bytes were moved; otherwise it stays exactly as it was. Offsets
// count from what the resource already holds.
bool MoveStreamedResources(std::string& text, const std::string& sourcePath, std::string& resourceName,
                           std::vector<uint8_t>& resource, std::string& error)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("file") || !document["file"].IsString())
        return true; // the build of the file names what is wrong with it
    // A source with the file name "level0" gets "level0.resource". The name is set even when
    // nothing is streamed, so callers decide by whether the resource has bytes.
    resourceName = std::string(document["file"].GetString()) + ".resource";
    // Names in the source are relative to the folder the source lies in, not to the working
    // directory.
    if (!MoveStreamedBytes(document, std::filesystem::path(sourcePath).parent_path(), resourceName, resource,
                           document.GetAllocator(), 0, error))
    {
        error = sourcePath + ": " + error;
        return false;
    }
    if (resource.empty())
        return true;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    text.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

// Reads a source, checks that it is JSON and returns it as text with the named files' contents
// inlined. Later steps can then parse the result without knowing where the source lay.
bool ReadContentSource(const std::string& path, std::string& out, std::string& error)
{
    std::string text;
    if (!ReadContentText(path, text))
    {
        error = "cannot read " + path;
        return false;
    }
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError())
    {
        error = path + ": JSON error at " + std::to_string(document.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(document.GetParseError());
        return false;
    }
    if (!InlineFileBytes(document, std::filesystem::path(path).parent_path(), document.GetAllocator(), 0, error))
    {
        error = path + ": " + error;
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Writing the document out again also normalises its layout, so the result can differ from the
    // file on disk even when nothing was inlined.
    document.Accept(writer);
    out.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

bool BuildContentFile(const std::string& json, ContentFile& out, std::string& error)
{
    // Without a shader table, a record that names a shader file is refused by PrepareShaderRecord;
    // other sources build as usual.
    return BuildContentFile(json, out, error, nullptr);
}

namespace
{
// A shader record's text and name, before its object is filled.
// "solidColour": [r, g, b, a] on a texture with its m_Width and m_Height: one colour over the
// whole image (RGBA32, one level), so a source needs no pixel list for a flat picture.
constexpr int kMaxSolidSide = 2048;
// Expands the colour into ordinary Texture2D fields, so the rest of the build needs no special
// case. It changes only the entry's copy of the fields, which must already be filled because the
// size is read from there.
bool FillSolidTexture(const std::string& fileName, ContentObject& entry, const rapidjson::Value& colour,
                      rapidjson::Document::AllocatorType& allocator, std::string& error)
{
    const std::string what = fileName + ": object " + std::to_string(entry.localID);
    if (entry.classID != Object::StringToClassID("Texture2D"))
    {
        error = what + ": only a Texture2D has a solid colour";
        return false;
    }
    if (!colour.IsArray() || colour.Size() != 4)
    {
        error = what + ": a solid colour is [r, g, b, a]";
        return false;
    }
    uint8_t rgba[4];
    for (rapidjson::SizeType i = 0; i < 4; ++i)
    {
        if (!colour[i].IsInt() || colour[i].GetInt() < 0 || colour[i].GetInt() > 255)
        {
            error = what + ": solid colour channels are whole numbers 0..255";
            return false;
        }
        rgba[i] = static_cast<uint8_t>(colour[i].GetInt());
    }
    // A missing size and one that is not a whole number both give 0, which the range test below
    // refuses.
    const auto side = [&](const char* key)
    { return entry.fields.HasMember(key) && entry.fields[key].IsInt() ? entry.fields[key].GetInt() : 0; };
    const int width = side("m_Width");
    const int height = side("m_Height");
    if (width < 1 || height < 1 || width > kMaxSolidSide || height > kMaxSolidSide)
    {
        error = what + ": a solid texture needs m_Width and m_Height of 1.." + std::to_string(kMaxSolidSide);
        return false;
    }
    // The side limit keeps this within an int: 2048 by 2048 by 4 is 16777216 bytes.
    const int bytes = width * height * 4;
    rapidjson::Value pixels(rapidjson::kArrayType);
    pixels.Reserve(static_cast<rapidjson::SizeType>(bytes), allocator);
    // The remainder cycles through the four channels, so a 2 by 1 image of [10, 20, 30, 255] gives
    // 10, 20, 30, 255, 10, 20, 30, 255.
    for (int i = 0; i < bytes; ++i)
        pixels.PushBack(rgba[i % 4], allocator);
    // Replaces a value the source gave, so the fields agree with the pixels made here. The key is
    // stored as a reference to its characters and not copied, so callers must pass string
    // literals.
    const auto set = [&](const char* key, rapidjson::Value value)
    {
        // Removed first because AddMember does not look for an existing member and would leave two
        // of the same name.
        if (entry.fields.HasMember(key))
            entry.fields.RemoveMember(key);
        entry.fields.AddMember(rapidjson::StringRef(key), value, allocator);
    };
    set("image data", std::move(pixels));
    set("m_CompleteImageSize", rapidjson::Value(bytes));
    set("m_TextureFormat", rapidjson::Value(4));
    set("m_MipCount", rapidjson::Value(1));
    set("m_ImageCount", rapidjson::Value(1));
    set("m_TextureDimension", rapidjson::Value(2));
    // The one setting a source may choose for itself; it is filled in only when missing.
    if (!entry.fields.HasMember("m_IsReadable"))
        set("m_IsReadable", rapidjson::Value(true));
    return true;
}

bool PrepareShaderRecord(const std::string& fileName, ContentObject& entry, const ContentShaderTable* shaders,
                         rapidjson::Document::AllocatorType& allocator, std::string& error)
{
    // Found by the stored file's name and the local ID together, so the table must have been
    // collected from the same source text.
    entry.shader = shaders != nullptr ? shaders->Find(fileName, entry.localID) : nullptr;
    if (entry.classID != Shader::kClassID || entry.shader == nullptr)
    {
        error = fileName + ": object " + std::to_string(entry.localID) +
                " names a shader file, which only a Shader built with its shader folder may";
        return false;
    }
    // A source that gives its own "m_Script" keeps it; otherwise the shader file's text is used.
    // It becomes an ordinary field and is read into the object with the others.
    if (!entry.fields.HasMember("m_Script"))
        entry.fields.AddMember(
            "m_Script",
            rapidjson::Value(entry.shader->text.data(), rapidjson::SizeType(entry.shader->text.size()), allocator),
            allocator);
    if (entry.name.empty())
        entry.name = entry.shader->name;
    return true;
}

// The baked dependency list: every target by its stored identity.
bool BakeShaderDependencies(const ContentObject& entry, const ContentShaderTable& shaders, std::string& error)
{
    // The cast is unchecked. It holds because only entries that passed PrepareShaderRecord have a
    // shader, and that function refuses every class but Shader.
    auto& shader = static_cast<Shader&>(*entry.object);
    // The list is built afresh, so its order and length follow the names in the record.
    shader.GetDependencies().clear();
    for (const std::string& name : entry.shader->dependencyNames)
    {
        // Searches the whole build by shader name, which is why the table has to hold the shaders
        // of all sources before the first file is built.
        const ContentShader* target = shaders.FindByName(name);
        if (target == nullptr)
        {
            error = entry.shader->file + ": shader '" + entry.shader->name + "' depends on '" + name +
                    "', which no shader of the build is";
            return false;
        }
        // Needs only the target's file and local ID; the target need not be loaded or built yet.
        const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(target->file, target->localID);
        shader.GetDependencies().push_back(PPtr<Shader>::FromInstanceID(instanceID));
    }
    shader.SetShaderIsBaked(true);
    return true;
}
} // namespace

// Goes through fixed stages: read every entry, resolve the shorthands between them, produce all
// objects, fill them, then write. The document is kept for the whole call because entries point
// into it. Errors before the first object is produced can simply return; from then on the objects
// must be deleted first.
bool BuildContentFile(const std::string& json, ContentFile& out, std::string& error, const ContentShaderTable* shaders)
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError())
    {
        error = std::string("JSON error at ") + std::to_string(document.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(document.GetParseError());
        return false;
    }
    if (!document.IsObject() || !document.HasMember("file") || !document["file"].IsString() ||
        !document.HasMember("objects") || !document["objects"].IsArray())
    {
        error = "a source is {\"file\": NAME, \"objects\": [...]}";
        return false;
    }
    out.name = document["file"].GetString();
    out.bytes.clear();
    auto& allocator = document.GetAllocator();

    // Objects by local ID; the parent and game-object shorthands become the fields both
    // sides store.
    std::vector<ContentObject> objects;
    // Holds positions in the list instead of pointers, since the list moves its entries as it
    // grows.
    std::map<int64_t, size_t> byLocalID;
    for (rapidjson::Value& source : document["objects"].GetArray())
    {
        if (!source.IsObject() || !source.HasMember("id") || !source["id"].IsInt64() || !source.HasMember("class"))
        {
            error = out.name + ": an object needs an \"id\" and a \"class\"";
            return false;
        }
        ContentObject entry;
        entry.localID = source["id"].GetInt64();
        const rapidjson::Value& classValue = source["class"];
        // A class is given by number or by name; anything else becomes -1 and is refused just
        // below.
        entry.classID = classValue.IsInt()
                            ? classValue.GetInt()
                            : (classValue.IsString() ? Object::StringToClassID(classValue.GetString()) : -1);
        // Local ID 0 is refused here too, under the same message. The repeat test must come before
        // the entry is recorded below.
        if (entry.classID < 0 || Object::ClassIDToRTTI(entry.classID) == nullptr || entry.localID == 0 ||
            byLocalID.count(entry.localID) != 0)
        {
            error = out.name + ": object " + std::to_string(entry.localID) + " has an unknown class or a repeated ID";
            return false;
        }
        if (source.HasMember("name") && source["name"].IsString())
            entry.name = source["name"].GetString();
        if (source.HasMember("fields"))
        {
            if (!source["fields"].IsObject())
            {
                error = out.name + ": fields are an object";
                return false;
            }
            // Copied so the edits that follow leave the document's own value alone. The copy uses
            // the document's allocator and so lives as long as the document.
            entry.fields.CopyFrom(source["fields"], allocator);
        }
        // Runs after the fields are copied, because it takes the texture's size from them.
        if (source.HasMember("solidColour") &&
            !FillSolidTexture(out.name, entry, source["solidColour"], allocator, error))
            return false;
        if (source.HasMember("generatedMesh") && source["generatedMesh"].IsString())
            entry.generatedMesh = source["generatedMesh"].GetString();
        // This pointer and the ones below go straight into the document. They stay valid because
        // later steps edit the entries' own values and not the sources.
        if (source.HasMember("navMesh"))
            entry.navMesh = &source["navMesh"];
        if (source.HasMember("terrain"))
            entry.terrain = &source["terrain"];
        if (source.HasMember("animatorController"))
            entry.animatorController = &source["animatorController"];
        if (source.HasMember("genericClip"))
            entry.genericClip = &source["genericClip"];
        if (source.HasMember("avatar"))
            entry.avatar = &source["avatar"];
        if (source.HasMember("shader") && !PrepareShaderRecord(out.name, entry, shaders, allocator, error))
            return false;
        if (source.HasMember("scriptFields"))
        {
            // Tested here so the pointer kept below is known to be a list, which the loop over it
            // needs.
            if (entry.classID != Object::StringToClassID("MonoBehaviour") || !source["scriptFields"].IsArray())
            {
                error = out.name + ": object " + std::to_string(entry.localID) +
                        " declares script fields, which only a MonoBehaviour has, as a list";
                return false;
            }
            entry.scriptFields = &source["scriptFields"];
            // The script's fields are stored after the engine's; their values are kept apart.
            for (const rapidjson::Value& field : entry.scriptFields->GetArray())
            {
                const char* name =
                    field.IsArray() && field.Size() > 0 && field[0].IsString() ? field[0].GetString() : "";
                // A declared field without a value is left for AppendScriptFields, where defaults
                // are added.
                if (!entry.fields.HasMember(name))
                    continue;
                // The value is moved, which leaves a null behind in the fields; the member is then
                // removed so it is not taken for a field of the class.
                entry.scriptValues.AddMember(rapidjson::Value(name, allocator), entry.fields[name], allocator);
                entry.fields.RemoveMember(name);
            }
        }
        // The list's size before the append is the new entry's position.
        byLocalID[entry.localID] = objects.size();
        objects.push_back(std::move(entry));
    }
    // A second pass over the sources, so an object may name a parent or game object that stands
    // later in the list.
    for (rapidjson::Value& source : document["objects"].GetArray())
    {
        ContentObject& entry = objects[byLocalID[source["id"].GetInt64()]];
        for (const char* key : {"gameObject", "parent"})
        {
            if (!source.HasMember(key))
                continue;
            if (!source[key].IsInt64() || byLocalID.count(source[key].GetInt64()) == 0)
            {
                error = out.name + ": object " + std::to_string(entry.localID) + " names no object as " + key;
                return false;
            }
            ContentObject& other = objects[byLocalID[source[key].GetInt64()]];
            if (std::strcmp(key, "gameObject") == 0)
            {
                // Both ends of the link are written. A component with ID 2 and "gameObject": 1
                // gets m_GameObject {"id": 1}, and object 1 gains the pair of the component's
                // class ID and {"id": 2} in m_Component. Components are listed in source order.
                entry.fields.AddMember("m_GameObject", LocalReference(other.localID, allocator), allocator);
                rapidjson::Value pair(rapidjson::kObjectType);
                pair.AddMember("first", rapidjson::Value(entry.classID), allocator);
                pair.AddMember("second", LocalReference(entry.localID, allocator), allocator);
                AppendToList(other.fields, "m_Component", std::move(pair), allocator);
            }
            else
            {
                // The same two-sided link for transforms: the child names its father, and the
                // father lists the child, in source order.
                entry.fields.AddMember("m_Father", LocalReference(other.localID, allocator), allocator);
                AppendToList(other.fields, "m_Children", LocalReference(entry.localID, allocator), allocator);
            }
        }
    }

    // Every object exists before any is filled, so references between them resolve.
    PersistentManager& manager = GetPersistentManager();
    for (ContentObject& entry : objects)
    {
        const int instanceID = manager.GetInstanceIDFromPathAndFileID(out.name, entry.localID);
        // The identity is derived from the file name and local ID, so a file of the same name that
        // is already loaded in this process would collide with it. Objects produced so far are
        // deleted before leaving.
        if (Object::IDToPointer(instanceID) != nullptr)
        {
            error = out.name + ": object " + std::to_string(entry.localID) + " is already loaded";
            DeleteContentObjects(objects);
            return false;
        }
        entry.object = Object::Produce(entry.classID, instanceID, kMemBaseObject, kCreateObjectDefault);
        if (entry.object == nullptr)
        {
            error = out.name + ": class " + std::to_string(entry.classID) + " cannot be produced";
            DeleteContentObjects(objects);
            return false;
        }
    }
    // From here on a failure clears ok and does not return, so every path passes the deletion at
    // the end. Later steps test ok first, which keeps the first error's message.
    bool ok = true;
    for (ContentObject& entry : objects)
    {
        ok = ok && FillContentObject(out.name, entry, error);
        // Runs after the fields are read, so the mesh is made on an object that already has its
        // values. The two makers are tried in turn, and a name neither accepts is an error, as is
        // an object that is not a Mesh.
        if (ok && !entry.generatedMesh.empty())
        {
            Mesh* mesh = dynamic_object_cast<Mesh>(entry.object);
            ok = mesh != nullptr && (BuildBuiltinVolumeMesh(entry.generatedMesh.c_str(), *mesh) ||
                                     BuildDetailRockMesh(entry.generatedMesh, *mesh));
            if (!ok)
                error = out.name + ": object " + std::to_string(entry.localID) + " names no mesh made in code";
        }
        if (ok && entry.navMesh != nullptr)
        {
            NavMeshData* data = dynamic_object_cast<NavMeshData>(entry.object);
            // A failed cast and a refused description share one message, so a navMesh on another
            // class reads as a bad description.
            ok = data != nullptr && FillNavMeshFromDescription(*entry.navMesh, *data);
            if (!ok)
                error = out.name + ": object " + std::to_string(entry.localID) + " has a bad navigation description";
        }
        if (ok && entry.shader != nullptr)
            ok = BakeShaderDependencies(entry, *shaders, error);
        if (ok && (entry.animatorController != nullptr || entry.genericClip != nullptr || entry.avatar != nullptr))
            ok = FillAnimationFromDescription(out.name, entry, error);
    }
    // Terrains paint the alphamaps their fields name: after every object is filled.
    for (ContentObject& entry : objects)
    {
        // Also skips the remaining terrains after a failure, so the first message stands.
        if (!ok || entry.terrain == nullptr)
            continue;
        TerrainData* data = dynamic_object_cast<TerrainData>(entry.object);
        std::string why;
        ok = data != nullptr && FillTerrainFromDescription(*entry.terrain, *data, why);
        if (!ok)
            error = out.name + ": object " + std::to_string(entry.localID) + " has a bad terrain description" +
                    (why.empty() ? "" : ": " + why);
    }
    if (ok)
    {
        SerializedFileDescription description;
        std::vector<std::pair<Object*, int64_t>> stored;
        for (ContentObject& entry : objects)
            stored.emplace_back(entry.object, entry.localID);
        // The reader finds objects by a binary search of the file's table, so the table is in
        // local ID order whatever the source's order.
        std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        // Taken once every object is filled, since it turns the objects' present state into stored
        // bytes. Changes made to the objects after this call would not reach the file.
        AddSerializedFileObjectsOfPath(description, out.name, stored);
        // Works on the stored record and not on the object, so it has to follow the call that adds
        // the objects.
        for (ContentObject& entry : objects)
            if (ok && entry.shader != nullptr)
                ok = PutShaderBlobIntoRecord(description, *entry.shader, entry.shader->dependencyNames.size(), error);
        const rapidjson::Value* types =
            document.HasMember("types") && document["types"].IsObject() ? &document["types"] : nullptr;
        // Built when the object table is complete. It holds pointers into that table, so nothing
        // may be added to the table from here on.
        const StoredObjectsByID storedByID(description.objects);
        for (ContentObject& entry : objects)
        {
            // Both steps may add externals to the description, in the order the entries come, so
            // source order settles the numbering of newly named files.
            ok = ok && AppendScriptFields(out.name, entry, types, description, storedByID, allocator, error);
            NameBehaviourScript(out.name, entry, description, storedByID);
        }
        if (ok)
        {
            std::string refusal;
            // A refusal is reported through the text and not the returned bytes, so the text is
            // what has to be tested.
            out.bytes = WriteSerializedFile(description, nullptr, &refusal);
            if (!refusal.empty())
            {
                error = out.name + ": " + refusal;
                ok = false;
            }
        }
    }
    // Reached with ok true or false. The stored bytes are already in out, so the objects are no
    // longer needed.
    DeleteContentObjects(objects);
    return ok;
}

namespace
{
// The "*.json" names of a folder in name order; false when it cannot be read.
bool ListSources(const std::string& folder, std::vector<std::string>& sources)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    // The names ".", ".." and files with other endings are passed over by the test on the ending.
    while (dirent* item = readdir(dir))
    {
        const std::string name = item->d_name;
        // A length above 5 asks for at least one character before the ending, so a file called
        // just ".json" is left out.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
            sources.push_back(folder + "/" + name);
    }
    closedir(dir);
    // The order in which readdir gives names is not defined; sorting makes the build order the
    // same on every run.
    std::sort(sources.begin(), sources.end());
    return true;
}

// The level's source with gi-precompute's mapping applied, when the source is that level's;
// others are left as they are.
bool ApplyGIMappingToSource(const ContentFolderOptions& options, const std::string& source, std::string& text,
                            std::string& error)
{
    // A text that is not a proper source is left unchanged and counts as success, since
    // BuildContentFile reports what is wrong with it.
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("file") ||
        !document["file"].IsString() || options.giLevel != document["file"].GetString())
        return true;
    std::string mappingText;
    // Read only once the source is known to be the chosen level, so the mapping file is not needed
    // for the others.
    const std::string mappingPath = options.giFolder + "/mapping.json";
    if (!ReadContentText(mappingPath, mappingText))
    {
        error = "cannot read " + mappingPath;
        return false;
    }
    if (!ApplyGIMapping(text, mappingText, error))
    {
        error = source + ": " + error;
        return false;
    }
    return true;
}

// Data/GI/<level>/ as a copy of the precompute's GI folder.
bool CopyGIFolder(const ContentFolderOptions& options, const std::string& data, std::string& error)
{
    std::error_code failure;
    const std::filesystem::path to = std::filesystem::path(data) / "GI" / options.giLevel;
    // The old copy goes first, so files from an earlier precompute that no longer exist do not
    // stay among the new ones.
    std::filesystem::remove_all(to, failure);
    std::filesystem::create_directories(to, failure);
    // The copy runs only if the target folder could be made, and it uses the same error variable,
    // so one test below covers both steps.
    if (!failure)
        std::filesystem::copy(std::filesystem::path(options.giFolder) / "GI", to,
                              std::filesystem::copy_options::recursive, failure);
    if (failure)
    {
        error = "cannot copy " + options.giFolder + "/GI to " + to.string() + ": " + failure.message();
        return false;
    }
    return true;
}

// The stored file's name in the data folder: its last path component ("library/orvane default
// resources" is written as "orvane default resources" and found through the path remap).
bool OutputNameOf(const std::string& source, const ContentFile& file, bool builtin, std::string& outName,
                  std::string& error)
{
    outName = file.name;
    // Only built-in files may carry a folder in their name, and just the last component is kept.
    // For other sources a slash remains and is refused below.
    if (builtin)
    {
        const size_t slash = outName.rfind('/');
        if (slash != std::string::npos)
            outName = outName.substr(slash + 1);
    }
    // Refuses an empty name, one with a slash and one that starts with a dot, which also covers
    // "." and "..". The name is joined to the data folder, so it must stay a single component.
    if (outName.empty() || outName.find('/') != std::string::npos || outName[0] == '.')
    {
        error = source + ": the file name must be a plain name";
        return false;
    }
    return true;
}
} // namespace

bool BuildContentFolder(const std::string& contentFolder, const std::string& outFolder, std::string& error)
{
    // Default options stand for a build with no built-in sources and no GI folder, since both
    // steps depend on folders given in the options.
    return BuildContentFolder(contentFolder, outFolder, ContentFolderOptions(), error);
}

// Works in two passes over the sources. The first reads the texts, applies the GI mapping and
// collects the shaders; the second builds and writes one file at a time. An error in the second
// pass leaves the files written before it in place.
bool BuildContentFolder(const std::string& contentFolder, const std::string& outFolder,
                        const ContentFolderOptions& options, std::string& error)
{
    std::vector<std::string> builtinSources;
    // Built-in sources are optional, but a folder that is named must be readable.
    if (!options.builtinFolder.empty() && !ListSources(options.builtinFolder, builtinSources))
    {
        error = "cannot read the folder " + options.builtinFolder;
        return false;
    }
    std::vector<std::string> sources;
    if (!ListSources(contentFolder, sources))
    {
        error = "cannot read the folder " + contentFolder;
        return false;
    }
    const std::string data = outFolder + "/Data";
    const std::string managed = data + "/Managed";
    // Made from the outside in, as mkdir creates one level at a time; the parent of the output
    // folder must exist. A folder that is already there is left alone, and one that cannot be made
    // shows up as a failed write later.
    mkdir(outFolder.c_str(), 0755);
    mkdir(data.c_str(), 0755);
    mkdir(managed.c_str(), 0755);
    if (!options.giFolder.empty() && !CopyGIFolder(options, data, error))
        return false;

    // Every shader of the build first: a shader's dependencies may lie in any file.
    std::vector<std::pair<std::string, std::string>> texts;
    ContentShaderTable shaders;
    // Built-in sources come first in the list. The second pass tells them apart by position alone,
    // so this order must be kept.
    for (const std::string& source : builtinSources)
        texts.emplace_back(source, std::string());
    for (const std::string& source : sources)
        texts.emplace_back(source, std::string());
    for (auto& [source, text] : texts)
    {
        if (!ReadContentSource(source, text, error))
            return false;
        // Applied before the shaders are collected and the file is built, so both see the mapped
        // text.
        if (!options.giFolder.empty() && !ApplyGIMappingToSource(options, source, text, error))
            return false;
        if (!shaders.Collect(text, options.shaderFolder, error))
            return false;
    }
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const std::string& source = texts[i].first;
        // A reference to the same string that MoveStreamedResources rewrites below, so the later
        // uses of it see the moved references.
        const std::string& text = texts[i].second;
        // With two built-in sources, positions 0 and 1 are built-in and 2 is the first of the
        // content folder.
        const bool builtin = i < builtinSources.size();
        std::string resourceName;
        std::vector<uint8_t> resource;
        // The resource is declared inside the loop, so each source starts with an empty one and
        // its offsets begin at 0.
        if (!MoveStreamedResources(texts[i].second, source, resourceName, resource, error))
            return false;
        ContentFile file;
        if (!BuildContentFile(text, file, error, &shaders))
        {
            error = source + ": " + error;
            return false;
        }
        std::string outName;
        // Checked before anything of this source is written, so a bad name leaves no file behind.
        if (!OutputNameOf(source, file, builtin, outName, error))
            return false;
        if (!WriteContentBytes(data + "/" + outName, file.bytes))
        {
            error = "cannot write " + outName;
            return false;
        }
        // Written beside the stored file, and only when the source streams something.
        if (!resource.empty() && !WriteContentBytes(data + "/" + resourceName, resource))
        {
            error = "cannot write " + resourceName;
            return false;
        }
        // Parsed again because BuildContentFile keeps its document to itself. The text has just
        // been built from, so it is known to be an object and no parse error is tested for.
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        if (document.HasMember("managed") && document["managed"].IsArray())
        {
            for (const rapidjson::Value& name : document["managed"].GetArray())
            {
                const std::string marker = name.IsString() ? name.GetString() : "";
                // The same rule as for stored file names. A value that is not text becomes an
                // empty name and is refused with the rest.
                if (marker.empty() || marker.find('/') != std::string::npos || marker[0] == '.')
                {
                    error = source + ": a managed marker must be a plain name";
                    return false;
                }
                // A marker is a file with no contents; its name in the Managed folder is all it
                // says.
                if (!WriteContentBytes(managed + "/" + marker, {}))
                {
                    error = "cannot write the marker " + marker;
                    return false;
                }
            }
        }
    }
    return true;
}
