// The samples' terrain tree: the plain lit texture (_MainTex tinted by _Color and the tree's own
// tint under the terrain's up to four tree lights and the gradient ambient). The terrain places
// each near tree at its foot; its size and its sway in the wind are the per-tree scale and bend
// matrix the terrain hands every frame, and while it fades into its billboard the tree is
// flattened onto the plane the billboard stands in. Its billboard shader paints the tree unlit
// into the terrain's billboard atlas.
Shader "Samples/Tree" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite On
        Cull Back
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform lowp vec4 _TerrainTreeLightColors0;
uniform lowp vec4 _TerrainTreeLightColors1;
uniform lowp vec4 _TerrainTreeLightColors2;
uniform lowp vec4 _TerrainTreeLightColors3;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_ST;
uniform lowp vec4 _Color;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _TreeInstanceScale;
uniform lowp vec4 _TreeInstanceColor;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 xlv_NORMAL;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec4 bent = _TerrainEngineBendTree * vec4(_glesVertex.xyz * _TreeInstanceScale.xyz, 1.0);
    // Fading out, the tree is pressed towards the plane through its foot facing the camera
    // (amount 1: untouched).
    highp float behind = dot(_SquashPlaneNormal.xyz, bent.xyz) + _SquashPlaneNormal.w;
    highp vec3 pressed = bent.xyz - _SquashPlaneNormal.xyz * behind;
    bent.xyz = mix(pressed, bent.xyz, _SquashAmount);
    xlv_NORMAL = (_Object2World * (_TerrainEngineBendTree * vec4(_glesNormal, 0.0))).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * bent;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main()
{
    lowp vec3 albedo = texture(_MainTex, xlv_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw).rgb * _Color.rgb *
                       _TreeInstanceColor.rgb;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                  : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    // The directions point at the lights; unused slots have no colour.
    lowp vec3 light = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz)) +
                      _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
                      _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
                      _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    fragColor = vec4(albedo * (light + ambient), 1.0);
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
Dependency "BillboardShader" = "Samples/Tree Billboard"
}
