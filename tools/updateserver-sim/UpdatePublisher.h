#pragma once
// The update server's publisher: writes a release (version info, bundle list with digests,
// LZMA bundles, manifest, package info and notes) in the layout the resource update reads, for
// the server and for an application package's streaming assets alike.
#include <cstdint>
#include <string>
#include <vector>

namespace UpdateServerSim
{
using Bytes = std::vector<uint8_t>;

struct Bundle
{
    std::string name;
    Bytes bytes; // the bundle as the cache stores it (uncompressed)
};

struct Release
{
    std::string platform = "iOS";
    std::string appVersion = "1.0.0";
    int resVersion = 1;
    std::vector<Bundle> bundles;
    Bytes manifest; // the manifest bundle, served as is
    // Package info lines and notes; nothing is written when empty.
    std::string packageInfo;
    std::string appNotes;
};

// LZMA single stream: 5 property bytes, the size (8 bytes little-endian), the coded data.
Bytes LzmaBundle(const Bytes& plain);

// Writes root/version/P/version.txt, root/bundles/P/{bundlelist.json, lzma/<name>, P,
// packageinfo.txt, appnotes.txt}. False with the reason in error.
bool Publish(const std::string& root, const Release& release, std::string& error);
} // namespace UpdateServerSim
