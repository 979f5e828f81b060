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

namespace
{
// Bytes of render-state copies one parse may make: far above any real shader (a few hundred
// passes), far below what would exhaust the process.
constexpr size_t kDefaultShaderStateCopyBudget = 64u * 1024 * 1024;
size_t s_ShaderStateCopyBudget = kDefaultShaderStateCopyBudget;
// About what one tag costs in a copied tree map.
constexpr size_t kShaderTagCopyBytes = 48;
size_t s_ShaderStateCopyBytes = 0;
} // namespace

void ResetShaderStateCopyBudget()
{
    s_ShaderStateCopyBytes = 0;
}

void SetShaderStateCopyBudgetForTests(size_t bytes)
{
    s_ShaderStateCopyBudget = bytes != 0 ? bytes : kDefaultShaderStateCopyBudget;
}

bool ChargeShaderStateCopy(const ParserShaderState& state)
{
    s_ShaderStateCopyBytes += sizeof(ParserShaderState) + state.tags.size() * kShaderTagCopyBytes;
    if (s_ShaderStateCopyBytes <= s_ShaderStateCopyBudget)
        return true;
    yyerror("shader render states too large");
    return false;
}

bool PushShaderState()
{
    const ParserShaderState& top = TopShaderState();
    if (!ChargeShaderStateCopy(top))
        return false;
    PushParserState(new ParserShaderState(top));
    return true;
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
