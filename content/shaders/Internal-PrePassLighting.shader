// The light pre-pass lights: each draws one light into the light buffer, the pixel's world
// position from the depth texture along the view ray, its normal from the normals-and-specular
// buffer (xyz scaled into 0..1). The light's term is its colour times N.L, times the
// attenuation texture at the squared distance over the squared range (points and spots), the
// cookie (a spot's cone, a directional or point light's own) and the shadow: a directional
// light's collected screen mask, a spot's depth map, a point light's distance cube, each fading
// out towards the shadow distance. Pass 0 (LDR) multiplies 2^-light into a buffer cleared to
// white, so the objects' final passes read the light back as -log2; pass 1 (HDR) adds the light
// to a buffer cleared to black.
Shader "Hidden/Internal-PrePassLighting" {
Properties {
    _LightTexture0 ("", any) = "" {}
    _LightTextureB0 ("", 2D) = "" {}
    _ShadowMapTexture ("", any) = "" {}
}
SubShader {
    Pass {
        ZWrite Off
        Blend DstColor Zero
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define DIRECTIONAL 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define DIRECTIONAL 1
#define SHADOWS_SCREEN 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define DIRECTIONAL_COOKIE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define DIRECTIONAL_COOKIE 1
#define SHADOWS_SCREEN 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT 1
#define SHADOWS_CUBE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT 1
#define SHADOWS_CUBE 1
#define SHADOWS_SOFT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT_COOKIE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT_COOKIE 1
#define SHADOWS_CUBE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT_COOKIE 1
#define SHADOWS_CUBE 1
#define SHADOWS_SOFT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
#define SHADOWS_DEPTH 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
#define SHADOWS_DEPTH 1
#define SHADOWS_SOFT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
#define SHADOWS_DEPTH 1
#define SHADOWS_NATIVE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
#define SHADOWS_DEPTH 1
#define SHADOWS_NATIVE 1
#define SHADOWS_SOFT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    // The LDR light buffer starts white and multiplies (DstColor, Zero): 2^-light.
    fragColor = vec4(exp2(-c), 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "#version 300 es" }
        }
    }
    Pass {
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define DIRECTIONAL 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define DIRECTIONAL 1
#define SHADOWS_SCREEN 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define DIRECTIONAL_COOKIE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define DIRECTIONAL_COOKIE 1
#define SHADOWS_SCREEN 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT 1
#define SHADOWS_CUBE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT 1
#define SHADOWS_CUBE 1
#define SHADOWS_SOFT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT_COOKIE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT_COOKIE 1
#define SHADOWS_CUBE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define POINT_COOKIE 1
#define SHADOWS_CUBE 1
#define SHADOWS_SOFT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
#define SHADOWS_DEPTH 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
#define SHADOWS_DEPTH 1
#define SHADOWS_SOFT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
#define SHADOWS_DEPTH 1
#define SHADOWS_NATIVE 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
#define SPOT 1
#define SHADOWS_DEPTH 1
#define SHADOWS_NATIVE 1
#define SHADOWS_SOFT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#if defined(POINT_COOKIE)
uniform highp samplerCube _LightTexture0;
#elif defined(DIRECTIONAL_COOKIE) || defined(SPOT)
uniform highp sampler2D _LightTexture0;
#endif
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp vec4 _LightShadowData;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#if defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
uniform highp sampler2D _CameraNormalsTexture;

#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_RAY;
void main()
{
    highp vec3 v = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_RAY = mix(vec3(v.xy, -v.z), _glesNormal, _LightAsQuad);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_RAY;
out highp vec4 fragColor;

// Window depth to view depth for a [-1, 1] clip range.
highp float ViewDepth(highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    return 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
}
// How far along the shadows' fade range the pixel lies: its view depth, or its distance from
// the fade sphere's centre.
highp float FadeDistance(highp vec3 p, highp float z)
{
    return orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
}
#if defined(SHADOWS_DEPTH)
highp float ShadowTap(highp vec3 coord)
{
#if defined(SHADOWS_NATIVE)
    return texture(_ShadowMapTexture, coord);
#else
    return texture(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
#endif
}
highp float Shadow(highp vec3 p)
{
    highp vec4 s = _World2Shadow * vec4(p, 1.0);
    highp vec3 coord = s.xyz / s.w;
#if defined(SHADOWS_SOFT)
    highp float lit = 0.25 * (ShadowTap(coord + vec3(_ShadowOffsets0.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets1.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets2.xy, 0.0)) +
                              ShadowTap(coord + vec3(_ShadowOffsets3.xy, 0.0)));
#else
    highp float lit = ShadowTap(coord);
#endif
    return max(lit, _LightShadowData.x);
}
#elif defined(SHADOWS_CUBE)
// The cube map holds each direction's nearest caster distance over the range.
highp float CubeTap(highp vec3 v, highp float d)
{
    return texture(_ShadowMapTexture, v).r < d ? 0.0 : 1.0;
}
highp float Shadow(highp vec3 p)
{
    highp vec3 v = p - _LightPositionRange.xyz;
    highp float d = length(v) * _LightPositionRange.w * 0.97;
#if defined(SHADOWS_SOFT)
    highp float o = 0.0078125 * length(v);
    highp float lit = 0.25 * (CubeTap(v + vec3(o, o, o), d) + CubeTap(v + vec3(-o, -o, o), d) +
                              CubeTap(v + vec3(-o, o, -o), d) + CubeTap(v + vec3(o, -o, -o), d));
#else
    highp float lit = CubeTap(v, d);
#endif
    return max(lit, _LightShadowData.x);
}
#endif
// The light reaching the pixel at p of view depth z: its colour, the attenuation over its range
// (the attenuation texture at the squared distance over the squared range), its cookie and its
// shadow; toLight is the unit direction towards it.
highp vec3 LightAt(highp vec3 p, highp float z, highp vec2 uv, out highp vec3 toLight)
{
    highp float atten = 1.0;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    toLight = -_LightDir.xyz;
#else
    highp vec3 d = _LightPos.xyz - p;
    toLight = normalize(d);
    atten = texture(_LightTextureB0, vec2(dot(d, d) * _LightPos.w)).a;
#endif
#if defined(DIRECTIONAL_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xy).a;
#elif defined(POINT_COOKIE)
    atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(p, 1.0)).xyz).a;
#elif defined(SPOT)
    // The cone projects onto the cookie in front of the light, where w is negative.
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    atten *= texture(_LightTexture0, c.xy / c.w).a * (c.w < 0.0 ? 1.0 : 0.0);
#endif
#if defined(SHADOWS_SCREEN)
    // The collected mask already holds the shadow and its fade.
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
    atten *= clamp(Shadow(p) + clamp(FadeDistance(p, z) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0,
                   1.0);
#endif
    return _LightColor.rgb * atten;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range as the
// lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp float z)
{
    return 1.0 - clamp(FadeDistance(p, z) * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float z = ViewDepth(uv);
    highp vec3 p = (_CameraToWorld * vec4(xlv_RAY * (z / xlv_RAY.z), 1.0)).xyz;
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight;
    highp vec3 light = LightAt(p, z, uv, toLight);
    highp vec3 c = light * max(0.0, dot(n, toLight)) * RealtimeShare(p, z);
    fragColor = vec4(c, 0.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "#version 300 es" }
        }
    }
}
}
