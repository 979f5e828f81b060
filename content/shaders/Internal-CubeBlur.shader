// Blurs one level of a cube texture into the next smaller one: a Gaussian over a square of
// taps (up to _Radius texels either way, _Scale texels apart) in the plane across each cube
// direction, read at level _Level with texel size _Texel.
Shader "Hidden/CubeBlur" {
Properties {
    _MainTex ("Cube", Cube) = "" {}
    _Texel ("Texel", Float) = 0.0078125
    _Level ("Level", Float) = 0
    _Scale ("Scale", Float) = 1
    _Radius ("Radius", Float) = 3
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform lowp samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Level;
uniform highp float _Scale;
uniform highp float _Radius;
varying highp vec3 xlv_TEXCOORD0;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision highp float;
void main()
{
    highp vec3 d = normalize(xlv_TEXCOORD0);
    highp vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 t = normalize(cross(up, d));
    highp vec3 b = cross(d, t);
    // One texel of the written level spans 2 / size on a face at unit distance.
    highp float stepSize = 2.0 * _Texel * _Scale;
    highp float sigma = max(_Radius * 0.5, 0.5);
    highp vec4 sum = vec4(0.0);
    highp float weights = 0.0;
    for (float i = -3.0; i <= 3.0; i += 1.0)
    {
        for (float j = -3.0; j <= 3.0; j += 1.0)
        {
            if (abs(i) > _Radius || abs(j) > _Radius)
                continue;
            highp float w = exp(-(i * i + j * j) / (2.0 * sigma * sigma));
            sum += w * textureCube(_MainTex, d + (i * t + j * b) * stepSize);
            weights += w;
        }
    }
    gl_FragColor = sum / weights;
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Level;
uniform highp float _Scale;
uniform highp float _Radius;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision highp float;
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main()
{
    highp vec3 d = normalize(xlv_TEXCOORD0);
    highp vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 t = normalize(cross(up, d));
    highp vec3 b = cross(d, t);
    // One texel of the written level spans 2 / size on a face at unit distance.
    highp float stepSize = 2.0 * _Texel * _Scale;
    highp float sigma = max(_Radius * 0.5, 0.5);
    highp vec4 sum = vec4(0.0);
    highp float weights = 0.0;
    for (float i = -3.0; i <= 3.0; i += 1.0)
    {
        for (float j = -3.0; j <= 3.0; j += 1.0)
        {
            if (abs(i) > _Radius || abs(j) > _Radius)
                continue;
            highp float w = exp(-(i * i + j * j) / (2.0 * sigma * sigma));
            sum += w * textureLod(_MainTex, d + (i * t + j * b) * stepSize, _Level);
            weights += w;
        }
    }
    fragColor = sum / weights;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " { "#version 100" }
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
}
}
