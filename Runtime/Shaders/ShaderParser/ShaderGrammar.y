/* The shader text grammar. bison turns it into an LALR(1) parser whose stack lives on the heap
   (200 entries, doubling up to 10000), so nesting ends in "memory exhausted", never in the
   native stack. The generated code is compiled inside namespace Prismel by ShaderGrammar.cpp,
   which includes what the actions use; nothing is included here. The actions stay small and
   call ShaderGrammarActions, where the tree is built. */

%define parse.error simple
%expect 0

%code requires {
struct ParserNumberVector
{
    float v[4];
};
}

%union {
    float f;
    int i;
    unsigned int u;
    char* s;
    FloatVal fv;
    ParserVectorVal vv;
    ParserNumberVector nv;
}

%token <s> TokIdentifier TokString TokBracketName
%token <f> TokNumber
%token TokOn TokOff
%token <i> TokCullFace TokBlendFactor TokBlendOp TokCompareFunc TokStencilOp TokColorMaskBits
%token <i> TokVertexComponent TokFogMode TokCombinerSource TokTextureDimension TokColorMaterialMode
%token <i> TokTexGenMode
%token TokStencilPass TokCombinerOne
%token KwShader KwProperties KwRange KwFloat KwVector KwSubShader KwCategory KwFallback KwDependency
%token KwCustomEditor KwPass KwGrabPass KwUsePass KwTags KwLOD KwName KwBindChannels KwBind
%token KwMaterial KwAmbient KwDiffuse KwSpecular KwEmission KwShininess KwFog KwColor KwMode
%token KwDensity KwLighting KwSeparateSpecular KwColorMaterial KwAlphaToMask KwZWrite KwZTest
%token KwAlphaTest KwCull KwBlend KwBlendOp KwColorMask KwOffset KwStencil KwRef KwReadMask
%token KwWriteMask KwComp KwFail KwZFail KwCompFront KwPassFront KwFailFront KwZFailFront
%token KwCompBack KwPassBack KwFailBack KwZFailBack KwGpuProgramID KwProgram KwSubProgram
%token KwGpuProgramIndex KwKeywords KwMatrix KwMatrixHalf KwScalarInt KwVectorInt KwScalarBool
%token KwVectorBool KwScalarHalf KwVectorHalf KwScalarShort KwVectorShort KwConstBuffer KwBindCB
%token KwSetBuffer KwSetTexture KwConstantColor KwCombine KwQuad KwDouble KwLerp KwDot3
%token KwDot3rgba KwLightmapMode KwTexGen

/* Token texts live in the parse's arena: whatever the parser drops on an error goes back. */
%destructor { ParserStrFree($$); } <s>

%type <fv> value blend_factor blend_op compare stencil_op switch
%type <vv> color
%type <nv> number_vector
%type <u> combiner source combine_op scale

%%

shader
    : shader_name '{' properties_opt items '}'
    ;

/* A text consumed by an action must leave the stack in the same reduction: a mid-rule action
   would leave it there, and an error would then give it back a second time. */
shader_name
    : KwShader TokString { ActionShaderName($2); }
    ;

/* ---- Properties ---- */

properties_opt
    : %empty
    | KwProperties '{' properties '}'
    ;

properties
    : %empty
    | properties property
    ;

property
    : prop_head KwColor ')' '=' number_vector { ActionColorProperty($5.v); }
    | prop_head KwFloat ')' '=' TokNumber { ActionFloatProperty($5); }
    | prop_head KwFloat ')' '=' number_vector { ActionVectorProperty($5.v); }
    | prop_head KwVector ')' '=' number_vector { ActionVectorProperty($5.v); }
    | prop_head KwRange '(' TokNumber ',' TokNumber ')' ')' '=' TokNumber { ActionRangeProperty($10, $4, $6); }
    | prop_head TokTextureDimension ')' '=' TokString { ActionTextureProperty($2, $5); }
    | prop_head TokTextureDimension ')' '=' TokString '{' texture_options '}' { ActionTextureProperty($2, $5); }
    ;

prop_head
    : attributes TokIdentifier '(' TokString ',' { ActionPropertyHead($2, $4); }
    ;

