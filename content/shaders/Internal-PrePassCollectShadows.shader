// Collects a directional light's shadow map into a screen-sized mask: each pixel's world
// position comes back from the camera's depth texture along the view ray the quad carries in
// its normal (view space, at the far plane), picks its cascade (by view depth, or with
// SHADOWS_SPLIT_SPHERES by the cascades' spheres), and looks up the map with depth compare.
// The result is the light's attenuation in every channel: 1 lit, the shadow strength's floor
// in shadow, fading out towards the shadow distance.
Shader "Hidden/Internal-PrePassCollectShadows" {
Properties {
    _ShadowMapTexture ("", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 orvane_ShadowSplitSpheres0;
uniform highp vec4 orvane_ShadowSplitSpheres1;
uniform highp vec4 orvane_ShadowSplitSpheres2;
uniform highp vec4 orvane_ShadowSplitSpheres3;
uniform highp vec4 orvane_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ProjectionParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec4 CascadeWeights(highp vec3 wpos, highp float z)
{
    return vec4(greaterThanEqual(vec4(z), _LightSplitsNear)) * vec4(lessThan(vec4(z), _LightSplitsFar));
}
highp float Lookup(highp vec3 coord)
{
    return texture(_ShadowMapTexture, coord);
}
void main()
{
    highp float d = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    // Window depth to view depth for a [-1, 1] clip range.
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    highp vec4 wpos = _CameraToWorld * vec4(xlv_TEXCOORD1 * (z / f), 1.0);
    highp vec4 w = CascadeWeights(wpos.xyz, z);
    highp vec3 coord = (_World2Shadow * wpos).xyz * w.x + (_World2Shadow1 * wpos).xyz * w.y +
                       (_World2Shadow2 * wpos).xyz * w.z + (_World2Shadow3 * wpos).xyz * w.w;
    highp float shadow = max(Lookup(coord), _LightShadowData.x);
    highp float fade = clamp(z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    fragColor = vec4(clamp(shadow + fade, 0.0, 1.0));
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SHADOWS_SPLIT_SPHERES" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 orvane_ShadowSplitSpheres0;
uniform highp vec4 orvane_ShadowSplitSpheres1;
uniform highp vec4 orvane_ShadowSplitSpheres2;
uniform highp vec4 orvane_ShadowSplitSpheres3;
uniform highp vec4 orvane_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ProjectionParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec4 CascadeWeights(highp vec3 wpos, highp float z)
{
    highp vec3 d0 = wpos - orvane_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = wpos - orvane_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = wpos - orvane_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = wpos - orvane_ShadowSplitSpheres3.xyz;
    highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), orvane_ShadowSplitSqRadii));
    inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
    return inside;
}
highp float Lookup(highp vec3 coord)
{
    return texture(_ShadowMapTexture, coord);
}
void main()
{
    highp float d = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    // Window depth to view depth for a [-1, 1] clip range.
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    highp vec4 wpos = _CameraToWorld * vec4(xlv_TEXCOORD1 * (z / f), 1.0);
    highp vec4 w = CascadeWeights(wpos.xyz, z);
    highp vec3 coord = (_World2Shadow * wpos).xyz * w.x + (_World2Shadow1 * wpos).xyz * w.y +
                       (_World2Shadow2 * wpos).xyz * w.z + (_World2Shadow3 * wpos).xyz * w.w;
    highp float shadow = max(Lookup(coord), _LightShadowData.x);
    highp float fade = clamp(z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    fragColor = vec4(clamp(shadow + fade, 0.0, 1.0));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SHADOWS_SPLIT_SPHERES" } "#version 300 es" }
        }
    }
}
SubShader {
    Tags { "ShadowmapFilter"="PCF_5x5" }
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 orvane_ShadowSplitSpheres0;
uniform highp vec4 orvane_ShadowSplitSpheres1;
uniform highp vec4 orvane_ShadowSplitSpheres2;
uniform highp vec4 orvane_ShadowSplitSpheres3;
uniform highp vec4 orvane_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ProjectionParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec4 CascadeWeights(highp vec3 wpos, highp float z)
{
    return vec4(greaterThanEqual(vec4(z), _LightSplitsNear)) * vec4(lessThan(vec4(z), _LightSplitsFar));
}
// 5 x 5 filtered compares around the coordinate.
highp float Lookup(highp vec3 coord)
{
    highp vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
    highp float sum = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += texture(_ShadowMapTexture, vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));
    return sum / 25.0;
}
void main()
{
    highp float d = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    // Window depth to view depth for a [-1, 1] clip range.
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    highp vec4 wpos = _CameraToWorld * vec4(xlv_TEXCOORD1 * (z / f), 1.0);
    highp vec4 w = CascadeWeights(wpos.xyz, z);
    highp vec3 coord = (_World2Shadow * wpos).xyz * w.x + (_World2Shadow1 * wpos).xyz * w.y +
                       (_World2Shadow2 * wpos).xyz * w.z + (_World2Shadow3 * wpos).xyz * w.w;
    highp float shadow = max(Lookup(coord), _LightShadowData.x);
    highp float fade = clamp(z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    fragColor = vec4(clamp(shadow + fade, 0.0, 1.0));
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SHADOWS_SPLIT_SPHERES" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 orvane_ShadowSplitSpheres0;
uniform highp vec4 orvane_ShadowSplitSpheres1;
uniform highp vec4 orvane_ShadowSplitSpheres2;
uniform highp vec4 orvane_ShadowSplitSpheres3;
uniform highp vec4 orvane_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ProjectionParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec4 CascadeWeights(highp vec3 wpos, highp float z)
{
    highp vec3 d0 = wpos - orvane_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = wpos - orvane_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = wpos - orvane_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = wpos - orvane_ShadowSplitSpheres3.xyz;
    highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), orvane_ShadowSplitSqRadii));
    inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
    return inside;
}
// 5 x 5 filtered compares around the coordinate.
highp float Lookup(highp vec3 coord)
{
    highp vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
    highp float sum = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += texture(_ShadowMapTexture, vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));
    return sum / 25.0;
}
void main()
{
    highp float d = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    // Window depth to view depth for a [-1, 1] clip range.
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    highp vec4 wpos = _CameraToWorld * vec4(xlv_TEXCOORD1 * (z / f), 1.0);
    highp vec4 w = CascadeWeights(wpos.xyz, z);
    highp vec3 coord = (_World2Shadow * wpos).xyz * w.x + (_World2Shadow1 * wpos).xyz * w.y +
                       (_World2Shadow2 * wpos).xyz * w.z + (_World2Shadow3 * wpos).xyz * w.w;
    highp float shadow = max(Lookup(coord), _LightShadowData.x);
    highp float fade = clamp(z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    fragColor = vec4(clamp(shadow + fade, 0.0, 1.0));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SHADOWS_SPLIT_SPHERES" } "#version 300 es" }
        }
    }
}
}
