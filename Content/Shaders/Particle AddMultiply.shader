Shader "Particles/~Additive-Multiply" {
    Properties {
        _MainTex ("Particle Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Blend One OneMinusSrcAlpha
            AlphaTest Greater .01
            ColorMask RGB
            Cull Off
            Lighting Off
            ZWrite Off
            Fog { Color (0,0,0,0) }
            BindChannels {
                Bind "Vertex", vertex
                Bind "Color", color
                Bind "TexCoord", texcoord
            }
            SetTexture [_MainTex] { combine texture * primary }
            SetTexture [_MainTex] { combine previous * previous alpha, previous }
        }
    }
}
