/*
 * Brings the keyword and tag registries and the parser state stack up and down together, hooked
 * into runtime start-up and clean-up by a file-scope object whose constructor runs during static
 * initialisation.
 */
#include "Runtime/Shaders/PrismelStaticInit.h"

#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ParserStateStack.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace Prismel
{
namespace
{
RegisterRuntimeInitializeAndCleanup s_PrismelStaticRegistration([](void*) { StaticInitializePrismel(); },
                                                                [](void*) { StaticDestroyPrismel(); }, 0);
} // namespace

void StaticInitializePrismel()
{
    keywords::Initialize();
    shadertag::Initialize();
    CreateParserStateStack();
}

// Each registry is cleaned up before being initialised again; the parser state stack is not
// touched.
void RestartShaderRegistriesForTests()
{
    CommonPropertyNames::StaticCleanup();
    CommonPropertyNames::StaticInitialize();
    keywords::Cleanup();
    keywords::Initialize();
    shadertag::Cleanup();
    shadertag::Initialize();
}

void StaticDestroyPrismel()
{
    keywords::Cleanup();
    shadertag::Cleanup();
    DestroyParserStateStack();
}
} // namespace Prismel
