/*
 * Start asks for the singleton and then writes the sample XML. CreateLocalXML builds a small tag
 * tree in memory, checks that there is a folder, and replaces the target file with the printed
 * tree. Register ties the class and its two behaviour methods to the managed runtime by name.
 */
#include "game/Global/VqTest.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton2.h"
#include "game/XMLParse/XMLTag.h"

#include <memory>

namespace
{
// The files shipped with the application: "Data/Raw" in the bundle.
std::string StreamingAssetsFolder()
{
    const char* bundle = OrvaneApplicationDir();
    // An empty result stands for "no bundle folder"; CreateLocalXML tests for it.
    return bundle ? std::string(bundle) + "/Data/Raw" : std::string();
}
} // namespace

std::string VqTest::TargetFile()
{
    return StreamingAssetsFolder() + "/" + kFileName;
}

void VqTest::Start()
{
    Singleton2::getInstance(kInstanceName);
    CreateLocalXML();
}

void VqTest::CreateLocalXML()
{
    using XMLParse::XMLAttribute;
    using XMLParse::XMLTag;
    // The tree is Root with two attributes, holding First (which holds Inner) and Second.
    auto root = std::make_shared<XMLTag>(
        "Root", "root content",
        std::vector<XMLAttribute>{XMLAttribute("version", "1"), XMLAttribute("name", "local test")});
    auto first = std::make_shared<XMLTag>("First", "first content");
    first->insert(std::make_shared<XMLTag>("Inner", "inner content"));
    root->insert(first);
    root->insert(std::make_shared<XMLTag>("Second", "second content"));

    // The folder is tested rather than TargetFile(), which is never empty: without a folder it
    // would be "/LocalTest.xml", at the file system's root.
    if (StreamingAssetsFolder().empty())
    {
        LogModule::Error("VqTest: no streaming-assets folder to write {0} into", kFileName);
        return;
    }
    const std::string target = TargetFile();
    LogModule::Info("VqTest: local XML file {0}", target);
    FileUtils::DeleteFile(target);
    const std::string text = root->ToString();
    // The XML is passed as an argument, not as the format, so braces in it are not taken for
    // placeholders.
    LogModule::Info("{0}", text);
    if (FileUtils::WriteStringToFile(target, text))
        LogModule::Info("VqTest: local XML file written");
}

MonoClass* VqTest::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "VqTest")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<VqTest>()
        .Method<&VqTest::Start>("Start")
        .Method<&VqTest::Update>("Update");
}
