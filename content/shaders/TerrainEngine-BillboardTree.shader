// Tree billboards: every corner sits at its tree's foot and is spread along the atlas camera's
// right and up axes by the offsets of its second texture coordinate, so each billboard shows the
// tree as the atlas rendered it. The first texture coordinate's x is the tile's edge in the atlas;
// the sign of its y tells the tile's lower edge from its upper one. Trees beyond the tree
// distance are dropped; the atlas holds coverage in alpha, cut at the same value as the trees.
Shader "Hidden/TerrainEngine/BillboardTree" {
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.3
    _TreeBillboardCameraRight ("Atlas camera right", Vector) = (1, 0, 0, 0)
    _TreeBillboardCameraUp ("Atlas camera up", Vector) = (0, 1, 0, 0)
    _TreeBillboardCameraFront ("Atlas camera forward", Vector) = (0, 0, 1, 0)
    _TreeBillboardCameraPos ("Camera position", Vector) = (0, 0, 0, 1)
    _TreeBillboardDistances ("Squared tree distance", Vector) = (250000, 0, 0, 0)
}
SubShader {
    Tags { "Queue"="AlphaTest" "RenderType"="TreeBillboard" "IgnoreProjector"="True" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite On
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp sampler2D _MainTex;
uniform lowp float _Cutoff;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec4 vertex = _glesVertex;
    highp vec2 offset = vertex.xz - _TreeBillboardCameraPos.xz;
    // Beyond the tree distance the billboard collapses to its foot and draws nothing.
    highp float inside = dot(offset, offset) > _TreeBillboardDistances.x ? 0.0 : 1.0;
    highp vec3 up = vec3(0.0, 1.0, 0.0);
    highp vec3 right = normalize(vec3(_TreeBillboardCameraRight.x, 0.0, _TreeBillboardCameraRight.z));
    vertex.xyz += inside * (_glesMultiTexCoord1.x * right + _glesMultiTexCoord1.y * up);
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    gl_Position = glstate_matrix_mvp * vertex;
}
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main()
{
    lowp vec4 color = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    if (color.a < _Cutoff)
        discard;
    fragColor = vec4(color.rgb, 1.0);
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
