// The camera's depth-normals texture: each opaque object's view-space normal (x and y, scaled
// into 0..1) in red and green, and its linear depth over the far plane enc into blue and
// alpha (high byte, then low byte). Drawn with "RenderType" replacement: only subshaders whose
// render type matches the object's reach the texture.
Shader "Hidden/Camera-DepthNormalTexture" {
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Cull Back
        ZWrite On
        ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 xlv_DEPTHNORMAL;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main()
{
    highp vec3 viewNormal = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
    highp float depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    xlv_DEPTHNORMAL = vec4(viewNormal, depth);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
void main()
{
    highp vec2 normal = normalize(xlv_DEPTHNORMAL.xyz).xy * 0.5 + 0.5;
    highp float depth = clamp(xlv_DEPTHNORMAL.w, 0.0, 0.999);
    highp vec2 enc = fract(vec2(1.0, 255.0) * depth);
    enc.x -= enc.y / 255.0;
    gl_FragColor = vec4(normal, enc);
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_DEPTHNORMAL;
void main()
{
    highp vec3 viewNormal = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
    highp float depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    xlv_DEPTHNORMAL = vec4(viewNormal, depth);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_DEPTHNORMAL;
out highp vec4 fragColor;
void main()
{
    highp vec2 normal = normalize(xlv_DEPTHNORMAL.xyz).xy * 0.5 + 0.5;
    highp float depth = clamp(xlv_DEPTHNORMAL.w, 0.0, 0.999);
    highp vec2 enc = fract(vec2(1.0, 255.0) * depth);
    enc.x -= enc.y / 255.0;
    fragColor = vec4(normal, enc);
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
