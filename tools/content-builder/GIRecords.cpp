/*
 * Merges a GI scene mapping into a level source by editing the parsed JSON, so the object builder
 * later sees ordinary objects and fields. ApplyGIMapping parses both texts and hands them to
 * ApplyGIMappingToDocument, which first validates the whole mapping against the level and then
 * writes renderers, probes, settings and lights in that order. The validation pass collects a
 * System record per mapping entry, and the writing pass works from those records without checking
 * again. New values are built in the level document's allocator. The caller's text is replaced
 * only after the edited document has been written out, so a refusal at any point leaves it as it
 * was.
 */
#include "tools/content-builder/GIRecords.h"

#include "tools/content-builder/ProbeTetrahedralization.h"

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Utilities/Hash128.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using Allocator = rapidjson::Document::AllocatorType;

rapidjson::Value VectorValue(const Vector3f& v, Allocator& allocator)
{
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("x", v.x, allocator);
    value.AddMember("y", v.y, allocator);
    value.AddMember("z", v.z, allocator);
    return value;
}

// The cells in the stored form of the light probes' "m_Tetrahedralization".
rapidjson::Value TetrahedralizationValue(const ProbeCells& cells, Allocator& allocator)
{
    // The stored form names array elements as separate members, so the keys are literal texts with
    // the index in them. StringRef keeps just the pointer to a key, so these strings must outlive
    // the document, which static storage ensures.
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    static const char* const kElements[3][4] = {
        {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    rapidjson::Value tetrahedra(rapidjson::kArrayType);
    // Neighbors are indices into this same list, and TetrahedralizeProbes puts the inner cells
    // first and the outer ones after them, so the cells must be written in the order given, with
    // none left out.
    for (const ProbeCell& cell : cells.cells)
    {
        rapidjson::Value value(rapidjson::kObjectType);
        for (int k = 0; k < 4; ++k)
            value.AddMember(rapidjson::StringRef(kIndices[k]), cell.indices[k], allocator);
        for (int k = 0; k < 4; ++k)
            value.AddMember(rapidjson::StringRef(kNeighbors[k]), cell.neighbors[k], allocator);
        rapidjson::Value matrix(rapidjson::kObjectType);
        // The matrix is held column by column with three rows, while the names give row then
        // column: e12 is row 1, column 2 and comes from matrix[1 + 3 * 2], element 7.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                matrix.AddMember(rapidjson::StringRef(kElements[row][column]), cell.matrix[row + 3 * column],
                                 allocator);
        value.AddMember("matrix", matrix, allocator);
        // AddMember and PushBack move their value and leave the source null, which is why value
        // and matrix are declared anew for each cell.
        tetrahedra.PushBack(value, allocator);
    }
    rapidjson::Value rays(rapidjson::kArrayType);
    // There is one ray per probe, in probe order, with zero for a probe that no hull triangle
    // uses. The list keeps its full length even when there are no cells.
    for (const Vector3f& ray : cells.hullRays)
        rays.PushBack(VectorValue(ray, allocator), allocator);
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("m_Tetrahedra", tetrahedra, allocator);
    value.AddMember("m_HullRays", rays, allocator);
    return value;
}

// Accepts exactly 32 hex digits of either case, the text of 16 bytes. The cast to unsigned char
// matters because isxdigit is undefined for negative values, which a plain char can give for
// non-ASCII text.
bool IsHashText(const rapidjson::Value& value)
{
    if (!value.IsString() || value.GetStringLength() != 32)
        return false;
    for (rapidjson::SizeType i = 0; i < 32; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(value.GetString()[i])))
            return false;
    return true;
}

// A hash as its stored form holds it: "bytes[0]" ... "bytes[15]".
rapidjson::Value HashValue(const rapidjson::Value& text, Allocator& allocator)
{
    // Expects text that has already passed IsHashText; the length and digits are not checked again
    // here.
    const Hash128 hash = StringToHash128(text.GetString(), text.GetStringLength());
    rapidjson::Value out(rapidjson::kObjectType);
    for (int i = 0; i < 16; ++i)
    {
        const std::string name = "bytes[" + std::to_string(i) + "]";
        // The key is copied into the allocator because name dies at the end of each turn of the
        // loop.
        out.AddMember(rapidjson::Value(name.c_str(), allocator), rapidjson::Value(hash.hashData.u8[i]), allocator);
    }
    return out;
}

