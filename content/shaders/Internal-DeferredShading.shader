// The deferred shading lights. Pass 0 draws one light into the emission target: the pixel's
// world position comes back from the depth texture along the view ray (the quad's normal or the
// volume's own vertex), its albedo from G-buffer RT0 and its normal from RT2 (xyz scaled into
// 0..1); the light's term is one Lambert term for a directional light, its colour within the
// range of a point or spot light. Pass 1 decodes an LDR emission target (2^-light) into the
// camera's target, on object pixels only.
Shader "Hidden/Internal-DeferredShading" {
Properties {
    _LightTexture0 ("", any) = "" {}
    _LightTextureB0 ("", 2D) = "" {}
    _ShadowMapTexture ("", any) = "" {}
    _SrcBlend ("", Float) = 1
    _DstBlend ("", Float) = 1
    _StencilNonBackground ("", Float) = 128
}
SubShader {
    Pass {
        ZWrite Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp mat4 _LightMatrix0;
uniform highp float _SrcBlend;
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp sampler2D _CameraGBufferTexture2;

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

highp vec3 WorldPosition(highp vec3 ray, highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    // Window depth to view depth for a [-1, 1] clip range.
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    return (_CameraToWorld * vec4(ray * (z / ray.z), 1.0)).xyz;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range (view depth,
// or the distance from the fade sphere's centre) as the lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    highp float along = orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
    return 1.0 - clamp(along * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
highp vec3 LightTerm(highp vec3 p, highp vec3 n) { return _LightColor.rgb * max(0.0, dot(n, -_LightDir.xyz)); }
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture0, 0));
    highp vec3 p = WorldPosition(xlv_RAY, uv);
    highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp vec3 c = texture(_CameraGBufferTexture0, uv).rgb * LightTerm(p, n) * RealtimeShare(p, uv);
    // An LDR target multiplies (DstColor, Zero): the light goes in as 2^-c, which the final
    // pass turns back; an HDR target adds.
    fragColor = _SrcBlend == 2.0 ? vec4(exp2(-c), 1.0) : vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp mat4 _LightMatrix0;
uniform highp float _SrcBlend;
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp sampler2D _CameraGBufferTexture2;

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

highp vec3 WorldPosition(highp vec3 ray, highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    // Window depth to view depth for a [-1, 1] clip range.
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    return (_CameraToWorld * vec4(ray * (z / ray.z), 1.0)).xyz;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range (view depth,
// or the distance from the fade sphere's centre) as the lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    highp float along = orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
    return 1.0 - clamp(along * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
highp vec3 LightTerm(highp vec3 p, highp vec3 n) { highp vec3 d = p - _LightPos.xyz; return dot(d, d) * _LightPos.w < 1.0 ? _LightColor.rgb : vec3(0.0); }
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture0, 0));
    highp vec3 p = WorldPosition(xlv_RAY, uv);
    highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp vec3 c = texture(_CameraGBufferTexture0, uv).rgb * LightTerm(p, n) * RealtimeShare(p, uv);
    // An LDR target multiplies (DstColor, Zero): the light goes in as 2^-c, which the final
    // pass turns back; an HDR target adds.
    fragColor = _SrcBlend == 2.0 ? vec4(exp2(-c), 1.0) : vec4(c, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 orvane_LightmapFade;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
uniform highp mat4 _LightMatrix0;
uniform highp float _SrcBlend;
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp sampler2D _CameraGBufferTexture2;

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

highp vec3 WorldPosition(highp vec3 ray, highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    // Window depth to view depth for a [-1, 1] clip range.
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    return (_CameraToWorld * vec4(ray * (z / ray.z), 1.0)).xyz;
}
// The share of the light drawn in real time: all of it, but on the pass of a partly baked light
// that lights lightmapped objects, where it fades out along the shadows' fade range (view depth,
// or the distance from the fade sphere's centre) as the lightmap takes over.
highp float RealtimeShare(highp vec3 p, highp vec2 uv)
{
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    highp float along = orvane_ShadowFadeCenterAndType.w > 0.5 ? distance(p, orvane_ShadowFadeCenterAndType.xyz) : z;
    return 1.0 - clamp(along * orvane_LightmapFade.z + orvane_LightmapFade.w, 0.0, 1.0);
}
highp vec3 LightTerm(highp vec3 p, highp vec3 n)
{
    highp vec3 d = p - _LightPos.xyz;
    highp vec4 c = _LightMatrix0 * vec4(p, 1.0);
    highp vec2 s = c.xy / c.w;
    bool inside = c.w > 0.0 && all(greaterThanEqual(s, vec2(0.0))) && all(lessThanEqual(s, vec2(1.0)));
    return inside && dot(d, d) * _LightPos.w < 1.0 ? _LightColor.rgb : vec3(0.0);
}
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture0, 0));
    highp vec3 p = WorldPosition(xlv_RAY, uv);
    highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp vec3 c = texture(_CameraGBufferTexture0, uv).rgb * LightTerm(p, n) * RealtimeShare(p, uv);
    // An LDR target multiplies (DstColor, Zero): the light goes in as 2^-c, which the final
    // pass turns back; an HDR target adds.
    fragColor = _SrcBlend == 2.0 ? vec4(exp2(-c), 1.0) : vec4(c, 0.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SPOT" } "#version 300 es" }
        }
    }
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Stencil {
            Ref [_StencilNonBackground]
            ReadMask [_StencilNonBackground]
            Comp Equal
        }
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp sampler2D _LightBuffer;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out highp vec4 fragColor;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0));
    fragColor = vec4(-log2(max(texture(_LightBuffer, uv).rgb, vec3(1.0 / 65536.0))), 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
}
}
