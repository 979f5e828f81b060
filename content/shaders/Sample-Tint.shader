// The samples' see-through tint: one flat colour, _Color, blended over what is behind by its
// alpha, both faces drawn and no depth written, so what stands inside the shape shows through.
Shader "Samples/Tint" {
Properties {
    _Color ("Tint", Color) = (0.6, 0.6, 0.6, 0.5)
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
void main()
{
    gl_FragColor = _Color;
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main()
{
    fragColor = _Color;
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
