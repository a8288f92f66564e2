Shader "Particles/Alpha Blended" {
    Properties {
        _TintColor ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
        _MainTex ("Particle Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Blend SrcAlpha OneMinusSrcAlpha
            AlphaTest Greater .01
            ColorMask RGB
            Cull Off
            Lighting Off
            ZWrite Off
            BindChannels {
                Bind "Vertex", vertex
                Bind "Color", color
                Bind "TexCoord", texcoord
            }
            SetTexture [_MainTex] { constantColor [_TintColor] combine constant * primary }
            SetTexture [_MainTex] { combine texture * previous DOUBLE }
        }
    }
}
