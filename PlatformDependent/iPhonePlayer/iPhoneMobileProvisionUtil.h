#pragma once
// The provisioning profile embedded in the bundle ("<bundle>/embedded.mobileprovision"): a signed
// envelope around a property list, of which only the property list is read.
#include <memory>
#include <string_view>

class BundleFacts;

class iPhoneMobileProvisionUtil
{
public:
    // The profile's dictionary, or null when the bundle has none or it does not parse.
    static std::unique_ptr<BundleFacts> getMobileProvision();
    // The property list between "<plist" and "</plist>" of the envelope's bytes, parsed; null
    // when either mark is missing or the list is malformed.
    static std::unique_ptr<BundleFacts> ParseEmbeddedProfile(std::string_view envelope);
};

// How the application was installed: 0 no profile (a store build), 1 a profile that says nothing
// more, 2 development, 3 ad hoc, 4 enterprise (provisions all devices).
int InstallModeFromProfile(const BundleFacts* profile);