// Reads an integer within low to high, both included. A number written as 1.0 is not an integer
// here and is refused. When the range check fails, out has already been overwritten, so callers
// must use it only after true. A range with high below low refuses every value.
bool IntMember(const rapidjson::Value& object, const char* name, int low, int high, int& out)
{
    if (!object.HasMember(name) || !object[name].IsInt())
        return false;
    out = object[name].GetInt();
    return out >= low && out <= high;
}

// Matches only a class given by name; an object whose class is a number matches nothing here.
bool ClassIs(const rapidjson::Value& object, const char* name)
{
    return object.HasMember("class") && object["class"].IsString() &&
           std::strcmp(object["class"].GetString(), name) == 0;
}

// Returns the object's "fields", first putting an empty object there when it is absent or of
// another kind. The reference points into the object's member storage, so it holds only until
// members are added to or removed from that object itself; changing the members of "fields" does
// not disturb it.
rapidjson::Value& Fields(rapidjson::Value& object, Allocator& allocator)
{
    if (!object.HasMember("fields") || !object["fields"].IsObject())
    {
        object.RemoveMember("fields");
        object.AddMember("fields", rapidjson::Value(rapidjson::kObjectType), allocator);
    }
    return object["fields"];
}

// Replaces or adds one field. The old member is removed first because AddMember does not look for
// an existing name and would leave the key twice. The value is taken by value and moved in, so
// callers pass a temporary or std::move, as JSON values cannot be copied implicitly.
void Set(rapidjson::Value& fields, const char* name, rapidjson::Value value, Allocator& allocator)
{
    fields.RemoveMember(name);
    fields.AddMember(rapidjson::Value(name, allocator), value, allocator);
}

