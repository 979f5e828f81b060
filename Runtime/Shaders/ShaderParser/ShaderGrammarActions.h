#pragma once
// What the grammar's actions do: they build the parse tree of the current parse and change
// the render state on top of the parser state stack. Every text argument is a token text from
// the parse's arena, given back here once used. Only the grammar and the pre-parse call these.
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

namespace Prismel
{
// Drops whatever a parse left half-built (a sub-shader, pass, program, ...).
void ResetGrammarScratch();

// Saturating truncation: numbers in shader text may be as large as a float holds.
int TruncateToInt(float value);
unsigned TruncateToUnsigned(float value);

FloatVal PropertyValue(char* name);
ParserVectorVal PropertyVector(char* name);

void ActionShaderName(char* name);
void ActionFallback(char* name);
void ActionFallbackOff();
void ActionDependency(char* name, char* shader);
void ActionCustomEditor(char* name);

void ActionAttributesBegin();
void ActionAttribute(char* attribute);
void ActionPropertyHead(char* name, char* description);
void ActionColorProperty(const float* color);
void ActionFloatProperty(float value);
void ActionVectorProperty(const float* vector);
void ActionRangeProperty(float value, float min, float max);
void ActionTextureProperty(int dimension, char* defaultName);
void ActionTexGenWarning();
void ActionTextureMatrixWarning(char* name);

// False when the render-state copies of the parse went over their budget (the parse ends).
bool ActionSubShaderBegin();
bool ActionSubShaderEnd();
bool ActionPassBegin();
bool ActionPassEnd();
void ActionUsePass(char* name);
void ActionGrabPassBegin();
void ActionGrabPassEnd();
void ActionGrabPassTags();
void ActionGrabPassName(char* name);
void ActionGrabPassTexture(char* name);

void ActionTagsBegin();
void ActionTag(char* key, char* value);
void ActionStateTags();
void ActionStateName(char* name);
void ActionBindChannelsBegin();
void ActionBindChannel(char* channelName, int component);
void ActionBindChannelsEnd();
void ActionMaterialEnd();
void ActionFogEnd();
void ActionStencilEnd();
void ActionAlphaTest(int func, FloatVal ref);
void ActionBlend(FloatVal src, FloatVal dst, FloatVal srcAlpha, FloatVal dstAlpha);

void ActionSetTextureBegin(char* name);
void ActionSetTextureConstantColor(const ParserVectorVal& color);
void ActionSetTextureCombine(unsigned color, unsigned alpha);
void ActionSetTextureMatrix(char* name);
void CombinerRemovedWarning(const char* form);

void ActionProgramBegin(char* type);
void ActionProgramEnd();
void ActionSubProgramBegin(char* platform);
void ActionSubProgramEnd();
void ActionProgramCode(char* code);
void ActionGpuProgramIndex(float index);
void ActionSubProgramBind(char* channelName, int component);
void ActionVectorParam(ShaderParamType type, float index, char* name, int dimension);
void ActionMatrixParam(ShaderParamType type, float index, char* name, int rowCount);
void ActionTextureParam(int index, char* name, int dimension, int samplerIndex);
void ActionTextureParamNext(char* name, int dimension);
void ActionKeywordsBegin();
void ActionKeyword(char* keyword);
void ActionKeywordsEnd();
void ActionConstBuffer(char* name, float size);
void ActionBindCB(char* name, float index);
void ActionSetBuffer(float index, char* name);
} // namespace Prismel
