Shader "Hidden/Internal-Flare" {
    // Lens-flare elements: their colours are vertex colours, their images share one texture.
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            ZWrite Off
            ZTest Always
            Cull Off
            Blend One One
            ColorMask RGB
            Fog { Mode Off }
            BindChannels {
                Bind "Vertex", vertex
                Bind "Color", color
                Bind "TexCoord", texcoord
            }
            SetTexture [_FlareTexture] { combine previous * texture }
        }
    }
}
