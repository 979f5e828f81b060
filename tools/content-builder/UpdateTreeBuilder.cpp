/*
 * Builds two update trees, one for the package and one for the server, from a single JSON release
 * file. BuildUpdateTrees parses the file and hands each half to BuildRelease, which builds the
 * listed bundles one at a time through a scratch file, collects their bytes, then builds a
 * manifest bundle from the names and dependencies gathered on the way. The finished release goes
 * to UpdateServerSim::Publish, so a failure while building bundles returns before that tree is
 * published. Errors travel up as false with a message in error.
 */
#include "tools/content-builder/UpdateTreeBuilder.h"

#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/ContentBuilder.h"
#include "tools/updateserver-sim/UpdatePublisher.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using Bytes = UpdateServerSim::Bytes;

// Replaces what out held. An empty file is a success with no bytes; false means that the file
// could not be opened.
bool ReadBytes(const std::string& path, Bytes& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Builds one bundle of sources into a scratch file and reads it back.
bool BuildInto(const std::string& name, const std::vector<std::string>& texts, const std::string& scratch, Bytes& out,
               std::string& error, const std::vector<BundleResource>& resources = {})
{
    BundleBuildOptions options;
    // The scratch path is used again for each bundle, so the bytes must be read back before the
    // next build.
    if (!BuildBundle(name, texts, scratch, options, error, nullptr, resources))
        return false;
    if (!ReadBytes(scratch, out))
    {
        error = "cannot read back " + scratch;
        return false;
    }
    return true;
}

// Makes a JSON string literal, putting a backslash before quotes and backslashes so that a name
// holding them does not end the string early: a"b becomes "a\"b".
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// The manifest's content source: every bundle and its dependencies by index.
std::string ManifestSource(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles)
{
    // Both lists are keyed by the bundle's position, so "first" must mean the same bundle in each.
    std::string names, infos;
    for (size_t i = 0; i < bundles.size(); ++i)
    {
        names += std::string(i ? "," : "") + "{\"first\": " + std::to_string(i) +
                 ", \"second\": " + Quoted(bundles[i].first) + "}";
        std::string depends;
        for (const std::string& dependency : bundles[i].second)
        {
            for (size_t j = 0; j < bundles.size(); ++j)
            {
                // Turns a dependency's name into its index. For a bundle "base" followed by "ui",
                // which depends on "base", the entry for "ui" gets [0]. A name that matches no
                // bundle of the release adds no index.
                if (bundles[j].first == dependency)
                    depends += std::string(depends.empty() ? "" : ",") + std::to_string(j);
            }
        }
        infos += std::string(i ? "," : "") + "{\"first\": " + std::to_string(i) +
                 ", \"second\": {\"AssetBundleDependencies\": [" + depends + "]}}";
    }
    // Object 1 is the bundle's own record, and its container entry points by id at object 2, the
    // manifest holding the two lists; the ids must agree.
    return R"({"file": "CAB-manifest", "objects": [
        {"id": 1, "class": "AssetBundle", "fields": {"m_Container": [
            {"first": "assetbundlemanifest", "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": 2}}}]}},
        {"id": 2, "class": "AssetBundleManifest", "name": "AssetBundleManifest", "fields": {
            "AssetBundleNames": [)" +
           names + R"(], "AssetBundleInfos": [)" + infos + "]}}]}";
}

// Source paths are taken relative to folder, while out receives the scratch file and the published
// tree, so it has to exist already.
bool BuildRelease(const rapidjson::Value& source, const std::filesystem::path& folder, const std::string& out,
                  std::string& error)
{
    if (!source.IsObject())
    {
        error = "a release is not an object";
        return false;
    }
    UpdateServerSim::Release release;
    // The descriptive fields are optional: one that is absent or of another type leaves the
    // release's default in place. Bundle entries are strict, and a malformed one ends the build.
    if (source.HasMember("platform") && source["platform"].IsString())
        release.platform = source["platform"].GetString();
    if (source.HasMember("appVersion") && source["appVersion"].IsString())
        release.appVersion = source["appVersion"].GetString();
    if (source.HasMember("resVersion") && source["resVersion"].IsInt())
        release.resVersion = source["resVersion"].GetInt();
    if (source.HasMember("packageInfo") && source["packageInfo"].IsArray())
    {
        for (const rapidjson::Value& line : source["packageInfo"].GetArray())
        {
            if (line.IsString())
                release.packageInfo += std::string(line.GetString()) + "\n";
        }
    }
    // Name and dependencies per bundle, in build order; the positions here become the manifest's
    // indices.
    std::vector<std::pair<std::string, std::vector<std::string>>> graph;
    const std::string scratch = out + "/.bundle-scratch";
    if (source.HasMember("bundles") && source["bundles"].IsArray())
    {
        for (const rapidjson::Value& entry : source["bundles"].GetArray())
        {
            if (!entry.IsObject() || !entry.HasMember("name") || !entry["name"].IsString() ||
                !entry.HasMember("sources") || !entry["sources"].IsArray())
            {
                error = "a bundle needs a name and its sources";
                return false;
            }
            const std::string name = entry["name"].GetString();
            std::vector<std::string> texts;
            std::vector<BundleResource> resources;
            for (const rapidjson::Value& path : entry["sources"].GetArray())
            {
                // The slot is added first so that the calls below can work on the text in place
                // through texts.back().
                texts.emplace_back();
                if (!path.IsString())
                {
                    error = "bundle " + name + ": a source is named by a text";
                    return false;
                }
                // Joining with an absolute path yields that path alone, so a source may also lie
                // outside the folder.
                const std::string sourcePath = (folder / path.GetString()).string();
                BundleResource resource;
                // The read has to succeed first, since the second call works on the text it
                // produced. Both report through the same error, which is then prefixed with the
                // bundle's name.
                if (!ReadContentSource(sourcePath, texts.back(), error) ||
                    !MoveStreamedResources(texts.back(), sourcePath, resource.name, resource.bytes, error))
                {
                    error = "bundle " + name + ": " + error;
                    return false;
                }
                // A source that gave no resource bytes adds no entry to the bundle.
                if (!resource.bytes.empty())
                    resources.push_back(std::move(resource));
            }
            std::vector<std::string> depends;
            if (entry.HasMember("depends") && entry["depends"].IsArray())
            {
                for (const rapidjson::Value& dependency : entry["depends"].GetArray())
                {
                    if (dependency.IsString())
                        depends.push_back(dependency.GetString());
                }
            }
            graph.emplace_back(name, depends);
            UpdateServerSim::Bundle bundle{name, {}};
            if (!BuildInto(name, texts, scratch, bundle.bytes, error, resources))
                return false;
            release.bundles.push_back(std::move(bundle));
        }
    }
    // Waits until all bundles are known, because a dependency may name one listed later. The
    // manifest is itself built as a bundle, under the platform's name.
    if (!BuildInto(release.platform, {ManifestSource(graph)}, scratch, release.manifest, error))
        return false;
    std::error_code code;
    // Removed before publishing, so the scratch file is not lying in the output tree at that
    // point. The error-code form does not throw.
    std::filesystem::remove(scratch, code);
    return UpdateServerSim::Publish(out, release, error);
}
} // namespace

bool BuildUpdateTrees(const std::string& releaseFile, const std::string& packageOut, const std::string& serverOut,
                      std::string& error)
{
    std::string text;
    if (!ReadContentText(releaseFile, text))
    {
        error = "cannot read " + releaseFile;
        return false;
    }
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // The object test precedes the member lookups, which need an object.
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("package") ||
        !document.HasMember("server"))
    {
        error = releaseFile + ": not a release file (\"package\" and \"server\")";
        return false;
    }
    // For a bare file name the parent is an empty path, so sources are then found relative to the
    // working directory.
    const std::filesystem::path folder = std::filesystem::path(releaseFile).parent_path();
    std::error_code code;
    std::filesystem::create_directories(packageOut, code);
    std::filesystem::create_directories(serverOut, code);
    // The package comes first, and if it fails the server tree is not attempted. If the server
    // tree fails, the package tree has already been published.
    return BuildRelease(document["package"], folder, packageOut, error) &&
           BuildRelease(document["server"], folder, serverOut, error);
}