// What validation learned about one mapping entry: its level renderer, its atlas and its rectangle
// there in texels. The source pointer leads into the mapping, which is not changed and outlives
// the records.
struct System
{
    rapidjson::SizeType renderer = 0; // index of the renderer object in the level's objects
    int atlas = 0, x = 0, y = 0, width = 0, height = 0;
    const rapidjson::Value* source = nullptr;
};
// Every refusal comes before the first change to the level; keep it so when adding a check. The
// order of the later steps also matters, because appending to the object list can move its storage
// and end references into it.
bool ApplyGIMappingToDocument(rapidjson::Document& level, const rapidjson::Value& mapping, std::string& error)
{
    if (!level.IsObject() || !level.HasMember("objects") || !level["objects"].IsArray())
    {
        error = "the level has no objects";
        return false;
    }
    if (!mapping.IsObject() || !mapping.HasMember("systems") || !mapping["systems"].IsArray() ||
        !mapping.HasMember("atlases") || !mapping["atlases"].IsArray())
    {
        error = "the GI mapping needs \"systems\" and \"atlases\" lists";
        return false;
    }
    rapidjson::Value& objects = level["objects"];
    // Everything put into the level must come from the level's own allocator, since the mapping is
    // a separate document with its own memory.
    Allocator& allocator = level.GetAllocator();
    const rapidjson::Value& atlases = mapping["atlases"];
    const rapidjson::Value& systemList = mapping["systems"];
    const int atlasCount = static_cast<int>(atlases.Size());
    const int systemCount = static_cast<int>(systemList.Size());

    // ---- Check everything before the level changes ----
    std::vector<int> atlasSizes;
    for (const rapidjson::Value& atlas : atlases.GetArray())
    {
        int size = 0, first = 0;
        // The limits come from the lists themselves: with 3 systems firstSystemId may be -1 to 2,
        // and with no systems only -1 passes.
        if (!atlas.IsObject() || !IntMember(atlas, "atlasSize", 1, 4096, size) ||
            !IntMember(atlas, "firstSystemId", -1, systemCount - 1, first) || !atlas.HasMember("atlasHash") ||
            !IsHashText(atlas["atlasHash"]))
        {
            error = "a GI atlas needs atlasSize (1 to 4096), atlasHash and a firstSystemId among the systems";
            return false;
        }
        atlasSizes.push_back(size);
    }
    // New objects take IDs above the largest one in use: with IDs 1, 2 and 7 the next are 8 and 9.
    // Starting from 0 keeps new IDs positive even when the level has no objects, so 0 can stand
    // for "no probes object" below.
    int64_t largestID = 0;
    for (const rapidjson::Value& object : objects.GetArray())
        if (object.IsObject() && object.HasMember("id") && object["id"].IsInt64())
            largestID = std::max(largestID, object["id"].GetInt64());
    std::vector<System> systems;
    for (const rapidjson::Value& entry : systemList.GetArray())
    {
        System system;
        system.source = &entry;
        // With an empty atlas list the allowed range is 0 to -1, so any system is refused and the
        // atlasSizes lookup below stays in bounds.
        if (!entry.IsObject() || !entry.HasMember("renderer") || !entry["renderer"].IsString() ||
            !IntMember(entry, "atlasIndex", 0, atlasCount - 1, system.atlas))
        {
            error = "a GI system needs a renderer name and an atlasIndex among the atlases";
            return false;
        }
        const std::string name = entry["renderer"].GetString();
        const int size = atlasSizes[static_cast<size_t>(system.atlas)];
        // The offsets must be read first, since they bound the width and height. In an atlas of
        // 512, an offset of 384 leaves a width of 1 to 128. As width and height are at least 1, an
        // empty rectangle is refused.
        if (!IntMember(entry, "atlasOffsetX", 0, size - 1, system.x) ||
            !IntMember(entry, "atlasOffsetY", 0, size - 1, system.y) ||
            !IntMember(entry, "width", 1, size - system.x, system.width) ||
            !IntMember(entry, "height", 1, size - system.y, system.height))
        {
            error = "the GI system of " + name + " does not lie inside its atlas";
            return false;
        }
        for (const char* hash : {"inputSystemHash", "radiositySystemHash", "instanceHash"})
            if (!entry.HasMember(hash) || !IsHashText(entry[hash]))
            {
                error = "the GI system of " + name + " needs " + hash + " as 32 hex digits";
                return false;
            }
        // The game object of that name, then its renderer.
        int64_t gameObject = 0;
        // All objects are walked even after a match, because the name is the only link between
        // mapping and level and a second object of that name would make it ambiguous.
        int found = 0;
        for (const rapidjson::Value& object : objects.GetArray())
            if (object.IsObject() && ClassIs(object, "GameObject") && object.HasMember("name") &&
                object["name"].IsString() && name == object["name"].GetString() && object.HasMember("id") &&
                object["id"].IsInt64())
            {
                gameObject = object["id"].GetInt64();
                ++found;
            }
        if (found != 1)
        {
            error = "the GI mapping names " + name + ", which the level holds " + std::to_string(found) +
                    " times (once is needed)";
            return false;
        }
        found = 0;
        // A game object with no renderer, and one with both kinds, are refused alike. The index is
        // kept rather than a reference, for use when the level is edited.
        for (rapidjson::SizeType i = 0; i < objects.Size(); ++i)
        {
            const rapidjson::Value& object = objects[i];
            if (object.IsObject() && (ClassIs(object, "MeshRenderer") || ClassIs(object, "SkinnedMeshRenderer")) &&
                object.HasMember("gameObject") && object["gameObject"].IsInt64() &&
                object["gameObject"].GetInt64() == gameObject && object.HasMember("id") && object["id"].IsInt64())
            {
                system.renderer = i;
                ++found;
            }
        }
        if (found != 1)
        {
            error = "the GI mapping's " + name + " has no single renderer";
            return false;
        }
        systems.push_back(system);
    }
    const rapidjson::Value* probeSets = mapping.HasMember("probesets") ? &mapping["probesets"] : nullptr;
    const rapidjson::Value* positions = mapping.HasMember("probePositions") ? &mapping["probePositions"] : nullptr;
    // An absent or empty probesets list means no probes, and probePositions is then ignored. A
    // probesets member that is not a list is refused rather than taken as empty, and the hash is
    // looked at only when the list has an element.
    const bool hasProbes = probeSets != nullptr && probeSets->IsArray() && probeSets->Size() > 0;
    if (probeSets != nullptr &&
        (!probeSets->IsArray() || probeSets->Size() > 1 || (hasProbes && !IsHashText((*probeSets)[0]))))
    {
        error = "the GI mapping's probesets hold at most one hash";
        return false;
    }
    if (hasProbes)
    {
        bool ok = positions != nullptr && positions->IsArray() && positions->Size() > 0;
        for (rapidjson::SizeType i = 0; ok && i < positions->Size(); ++i)
        {
            const rapidjson::Value& p = (*positions)[i];
            ok = p.IsArray() && p.Size() == 3 && p[0].IsNumber() && p[1].IsNumber() && p[2].IsNumber();
        }
        if (!ok)
        {
            error = "a GI probe set needs its probePositions as [x, y, z] lists";
            return false;
        }
    }
    // The probes' cells, so renderers can blend the probes the solve lights; a set that cannot be
    // parted into cells refuses the mapping before anything changes.
    ProbeCells probeCells;
    // Fewer than four probes, or probes all in one plane, succeed with no cells. Coinciding probes
    // or a set too regular to divide fail here, with the reason already in error.
    if (hasProbes)
    {
        std::vector<Vector3f> points;
        for (const rapidjson::Value& p : positions->GetArray())
            points.push_back(Vector3f(p[0].GetFloat(), p[1].GetFloat(), p[2].GetFloat()));
        if (!TetrahedralizeProbes(points, probeCells, error))
            return false;
    }

    // ---- The renderers ----
    rapidjson::Value mapped(rapidjson::kObjectType);
    rapidjson::Value renderers(rapidjson::kArrayType);
    rapidjson::Value systemValues(rapidjson::kArrayType);
    // Entry s of the mapping becomes entry s of both m_Renderers and m_Systems. systemId,
    // rendererIndex and the atlases' firstSystemId all rely on that shared numbering, so no entry
    // may be skipped or reordered.
    for (size_t s = 0; s < systems.size(); ++s)
    {
        const System& system = systems[s];
        const rapidjson::Value& entry = *system.source;
        // This reference stays good for the whole turn because nothing is appended to objects
        // inside the loop.
        rapidjson::Value& renderer = objects[system.renderer];
        const int64_t rendererID = renderer["id"].GetInt64();
        const float size = static_cast<float>(atlasSizes[static_cast<size_t>(system.atlas)]);
        rapidjson::Value& fields = Fields(renderer, allocator);
        Set(fields, "m_LightmapIndexDynamic", rapidjson::Value(system.atlas), allocator);
        // Scale in x and y, offset in z and w, as fractions of the atlas. A 256 by 64 rectangle at
        // (128, 0) in an atlas of 512 gives (0.5, 0.125, 0.25, 0). Size is a float so that these
        // are not integer divisions.
        rapidjson::Value st(rapidjson::kObjectType);
        st.AddMember("x", static_cast<float>(system.width) / size, allocator);
        st.AddMember("y", static_cast<float>(system.height) / size, allocator);
        st.AddMember("z", static_cast<float>(system.x) / size, allocator);
        st.AddMember("w", static_cast<float>(system.y) / size, allocator);
        Set(fields, "m_LightmapTilingOffsetDynamic", std::move(st), allocator);

        // One renderer per system, filling it.
        rapidjson::Value info(rapidjson::kObjectType);
        rapidjson::Value reference(rapidjson::kObjectType);
        reference.AddMember("id", rendererID, allocator);
        info.AddMember("renderer", reference, allocator);
        rapidjson::Value inSystem(rapidjson::kObjectType);
        // Scale 1 and offset 0: the renderer covers its system's whole rectangle, so the placement
        // within the atlas is carried by the system's offsets alone.
        inSystem.AddMember("x", 1.0f, allocator).AddMember("y", 1.0f, allocator);
        inSystem.AddMember("z", 0.0f, allocator).AddMember("w", 0.0f, allocator);
        info.AddMember("dynamicLightmapSTInSystem", inSystem, allocator);
        info.AddMember("systemId", static_cast<int>(s), allocator);
        info.AddMember("instanceHash", HashValue(entry["instanceHash"], allocator), allocator);
        renderers.PushBack(info, allocator);

        rapidjson::Value value(rapidjson::kObjectType);
        // The system's renderers are a run in m_Renderers, here starting at s and one long.
        value.AddMember("rendererIndex", static_cast<unsigned>(s), allocator);
        value.AddMember("rendererSize", 1u, allocator);
        value.AddMember("atlasIndex", system.atlas, allocator);
        value.AddMember("atlasOffsetX", system.x, allocator);
        value.AddMember("atlasOffsetY", system.y, allocator);
        value.AddMember("inputSystemHash", HashValue(entry["inputSystemHash"], allocator), allocator);
        value.AddMember("radiositySystemHash", HashValue(entry["radiositySystemHash"], allocator), allocator);
        systemValues.PushBack(value, allocator);
    }
    rapidjson::Value atlasValues(rapidjson::kArrayType);
    // The atlases keep the mapping's order, since atlasIndex and the renderers' lightmap index
    // count into this list. Their members were checked above and are read directly.
    for (const rapidjson::Value& atlas : atlases.GetArray())
    {
        rapidjson::Value value(rapidjson::kObjectType);
        value.AddMember("atlasSize", atlas["atlasSize"].GetInt(), allocator);
        value.AddMember("atlasHash", HashValue(atlas["atlasHash"], allocator), allocator);
        value.AddMember("firstSystemId", atlas["firstSystemId"].GetInt(), allocator);
        atlasValues.PushBack(value, allocator);
    }
    rapidjson::Value probeHashes(rapidjson::kArrayType);
    if (hasProbes)
        probeHashes.PushBack(HashValue((*probeSets)[0], allocator), allocator);
    mapped.AddMember("m_Renderers", renderers, allocator);
    mapped.AddMember("m_Systems", systemValues, allocator);
    mapped.AddMember("m_Probesets", probeHashes, allocator);
    mapped.AddMember("m_SystemAtlases", atlasValues, allocator);
    // The mapping supplies no terrain chunks, so the list is written empty. The assembled value
    // later replaces any scene mapping the level already had.
    mapped.AddMember("m_TerrainChunks", rapidjson::Value(rapidjson::kArrayType), allocator);

    // ---- The light probes ----
    int64_t probesID = 0;
    if (hasProbes)
    {
        probesID = ++largestID;
        rapidjson::Value points(rapidjson::kArrayType);
        // The positions go in the same order as the points given to TetrahedralizeProbes, because
        // the cells' corner indices count into this list.
        for (const rapidjson::Value& p : positions->GetArray())
        {
            rapidjson::Value point(rapidjson::kObjectType);
            point.AddMember("x", p[0].GetFloat(), allocator);
            point.AddMember("y", p[1].GetFloat(), allocator);
            point.AddMember("z", p[2].GetFloat(), allocator);
            points.PushBack(point, allocator);
        }
        rapidjson::Value set(rapidjson::kObjectType);
        set.AddMember("m_Hash", HashValue((*probeSets)[0], allocator), allocator);
        // The one probe set covers the whole position list, from 0 to its end.
        set.AddMember("m_Offset", 0, allocator);
        set.AddMember("m_Size", static_cast<int>(positions->Size()), allocator);
        rapidjson::Value sets(rapidjson::kArrayType);
        sets.PushBack(set, allocator);
        rapidjson::Value data(rapidjson::kObjectType);
        data.AddMember("m_Tetrahedralization", TetrahedralizationValue(probeCells, allocator), allocator);
        data.AddMember("m_ProbeSets", sets, allocator);
        data.AddMember("m_Positions", points, allocator);
        rapidjson::Value probeFields(rapidjson::kObjectType);
        probeFields.AddMember("m_Data", data, allocator);
        rapidjson::Value probes(rapidjson::kObjectType);
        probes.AddMember("id", probesID, allocator);
        probes.AddMember("class", "LightProbes", allocator);
        probes.AddMember("name", "LightProbes", allocator);
        probes.AddMember("fields", probeFields, allocator);
        objects.PushBack(probes, allocator);
    }

    // ---- The settings: the level's own, or a new one ----
    rapidjson::Value* settings = nullptr;
    // The search must follow the append of the probes object, which can move the list's storage
    // and leave an earlier pointer dangling. If the level holds several such objects, the last one
    // is used.
    for (rapidjson::Value& object : objects.GetArray())
        if (object.IsObject() && ClassIs(object, "LightmapSettings"))
            settings = &object;
    if (settings == nullptr)
    {
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember("id", ++largestID, allocator);
        object.AddMember("class", "LightmapSettings", allocator);
        objects.PushBack(object, allocator);
        // The pointer is taken from the list after the append, since PushBack moves the local
        // object away and leaves it null.
        settings = &objects[objects.Size() - 1];
    }
    rapidjson::Value& settingsFields = Fields(*settings, allocator);
    Set(settingsFields, "m_EnlightenSceneMapping", std::move(mapped), allocator);
    // Without probes in the mapping, an m_LightProbes reference the level already has is kept.
    if (probesID != 0)
    {
        rapidjson::Value reference(rapidjson::kObjectType);
        reference.AddMember("id", probesID, allocator);
        Set(settingsFields, "m_LightProbes", std::move(reference), allocator);
    }
    // The settings the level leaves out keep the class's defaults; a level lit this way turns
    // its realtime lightmaps on.
    if (!settingsFields.HasMember("m_GISettings") || !settingsFields["m_GISettings"].IsObject())
        Set(settingsFields, "m_GISettings", rapidjson::Value(rapidjson::kObjectType), allocator);
    // Fetched after the Set above, which can move the members of settingsFields. Only the one flag
    // is overwritten; other GI settings the level gives remain.
    rapidjson::Value& gi = settingsFields["m_GISettings"];
    Set(gi, "m_EnableRealtimeLightmaps", rapidjson::Value(true), allocator);

    // ---- Lights that name no mode light the realtime GI ----
    for (rapidjson::Value& object : objects.GetArray())
        if (object.IsObject() && ClassIs(object, "Light"))
        {
            rapidjson::Value& fields = Fields(object, allocator);
            // Any m_Lightmapping already present is kept, whatever its value. A light without
            // fields has none, so it gets a fields object holding just this mode.
            if (!fields.HasMember("m_Lightmapping"))
                Set(fields, "m_Lightmapping", rapidjson::Value(static_cast<int>(kLightmappingRealtimeOnly)), allocator);
        }
    return true;
}
} // namespace

// The level is edited as a parsed document, and the text is assigned only as the last step. The
// new text is written compactly, so the source's spacing and line breaks are not kept.
bool ApplyGIMapping(std::string& level, const std::string& mapping, std::string& error)
{
    rapidjson::Document document;
    document.Parse(level.c_str(), level.size());
    rapidjson::Document table;
    table.Parse(mapping.c_str(), mapping.size());
    if (document.HasParseError() || table.HasParseError())
    {
        // When both texts fail to parse, only the level's error is reported.
        error =
            std::string(document.HasParseError() ? "the level" : "the GI mapping") + " is not JSON: " +
            rapidjson::GetParseError_En(document.HasParseError() ? document.GetParseError() : table.GetParseError());
        return false;
    }
    if (!ApplyGIMappingToDocument(document, table, error))
        return false;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    level.assign(buffer.GetString(), buffer.GetSize());
    return true;
}