attributes
    : %empty { ActionAttributesBegin(); }
    | attributes TokBracketName { ActionAttribute($2); }
    ;

number_vector
    : '(' TokNumber ',' TokNumber ',' TokNumber ',' TokNumber ')' { $$ = ParserNumberVector{{$2, $4, $6, $8}}; }
    | '(' TokNumber ',' TokNumber ',' TokNumber ')' { $$ = ParserNumberVector{{$2, $4, $6, 1.0f}}; }
    ;

texture_options
    : %empty
    | texture_options texture_option
    ;

texture_option
    : TokTextureDimension
    | KwTexGen TokTexGenMode { ActionTexGenWarning(); }
    | KwMatrix TokBracketName { ActionTextureMatrixWarning($2); }
    | KwLightmapMode
    ;

/* ---- Shader items ---- */

items
    : %empty
    | items item
    ;

item
    : KwCategory '{' { if (!PushShaderState()) YYABORT; } state_commands items '}' { PopShaderState(); }
    | KwSubShader '{' { if (!ActionSubShaderBegin()) YYABORT; } subshader_body '}' { if (!ActionSubShaderEnd()) YYABORT; }
    | KwFallback TokString { ActionFallback($2); }
    | KwFallback TokString ',' TokNumber { ActionFallback($2); }
    | KwFallback TokOff { ActionFallbackOff(); }
    | KwDependency TokString '=' TokString { ActionDependency($2, $4); }
    | KwCustomEditor TokString { ActionCustomEditor($2); }
    ;

subshader_body
    : state_commands pass
    | subshader_body state_commands pass
    ;

pass
    : KwPass '{' { if (!ActionPassBegin()) YYABORT; } state_commands set_textures '}' { if (!ActionPassEnd()) YYABORT; }
    | KwUsePass TokString { ActionUsePass($2); }
    | KwGrabPass '{' { ActionGrabPassBegin(); } grab_items '}' { ActionGrabPassEnd(); }
    ;

grab_items
    : %empty
    | grab_items grab_item
    ;

grab_item
    : tags_block { ActionGrabPassTags(); }
    | KwName TokString { ActionGrabPassName($2); }
    | TokString { ActionGrabPassTexture($1); }
    ;

tags_block
    : KwTags '{' { ActionTagsBegin(); } tag_list '}'
    ;

tag_list
    : %empty
    | tag_list tag
    ;

tag
    : TokIdentifier '=' TokIdentifier { ActionTag($1, $3); }
    | TokString '=' TokString { ActionTag($1, $3); }
    ;

/* ---- Render state ---- */

state_commands
    : %empty
    | state_commands state_command
    ;

