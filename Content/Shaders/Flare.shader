Shader "FX/Flare" {
    Properties {
        _MainTex ("Particle Texture", 2D) = "black" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            ZWrite Off
            Cull Off
            Lighting Off
            Blend One One
            ColorMask RGB
            Fog { Mode Off }
            BindChannels {
                Bind "Vertex", vertex
                Bind "Color", color
                Bind "TexCoord", texcoord
            }
            SetTexture [_MainTex] { combine texture * primary, texture }
        }
    }
}
