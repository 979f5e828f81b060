// The samples' wind tree at its last level of detail: the tree's billboard renderer draws one
// camera-facing card per tree. Each corner is spread from the tree's foot along the camera's
// horizontal tangent by the outline times the card's width, and upwards by its height above the
// card's bottom; the card shows its first atlas image, alpha-cut. With "_WindQuality" above 0 the
// card leans with the global wind the tree hands its billboard ("_ST_WindVector", "_ST_WindGlobal"),
// as the mesh levels of "Samples/Wind Tree" bend as a whole, so the switch between them stays calm.
Shader "Samples/Wind Tree Billboard" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Alpha Cutoff", Float) = 0.5
    _WindQuality ("Wind Quality", Float) = 1
}
SubShader {
    Tags { "Queue"="AlphaTest" "RenderType"="TransparentCutout" }
    Pass {
        ZTest LEqual
        ZWrite On
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_BillboardTangent;
uniform highp vec4 orvane_BillboardSize;
uniform highp vec4 orvane_BillboardImageTexCoords0;
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
uniform highp float _WindQuality;
uniform highp vec4 _ST_WindVector;
uniform highp vec4 _ST_WindGlobal;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    // texcoord0: the outline vertex (0..1 across and up); texcoord1: width and height scale.
    highp vec2 o = _glesMultiTexCoord0.xy;
    highp float up = o.y * orvane_BillboardSize.y * _glesMultiTexCoord1.y;
    highp vec3 p = _glesVertex.xyz + orvane_BillboardTangent.xyz * ((o.x - 0.5) * orvane_BillboardSize.x *
                   _glesMultiTexCoord1.x) + vec3(0.0, up + orvane_BillboardSize.z, 0.0);
    if (_WindQuality > 0.0)
    {
        highp float length2 = dot(_ST_WindVector.xz, _ST_WindVector.xz);
        highp vec2 along = length2 > 0.0 ? _ST_WindVector.xz / sqrt(length2) : vec2(0.0);
        highp float h = pow(max(up, 0.0) * _ST_WindGlobal.z, max(_ST_WindGlobal.w, 0.0001));
        highp float lean = _ST_WindGlobal.y * _ST_WindVector.w * h * (0.75 + 0.25 * sin(_ST_WindGlobal.x));
        p.xz += along * lean;
    }
    highp vec4 image = orvane_BillboardImageTexCoords0;
    xlv_TEXCOORD0 = image.xy + o * image.zw;
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
}
#endif
#ifdef FRAGMENT
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main()
{
    lowp vec4 texel = texture(_MainTex, xlv_TEXCOORD0);
    if (texel.a < _Cutoff)
        discard;
    fragColor = vec4(texel.rgb * _Color.rgb, 1.0);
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