state_command
    : KwLOD TokNumber { TopShaderState().lod = TruncateToInt($2); }
    | KwName TokString { ActionStateName($2); }
    | tags_block { ActionStateTags(); }
    | KwBindChannels '{' { ActionBindChannelsBegin(); } bind_list '}' { ActionBindChannelsEnd(); }
    | KwMaterial '{' { if (!PushShaderState()) YYABORT; } material_items '}' { ActionMaterialEnd(); }
    | KwFog '{' { if (!PushShaderState()) YYABORT; } fog_items '}' { ActionFogEnd(); }
    | KwStencil '{' { if (!PushShaderState()) YYABORT; } stencil_items '}' { ActionStencilEnd(); }
    | KwColor color { TopShaderState().color = $2; }
    | KwLighting TokOn { TopShaderState().lighting = true; }
    | KwLighting TokOff { TopShaderState().lighting = false; }
    | KwSeparateSpecular TokOn { TopShaderState().separateSpecular = true; }
    | KwSeparateSpecular TokOff { TopShaderState().separateSpecular = false; }
    | KwAlphaToMask switch { TopShaderState().alphaToMask = $2; }
    | KwZWrite switch { TopShaderState().zWrite = $2; }
    | KwZTest compare { TopShaderState().zTest = $2; }
    | KwZTest TokOn { TopShaderState().zTest = FloatVal::Literal(kParserCompareLEqual); }
    | KwZTest TokOff { TopShaderState().zTest = FloatVal::Literal(kParserCompareDisabled); }
    | KwColorMaterial TokColorMaterialMode { TopShaderState().colorMaterial = $2; }
    | KwColorMask TokColorMaskBits { TopShaderState().colorMask = FloatVal::Literal(static_cast<float>($2)); }
    | KwColorMask TokBracketName { TopShaderState().colorMask = PropertyValue($2); }
    | KwColorMask TokOff { TopShaderState().colorMask = FloatVal::Literal(0); }
    | KwAlphaTest compare value { ActionAlphaTest(TruncateToInt($2.val), $3); }
    | KwAlphaTest TokOn value { ActionAlphaTest(kParserCompareLEqual, $3); }
    | KwAlphaTest TokOff { TopShaderState().alphaTestFunc = kParserCompareDisabled; }
    | KwCull TokCullFace { TopShaderState().cull = FloatVal::Literal(static_cast<float>($2)); }
    | KwCull TokBracketName { TopShaderState().cull = PropertyValue($2); }
    | KwCull TokOff { TopShaderState().cull = FloatVal::Literal(0); }
    | KwBlend blend_factor blend_factor ',' blend_factor blend_factor { ActionBlend($2, $3, $5, $6); }
    | KwBlend blend_factor blend_factor { ActionBlend($2, $3, $2, $3); }
    | KwBlend TokOff { ActionBlend(FloatVal::Literal(1), FloatVal::Literal(0), FloatVal::Literal(1), FloatVal::Literal(0)); }
    | KwBlendOp blend_op ',' blend_op { TopShaderState().blendOp = $2; TopShaderState().blendOpAlpha = $4; }
    | KwBlendOp blend_op { TopShaderState().blendOp = $2; TopShaderState().blendOpAlpha = $2; }
    | KwOffset value ',' value { TopShaderState().offsetFactor = $2; TopShaderState().offsetUnits = $4; }
    | KwGpuProgramID TokNumber { TopShaderState().gpuProgramID = TruncateToInt($2); }
    | program_head subprograms '}' { ActionProgramEnd(); }
    ;

program_head
    : KwProgram TokString '{' { ActionProgramBegin($2); }
    ;

bind_list
    : bind
    | bind_list bind
    ;

bind
    : KwBind TokString ',' TokVertexComponent { ActionBindChannel($2, $4); }
    ;

material_items
    : %empty
    | material_items material_item
    ;

material_item
    : KwAmbient color { TopShaderState().ambient = $2; }
    | KwDiffuse color { TopShaderState().diffuse = $2; }
    | KwSpecular color { TopShaderState().specular = $2; }
    | KwEmission color { TopShaderState().emission = $2; }
    | KwShininess value { TopShaderState().shininess = $2; }
    ;

fog_items
    : %empty
    | fog_items fog_item
    ;

fog_item
    : KwColor color { TopShaderState().fogColor = $2; }
    | KwMode TokFogMode { TopShaderState().fogMode = $2; }
    | KwDensity value { TopShaderState().fogDensity = $2; }
    | KwRange value ',' value { TopShaderState().fogStart = $2; TopShaderState().fogEnd = $4; }
    ;

stencil_items
    : %empty
    | stencil_items stencil_item
    ;

stencil_item
    : KwRef value { TopShaderState().stencilRef = $2; }
    | KwReadMask value { TopShaderState().stencilReadMask = $2; }
    | KwWriteMask value { TopShaderState().stencilWriteMask = $2; }
    | KwComp compare { TopShaderState().stencilOp.comp = $2; }
    | KwCompFront compare { TopShaderState().stencilOpFront.comp = $2; }
    | KwCompBack compare { TopShaderState().stencilOpBack.comp = $2; }
    | TokStencilPass stencil_op { TopShaderState().stencilOp.pass = $2; }
    | KwFail stencil_op { TopShaderState().stencilOp.fail = $2; }
    | KwZFail stencil_op { TopShaderState().stencilOp.zFail = $2; }
    | KwPassFront stencil_op { TopShaderState().stencilOpFront.pass = $2; }
    | KwFailFront stencil_op { TopShaderState().stencilOpFront.fail = $2; }
    | KwZFailFront stencil_op { TopShaderState().stencilOpFront.zFail = $2; }
    | KwPassBack stencil_op { TopShaderState().stencilOpBack.pass = $2; }
    | KwFailBack stencil_op { TopShaderState().stencilOpBack.fail = $2; }
    | KwZFailBack stencil_op { TopShaderState().stencilOpBack.zFail = $2; }
    ;

