/*
 * Builds one bundle archive from JSON sources and raw resources. The sources are first all parsed
 * and their names checked, then each has its references rewritten to virtual paths, is written
 * back to JSON text and goes through BuildContentFile into the archive. The resources follow
 * behind the content files. Names are gathered before any rewriting because a source may refer to
 * a file that comes later in the list.
 */
#include "tools/content-builder/BundleBuilder.h"

#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageCreator.h"
#include "tools/content-builder/ContentBuilder.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <set>

namespace
{
// Bounds the recursion of both walks below. The document is depth 0 and each array or object adds
// one, so a value in an object's "fields" is at depth 4; values deeper than the limit keep their
// references as written.
constexpr int kMaxSourceDepth = 64;

// Every {"file": NODE} naming one of the bundle's nodes becomes the node's virtual path.
void PlaceReferences(rapidjson::Value& value, const std::set<std::string>& nodes, const std::string& prefix,
                     rapidjson::Document::AllocatorType& allocator, int depth)
{
    if (depth > kMaxSourceDepth)
        return;
    if (value.IsArray())
    {
        for (rapidjson::Value& item : value.GetArray())
            PlaceReferences(item, nodes, prefix, allocator, depth + 1);
        return;
    }
    if (!value.IsObject())
        return;
    // By index: comparing rapidjson's mutable member iterators is ambiguous in C++20.
    for (rapidjson::SizeType i = 0; i < value.MemberCount(); ++i)
    {
        rapidjson::Value::Member& member = value.MemberBegin()[i];
        // The test looks at the member alone, so the document's own top-level "file" is rewritten
        // as well. BuildBundle therefore takes its node names from the list it made before this
        // walk. A name that is not in the bundle stays as it is.
        if (std::string(member.name.GetString()) == "file" && member.value.IsString() &&
            nodes.count(member.value.GetString()) != 0)
        {
            const std::string placed = prefix + member.value.GetString();
            // Passing the allocator makes rapidjson copy the text, which must outlive the local
            // string.
            member.value.SetString(placed.c_str(), rapidjson::SizeType(placed.size()), allocator);
        }
        else
        {
            PlaceReferences(member.value, nodes, prefix, allocator, depth + 1);
        }
    }
}

// Every resource reference whose source is one of the bundle's resource nodes is placed so.
void PlaceResources(rapidjson::Value& value, const std::set<std::string>& resources, const std::string& prefix,
                    rapidjson::Document::AllocatorType& allocator, int depth)
{
    if (depth > kMaxSourceDepth)
        return;
    if (value.IsArray())
    {
        for (rapidjson::Value& item : value.GetArray())
            PlaceResources(item, resources, prefix, allocator, depth + 1);
        return;
    }
    if (!value.IsObject())
        return;
    for (rapidjson::SizeType i = 0; i < value.MemberCount(); ++i)
    {
        rapidjson::Value::Member& member = value.MemberBegin()[i];
        // Only names of the bundle's resources match here; they never coincide with a content
        // file's name, as BuildBundle refuses such a pair.
        if (std::string(member.name.GetString()) == "m_Source" && member.value.IsString() &&
            resources.count(member.value.GetString()) != 0)
        {
            const std::string placed = prefix + member.value.GetString();
            member.value.SetString(placed.c_str(), rapidjson::SizeType(placed.size()), allocator);
        }
        else
        {
            PlaceResources(member.value, resources, prefix, allocator, depth + 1);
        }
    }
}

// Fills in what a source may leave out of its AssetBundle object, the one with id 1. Values the
// source gives are kept. The document must already be known to hold an "objects" array.
void DefaultBundleName(rapidjson::Document& document, const std::string& bundleName)
{
    auto& allocator = document.GetAllocator();
    for (rapidjson::Value& object : document["objects"].GetArray())
    {
        if (!object.IsObject() || !object.HasMember("id") || !object["id"].IsInt64() || object["id"].GetInt64() != 1 ||
            !object.HasMember("class") || !object["class"].IsString() ||
            std::string(object["class"].GetString()) != "AssetBundle")
            continue;
        if (!object.HasMember("fields"))
            object.AddMember("fields", rapidjson::Value(rapidjson::kObjectType), allocator);
        // Looked up after the possible AddMember above, which can move the object's members and
        // would leave an earlier reference dangling.
        rapidjson::Value& fields = object["fields"];
        // Built by this runtime: the stamp the compatibility test asks for.
        if (fields.IsObject() && !fields.HasMember("m_RuntimeCompatibility"))
            fields.AddMember("m_RuntimeCompatibility", rapidjson::Value(1), allocator);
        if (fields.IsObject() && !fields.HasMember("m_AssetBundleName"))
            fields.AddMember("m_AssetBundleName",
                             rapidjson::Value(bundleName.c_str(), rapidjson::SizeType(bundleName.size()), allocator),
                             allocator);
    }
}
} // namespace

