// The deferred reflections. Pass 0 draws one reflection source (a probe's volume or the
// default reflection's quad) into the reflections texture: the view bounced off the pixel's
// G-buffer normal (RT2) samples the cube (box-projected when the probe asks), scaled by its
// decode values and the pixel's specular colour (RT1), with the probe's weight in alpha (full
// inside its box, none at its blend distance outside). Pass 1 adds the reflections texture to
// the emission target.
Shader "Hidden/Internal-DeferredReflections" {
Properties {
    _SrcBlend ("", Float) = 1
    _DstBlend ("", Float) = 0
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
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp sampler2D _CameraGBufferTexture1;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp samplerCube orvane_SpecCube0;
uniform highp vec4 orvane_SpecCube0_HDR;
uniform highp vec4 orvane_SpecCube0_BoxMin;
uniform highp vec4 orvane_SpecCube0_BoxMax;
uniform highp vec4 orvane_SpecCube0_ProbePosition;
uniform highp vec4 orvane_SpecCube1_ProbePosition;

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

void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture1, 0));
    highp vec3 p = WorldPosition(xlv_RAY, uv);
    highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp vec3 r = reflect(normalize(p - _WorldSpaceCameraPos), n);
    if (orvane_SpecCube0_ProbePosition.w > 0.0)
    {
        // Box projection: where the ray leaves the probe's box, seen from the probe.
        highp vec3 far = mix(orvane_SpecCube0_BoxMin.xyz, orvane_SpecCube0_BoxMax.xyz, step(vec3(0.0), r));
        highp vec3 t = (far - p) / r;
        r = p + r * min(min(t.x, t.y), t.z) - orvane_SpecCube0_ProbePosition.xyz;
    }
    highp vec4 cube = texture(orvane_SpecCube0, r);
    highp vec3 color = cube.rgb * orvane_SpecCube0_HDR.x * pow(max(cube.a, 1.0 / 65536.0), orvane_SpecCube0_HDR.y);
    // Full weight inside the box, fading to none at the blend distance outside it.
    highp vec3 outside = max(orvane_SpecCube0_BoxMin.xyz - p, p - orvane_SpecCube0_BoxMax.xyz);
    highp float distance = max(max(outside.x, outside.y), outside.z);
    highp float weight = clamp(1.0 - distance / orvane_SpecCube1_ProbePosition.w, 0.0, 1.0);
    fragColor = vec4(color * texture(_CameraGBufferTexture1, uv).rgb, weight);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp float _SrcBlend;
uniform highp sampler2D _CameraReflectionsTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out highp vec4 fragColor;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraReflectionsTexture, 0));
    highp vec3 c = texture(_CameraReflectionsTexture, uv).rgb;
    // An LDR emission target holds 2^-light and multiplies; an HDR one adds.
    fragColor = _SrcBlend == 2.0 ? vec4(exp2(-c), 1.0) : vec4(c, 0.0);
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
