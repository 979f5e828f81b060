// Compiles the parser that bison generates from ShaderGrammar.y inside namespace Prismel, with
// what its actions use. The C headers it includes itself are included here first, so that
// they are not opened again inside the namespace.
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderGrammarActions.h"
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace Prismel
{
#include "Runtime/Shaders/ShaderParser/ShaderGrammar.tab.cpp"
} // namespace Prismel