value
    : TokNumber { $$ = FloatVal::Literal($1); }
    | TokBracketName { $$ = PropertyValue($1); }
    ;

blend_factor
    : TokBlendFactor { $$ = FloatVal::Literal(static_cast<float>($1)); }
    | TokBracketName { $$ = PropertyValue($1); }
    ;

blend_op
    : TokBlendOp { $$ = FloatVal::Literal(static_cast<float>($1)); }
    | TokBracketName { $$ = PropertyValue($1); }
    ;

compare
    : TokCompareFunc { $$ = FloatVal::Literal(static_cast<float>($1)); }
    | TokBracketName { $$ = PropertyValue($1); }
    ;

stencil_op
    : TokStencilOp { $$ = FloatVal::Literal(static_cast<float>($1)); }
    | TokBracketName { $$ = PropertyValue($1); }
    ;

switch
    : TokOn { $$ = FloatVal::Literal(1); }
    | TokOff { $$ = FloatVal::Literal(0); }
    | TokBracketName { $$ = PropertyValue($1); }
    ;

color
    : '(' value ',' value ',' value ',' value ')' { $$ = ParserVectorVal{$2, $4, $6, $8, -1}; }
    | '(' value ',' value ',' value ')' { $$ = ParserVectorVal{$2, $4, $6, FloatVal::Literal(1), -1}; }
    | TokBracketName { $$ = PropertyVector($1); }
    ;

/* ---- Fixed-function texture stages ---- */

set_textures
    : %empty
    | set_textures set_texture
    ;

set_texture
    : set_texture_head set_texture_block
    ;

set_texture_head
    : KwSetTexture TokBracketName { ActionSetTextureBegin($2); }
    ;

set_texture_block
    : %empty
    | '{' set_texture_items '}'
    ;

set_texture_items
    : %empty
    | set_texture_items set_texture_item
    ;

set_texture_item
    : KwConstantColor color { ActionSetTextureConstantColor($2); }
    | KwCombine combiner { ActionSetTextureCombine($2, $2); }
    | KwCombine combiner ',' combiner { ActionSetTextureCombine($2, $4 | 0x00040004u); }
    | KwMatrix TokBracketName { ActionSetTextureMatrix($2); }
    ;

combiner
    : source scale { $$ = $1 << 16 | $2 << 24; }
    | source combine_op source scale { $$ = $2 << 8 | $1 << 16 | $3 | $4 << 24; }
    | source '*' source scale { $$ = $1 << 16 | $3 | 0x100u | $4 << 24; }
    | source '*' source '+' source scale { $$ = ($3 | 0xA0u) << 8 | $1 << 16 | $5 | $6 << 24; }
    | source '*' source '+' '-' source scale
        { CombinerRemovedWarning("*+-"); $$ = ($3 | 0xA0u) << 8 | $1 << 16 | $6 | $7 << 24; }
    | source '*' source '-' source scale
        { CombinerRemovedWarning("*-"); $$ = ($3 | 0xA0u) << 8 | $1 << 16 | $5 | $6 << 24; }
    ;

combine_op
    : '+' { $$ = 2; }
    | '-' { $$ = 4; }
    | KwLerp '(' TokCombinerSource ')' { $$ = 0x80u | static_cast<unsigned>($3); }
    | '+' '-' { CombinerRemovedWarning("+-"); $$ = 2; }
    | KwDot3 { CombinerRemovedWarning("dot3"); $$ = 2; }
    | KwDot3rgba { CombinerRemovedWarning("dot3rgba"); $$ = 2; }
    ;

