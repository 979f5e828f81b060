#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Shaders/ParserStateStack.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"

#include <cstdio>
#include <cstring>

namespace Prismel
{
ParserShader* g_ParserCurrentShader = nullptr;
ShaderErrors* g_ParserCurrentErrors = nullptr;
int g_ParserCurrentRendererType = 0;
StackAllocator* g_ParserAllocator = nullptr;
std::string g_LastParsedShaderName;
std::unique_ptr<ParserProgram> g_CurrentPrograms[6];
bool s_IgnoreCurrentSubProgram = false;

namespace
{
bool s_ParserArenaWasEmpty = true;
// Texts handed out minus texts given back: a text given back twice shows as well as a lost one.
long s_ParserLiveStrings = 0;
} // namespace

void CreateParserStringArena()
{
    if (g_ParserAllocator == nullptr)
        g_ParserAllocator = ORVANE_NEW(StackAllocator, kMemShader)(32 * 1024, kMemShader, "ALLOC_TEMP_STRINGS");
    s_ParserLiveStrings = 0;
}

bool DestroyParserStringArena()
{
    if (g_ParserAllocator == nullptr)
        return true;
    s_ParserArenaWasEmpty = g_ParserAllocator->IsEmpty() && s_ParserLiveStrings == 0;
    ORVANE_DELETE(g_ParserAllocator, kMemShader);
    return s_ParserArenaWasEmpty;
}

bool WasParserStringArenaEmptyAtLastDestroy()
{
    return s_ParserArenaWasEmpty;
}

char* ParserStrDup(const char* text, size_t length)
{
    char* copy = g_ParserAllocator != nullptr ? static_cast<char*>(g_ParserAllocator->Allocate(length + 1, 1))
                                              : static_cast<char*>(ORVANE_MALLOC_NULL(kMemShader, length + 1));
    if (copy == nullptr)
        return nullptr;
    ++s_ParserLiveStrings;
    if (length != 0)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void ParserStrFree(char* text)
{
    if (text == nullptr)
        return;
    --s_ParserLiveStrings;
    if (g_ParserAllocator != nullptr)
        g_ParserAllocator->Deallocate(text);
    else
        ORVANE_FREE(kMemShader, text);
}

void PushShaderState()
{
    PushParserState(new ParserShaderState(TopShaderState()));
}

void PopShaderState()
{
    // The bottom entry belongs to the pre-parse, not to the grammar.
    if (ParserStateStackSize() > 1)
        delete PopParserState();
}

ParserShaderState& TopShaderState()
{
    ParserShaderState* top = TopParserState();
    if (top != nullptr)
        return *top;
    // Only reached when the grammar runs without a pre-parse: writes go nowhere.
    static ParserShaderState s_Detached;
    return s_Detached;
}

void yyerror(const char* message)
{
    if (g_ParserCurrentErrors == nullptr)
        return;
    char text[256];
    std::snprintf(text, sizeof(text), "Parse error: %s", message);
    g_ParserCurrentErrors->AddShaderError(text, yylineno, false);
}
} // namespace Prismel
