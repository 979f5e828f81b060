#pragma once
// The process-wide stack of render states that the shader grammar pushes and pops while it
// reads nested blocks. It holds pointers only: the states belong to whoever parses.
// Main thread only; parses never overlap.
namespace Prismel
{
struct ParserShaderState;

void CreateParserStateStack();
void DestroyParserStateStack();

void PushParserState(ParserShaderState* state);
// Removes and returns the top entry; null when the stack is empty.
ParserShaderState* PopParserState();
// Null when the stack is empty.
ParserShaderState* TopParserState();
int ParserStateStackSize();
void ClearParserStateStack();
} // namespace Prismel
