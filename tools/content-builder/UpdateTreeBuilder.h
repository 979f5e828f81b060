#pragma once
// The content builder's update mode: the application package's bundles and the update
// server's tree from one release file, each bundle built from content sources in bundle mode
// and published LZMA-coded with its digest, the manifest made from the bundles' dependencies.
//
//   {"package": RELEASE, "server": RELEASE}
//   RELEASE = {"platform": "iOS", "appVersion": "1.0.0", "resVersion": 1,
//              "packageInfo": ["force=0", ...],
//              "bundles": [{"name": "res/group/xml.ab", "sources": ["xml.json"], "depends": []}]}
//
// Sources are named relative to the release file. The virtual file system must be started.
#include <string>

// Writes the package's tree under packageOut (the streaming-assets folder) and the server's
// under serverOut. False with the reason in error.
bool BuildUpdateTrees(const std::string& releaseFile, const std::string& packageOut, const std::string& serverOut,
                      std::string& error);
