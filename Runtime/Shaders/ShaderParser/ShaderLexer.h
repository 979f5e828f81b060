#pragma once
// The shader text lexer: cuts one text into the grammar's tokens. Its state is process-wide
// (one scan at a time, main thread): SetupLexer starts a scan over a private copy of the text,
// yylex hands out tokens until it returns 0, TearDownLexer frees everything.
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <cstddef>

namespace Prismel
{
// Token numbers and the token value type, generated from the grammar.
#include "Runtime/Shaders/ShaderParser/ShaderGrammar.tab.h"

extern int yylineno;
// The text of the current match (not terminated) and its length.
extern const char* yytext;
extern size_t yyleng;

// Where a string token lay in the text: from its opening quote to past its closing one, and
// the line it started on. Tools that rewrite shader text use it.
struct LexStringRange
{
    const char* value = nullptr; // the token's value as handed to the grammar
    size_t begin = 0;
    size_t end = 0;
    int line = 0;
};
// The range of one of the last few string tokens, found by its value pointer.
bool FindLexStringRange(const char* value, LexStringRange& out);

void SetupLexer(const char* text, size_t length);
int yylex();
void TearDownLexer();
} // namespace Prismel
