#include "tools/updateserver-sim/UpdatePublisher.h"

#include "tools/archive-fixtures/ArchiveFixtures.h"

#include <openssl/evp.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>

namespace UpdateServerSim
{
namespace
{
std::string Md5Hex(const Bytes& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    static const uint8_t kEmpty = 0;
    EVP_Digest(bytes.empty() ? &kEmpty : bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i)
    {
        text.push_back(kDigits[digest[i] >> 4]);
        text.push_back(kDigits[digest[i] & 15]);
    }
    return text;
}

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file)
    {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

Bytes LzmaBundle(const Bytes& plain)
{
    Bytes coded = ArchiveFixtures::LzmaEncode(plain.data(), plain.size());
    Bytes out(coded.begin(), coded.begin() + 5);
    uint64_t size = plain.size();
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    out.insert(out.end(), coded.begin() + 5, coded.end());
    return out;
}

bool Publish(const std::string& root, const Release& release, std::string& error)
{
    const std::filesystem::path base(root);
    const std::string version = release.appVersion + "\t" + std::to_string(release.resVersion);
    if (!WriteFile(base / "version" / release.platform / "version.txt", version.data(), version.size(), error))
        return false;
    const std::filesystem::path bundles = base / "bundles" / release.platform;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("appVersion");
    writer.String(release.appVersion.c_str());
    writer.Key("resVersion");
    writer.String(std::to_string(release.resVersion).c_str());
    writer.Key("bundles");
    writer.StartArray();
    for (const Bundle& bundle : release.bundles)
    {
        const Bytes served = LzmaBundle(bundle.bytes);
        if (!WriteFile(bundles / "lzma" / bundle.name, served.data(), served.size(), error))
            return false;
        writer.StartObject();
        writer.Key("name");
        writer.String(bundle.name.c_str());
        writer.Key("md5");
        writer.String(Md5Hex(served).c_str());
        writer.Key("size");
        writer.Int(static_cast<int>(served.size()));
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    if (!WriteFile(bundles / "bundlelist.json", buffer.GetString(), buffer.GetSize(), error))
        return false;
    if (!WriteFile(bundles / release.platform, release.manifest.data(), release.manifest.size(), error))
        return false;
    if (!release.packageInfo.empty() &&
        !WriteFile(bundles / "packageinfo.txt", release.packageInfo.data(), release.packageInfo.size(), error))
        return false;
    if (!release.appNotes.empty() &&
        !WriteFile(bundles / "appnotes.txt", release.appNotes.data(), release.appNotes.size(), error))
        return false;
    return true;
}
} // namespace UpdateServerSim
