Shader "Hidden/Internal-Halo" {
    // Halos: the light's colour as vertex colour, faded by the falloff texture the render settings set.
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            ZWrite Off
            Cull Off
            Lighting Off
            Blend OneMinusDstColor One
            ColorMask RGB
            Fog { Color (0,0,0,0) }
            BindChannels {
                Bind "Vertex", vertex
                Bind "Color", color
                Bind "TexCoord", texcoord
            }
            SetTexture [_HaloFalloff] { combine primary * texture alpha, primary * texture alpha }
        }
    }
}