// Sources and resources are checked before the output is opened, so a bad name or malformed source
// leaves outPath alone. On failure error says why, and crc, which may be null, is written only on
// success.
bool BuildBundle(const std::string& bundleName, const std::vector<std::string>& sources, const std::string& outPath,
                 const BundleBuildOptions& options, std::string& error, uint32_t* crc,
                 const std::vector<BundleResource>& resources)
{
    // Kept for the whole build, since the second pass below edits and serializes the documents
    // parsed in the first.
    std::vector<rapidjson::Document> documents(sources.size());
    std::vector<std::string> names;
    std::set<std::string> nodes;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        rapidjson::Document& document = documents[i];
        document.Parse(sources[i].c_str(), sources[i].size());
        if (document.HasParseError() || !document.IsObject() || !document.HasMember("file") ||
            !document["file"].IsString() || !document.HasMember("objects") || !document["objects"].IsArray())
        {
            error = "source " + std::to_string(i + 1) + " is not {\"file\": NAME, \"objects\": [...]}";
            return false;
        }
        const std::string name = document["file"].GetString();
        // The insert comes last, so only a plain name enters the set, and it fails for a
        // duplicate. A slash is refused because the name is later appended to the bundle's prefix
        // as one path component.
        if (name.empty() || name.find('/') != std::string::npos || !nodes.insert(name).second)
        {
            error = "a bundle file needs a plain, unique name: '" + name + "'";
            return false;
        }
        names.push_back(name);
    }
    // The calls to front() below need at least one source.
    if (names.empty())
    {
        error = "a bundle needs at least one source";
        return false;
    }
    std::set<std::string> resourceNames;
    for (const BundleResource& resource : resources)
    {
        if (resource.name.empty() || resource.name.find('/') != std::string::npos || nodes.count(resource.name) != 0 ||
            !resourceNames.insert(resource.name).second)
        {
            error = "a bundle resource needs a plain, unique name: '" + resource.name + "'";
            return false;
        }
    }
    // The first source names the whole bundle's virtual folder: references to every node get this
    // prefix, whichever source they stand in. Changing which source comes first changes all the
    // placed paths.
    const std::string prefix = GetAbsoluteAssetBundlePrefix(names.front());
    DefaultBundleName(documents.front(), bundleName);

    ArchiveStorageCreator creator;
    if (!creator.Initialize(outPath, false, false) ||
        !creator.BeginBlock(options.compression, kCompressionLevelNormal, options.chunkSize))
    {
        error = "cannot write " + outPath;
        return false;
    }
    uint64_t offset = 0;
    for (size_t i = 0; i < documents.size(); ++i)
    {
        rapidjson::Document& document = documents[i];
        // Both walks have to run before the document is serialized, as BuildContentFile sees only
        // the resulting text.
        PlaceReferences(document, nodes, prefix, document.GetAllocator(), 0);
        PlaceResources(document, resourceNames, prefix, document.GetAllocator(), 0);
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        document.Accept(writer);
        ContentFile file;
        if (!BuildContentFile(text.GetString(), file, error))
            return false;
        // Data is appended in the same order as the nodes, so offset is where this file starts in
        // the uncompressed stream. Content files of 1000 and 500 bytes start at 0 and 1000, and a
        // first resource then starts at 1500.
        if ((!file.bytes.empty() && !creator.AppendData(file.bytes.data(), file.bytes.size())) ||
            !creator.AppendRawNode(names[i], ArchiveStorageHeader::kNodeSerializedFile, offset, file.bytes.size()))
        {
            error = "cannot write " + outPath;
            return false;
        }
        offset += file.bytes.size();
    }
    // Resources carry on from the same running offset and are stored byte for byte, with the
    // default node flag instead of the serialized file one.
    for (const BundleResource& resource : resources)
    {
        if ((!resource.bytes.empty() && !creator.AppendData(resource.bytes.data(), resource.bytes.size())) ||
            !creator.AppendRawNode(resource.name, ArchiveStorageHeader::kNodeDefault, offset, resource.bytes.size()))
        {
            error = "cannot write " + outPath;
            return false;
        }
        offset += resource.bytes.size();
    }
    uint32_t written = 0;
    if (!creator.Finalize(&written))
    {
        error = "cannot write " + outPath;
        return false;
    }
    if (crc != nullptr)
        *crc = written;
    return true;
}
