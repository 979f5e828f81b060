// Cuts outside bytes into shader tokens to the end of the stream: every token consumes input,
// so the stream ends, and every token text goes back to the arena.
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShaderErrors errors;
    Prismel::g_ParserCurrentErrors = &errors;
    Prismel::CreateParserStringArena();
    Prismel::SetupLexer(reinterpret_cast<const char*>(data), size);
    size_t tokens = 0;
    for (;;)
    {
        const int token = Prismel::yylex();
        if (token == 0)
            break;
        if (++tokens > size)
            __builtin_trap();
        if (token == Prismel::TokIdentifier || token == Prismel::TokString || token == Prismel::TokBracketName)
            Prismel::ParserStrFree(Prismel::yylval.s);
    }
    Prismel::TearDownLexer();
    if (!Prismel::DestroyParserStringArena())
        __builtin_trap();
    Prismel::g_ParserCurrentErrors = nullptr;
    return 0;
}
