/*
 * Keeps one heap-allocated deque of render-state pointers behind free functions. Pushing, popping
 * and peeking create it on demand, while asking its size or clearing it leaves a missing stack
 * missing. There is no lock, and popping or clearing drops pointers without freeing the states.
 */
#include "Runtime/Shaders/ParserStateStack.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <deque>

namespace Prismel
{
namespace
{
using ParserStateDeque = std::deque<ParserShaderState*>;

ParserStateDeque* g_StateStack = nullptr;

ParserStateDeque& GetParserStateDeque()
{
    // Parsing before the shader runtime started still gets a stack rather than a crash.
    if (g_StateStack == nullptr)
        CreateParserStateStack();
    return *g_StateStack;
}
} // namespace

void CreateParserStateStack()
{
    if (g_StateStack == nullptr)
        g_StateStack = ORVANE_NEW(ParserStateDeque, kMemShader)();
}

void DestroyParserStateStack()
{
    // Frees the deque alone; states still on it are left to their owners.
    ORVANE_DELETE(g_StateStack, kMemShader);
}

void PushParserState(ParserShaderState* state)
{
    GetParserStateDeque().push_back(state);
}

ParserShaderState* PopParserState()
{
    ParserStateDeque& stack = GetParserStateDeque();
    if (stack.empty())
        return nullptr;
    // pop_back returns nothing, so the top pointer is copied out before the removal.
    ParserShaderState* top = stack.back();
    stack.pop_back();
    return top;
}

ParserShaderState* TopParserState()
{
    ParserStateDeque& stack = GetParserStateDeque();
    return stack.empty() ? nullptr : stack.back();
}

int ParserStateStackSize()
{
    return g_StateStack != nullptr ? static_cast<int>(g_StateStack->size()) : 0;
}

void ClearParserStateStack()
{
    if (g_StateStack != nullptr)
        g_StateStack->clear();
}
} // namespace Prismel
