#pragma once
// The process-wide context of the one shader parse that may run at a time (main thread): what
// the grammar fills, where its errors go, the device it filters sub-programs for, and the
// arena that holds the token texts. Outside a parse every pointer is null.
#include <cstddef>
#include <memory>
#include <string>

class ShaderErrors;
class StackAllocator;

namespace Prismel
{
struct ParserShader;
struct ParserProgram;
struct ParserShaderState;

extern ParserShader* g_ParserCurrentShader;
extern ShaderErrors* g_ParserCurrentErrors;
extern int g_ParserCurrentRendererType;
extern StackAllocator* g_ParserAllocator;
extern std::string g_LastParsedShaderName;
extern std::unique_ptr<ParserProgram> g_CurrentPrograms[6];
extern bool s_IgnoreCurrentSubProgram;

// The token-text arena: a stack allocator of 32 KiB blocks named "ALLOC_TEMP_STRINGS".
void CreateParserStringArena();
// Returns whether every token text had been given back.
bool DestroyParserStringArena();
// A NUL-terminated copy in the arena (the heap when no arena exists).
char* ParserStrDup(const char* text, size_t length);
void ParserStrFree(char* text);
// Tests: whether the arena held no token text when the last parse destroyed it.
bool WasParserStringArenaEmptyAtLastDestroy();

// Render states are copied for every block and pass, tags included: a text nesting blocks
// around many tags would need memory far beyond its own size. The copies of one parse share a
// budget; going over it records "Parse error: shader render states too large" and the grammar
// ends the parse.
void ResetShaderStateCopyBudget();
bool ChargeShaderStateCopy(const ParserShaderState& state);
// Tests: a smaller budget (0: the default).
void SetShaderStateCopyBudgetForTests(size_t bytes);

// Pushes a deep copy of the top state (false, pushing nothing, over the budget); pops and
// destroys the top state.
bool PushShaderState();
void PopShaderState();
// The top of the parser state stack; the grammar only runs with the default state at the bottom.
ParserShaderState& TopShaderState();

// Records "Parse error: <message>" at the lexer's line.
void yyerror(const char* message);
} // namespace Prismel