source
    : TokCombinerSource { $$ = static_cast<unsigned>($1); }
    | TokCombinerOne '-' TokCombinerSource { $$ = static_cast<unsigned>($3) | 8u; }
    ;

scale
    : %empty { $$ = 1; }
    | KwDouble { $$ = 2; }
    | KwQuad { $$ = 4; }
    ;

/* ---- Compiled programs ---- */

subprograms
    : %empty
    | subprograms subprogram
    ;

subprogram
    : subprogram_head sub_items '}' { ActionSubProgramEnd(); }
    ;

subprogram_head
    : KwSubProgram TokString '{' { ActionSubProgramBegin($2); }
    | KwSubProgram '{' { ActionSubProgramBegin(nullptr); }
    ;

sub_items
    : %empty
    | sub_items sub_item
    ;

sub_item
    : TokString { ActionProgramCode($1); }
    | KwGpuProgramIndex TokNumber { ActionGpuProgramIndex($2); }
    | KwBind TokString TokVertexComponent { ActionSubProgramBind($2, $3); }
    | KwFloat TokNumber TokBracketName { ActionVectorParam(kShaderParamFloat, $2, $3, 1); }
    | KwVector TokNumber TokBracketName { ActionVectorParam(kShaderParamFloat, $2, $3, 4); }
    | KwVector TokNumber TokBracketName TokNumber { ActionVectorParam(kShaderParamFloat, $2, $3, TruncateToInt($4)); }
    | KwScalarInt TokNumber TokBracketName { ActionVectorParam(kShaderParamInt, $2, $3, 1); }
    | KwScalarBool TokNumber TokBracketName { ActionVectorParam(kShaderParamBool, $2, $3, 1); }
    | KwScalarHalf TokNumber TokBracketName { ActionVectorParam(kShaderParamHalf, $2, $3, 1); }
    | KwScalarShort TokNumber TokBracketName { ActionVectorParam(kShaderParamShort, $2, $3, 1); }
    | KwVectorInt TokNumber TokBracketName TokNumber { ActionVectorParam(kShaderParamInt, $2, $3, TruncateToInt($4)); }
    | KwVectorBool TokNumber TokBracketName TokNumber { ActionVectorParam(kShaderParamBool, $2, $3, TruncateToInt($4)); }
    | KwVectorHalf TokNumber TokBracketName TokNumber { ActionVectorParam(kShaderParamHalf, $2, $3, TruncateToInt($4)); }
    | KwVectorShort TokNumber TokBracketName TokNumber { ActionVectorParam(kShaderParamShort, $2, $3, TruncateToInt($4)); }
    | KwMatrix TokNumber TokBracketName { ActionMatrixParam(kShaderParamFloat, $2, $3, 4); }
    | KwMatrix TokNumber TokBracketName TokNumber { ActionMatrixParam(kShaderParamFloat, $2, $3, TruncateToInt($4)); }
    | KwMatrixHalf TokNumber TokBracketName { ActionMatrixParam(kShaderParamHalf, $2, $3, 4); }
    | KwMatrixHalf TokNumber TokBracketName TokNumber { ActionMatrixParam(kShaderParamHalf, $2, $3, TruncateToInt($4)); }
    | KwSetTexture TokNumber TokBracketName TokTextureDimension TokNumber
        { ActionTextureParam(TruncateToInt($2), $3, $4, TruncateToInt($5)); }
    | KwSetTexture TokNumber TokBracketName TokTextureDimension
        { ActionTextureParam(TruncateToInt($2), $3, $4, TruncateToInt($2)); }
    | KwSetTexture TokBracketName TokTextureDimension { ActionTextureParamNext($2, $3); }
    | KwKeywords '{' { ActionKeywordsBegin(); } keyword_strings '}' { ActionKeywordsEnd(); }
    | KwConstBuffer TokString TokNumber { ActionConstBuffer($2, $3); }
    | KwBindCB TokString TokNumber { ActionBindCB($2, $3); }
    | KwSetBuffer TokNumber TokBracketName { ActionSetBuffer($2, $3); }
    ;

keyword_strings
    : %empty
    | keyword_strings TokString { ActionKeyword($2); }
    ;

%%
