// content-builder --content DIR --out DIR
//   Writes the default content from its JSON sources (one per stored file) under OUT/Data,
//   with the script assembly markers under OUT/Data/Managed.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tools/content-builder/ContentBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string content, out;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--content") == 0)
            content = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0)
            out = argv[i + 1];
    }
    if (content.empty() || out.empty())
    {
        std::fprintf(stderr, "usage: content-builder --content DIR --out DIR\n");
        return 2;
    }
    InitializeObjectModel();
    InitPathNamePersistentManager();
    // Filling a script component looks its script up; the script manager keeps the script
    // caches those lookups make (no script class is found without the scripting runtime).
    SetManagerPtrInContext(ManagerContext::kScriptingManager,
                           Object::Produce(116, 0, kMemBaseObject, kCreateObjectDefault));
    std::string error;
    const bool ok = BuildContentFolder(content, out, error);
    CleanupPersistentManager();
    if (!ok)
    {
        std::fprintf(stderr, "content-builder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
