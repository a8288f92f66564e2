Shader "Particles/VertexLit Blended" {
    Properties {
        _EmisColor ("Emissive Color", Color) = (0.2,0.2,0.2,0)
        _MainTex ("Particle Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Tags { "LightMode" = "Vertex" }
            Blend SrcAlpha OneMinusSrcAlpha
            AlphaTest Greater .001
            ColorMask RGB
            Cull Off
            ZWrite Off
            Lighting On
            Material { Emission [_EmisColor] }
            ColorMaterial AmbientAndDiffuse
            SetTexture [_MainTex] { combine texture * primary }
        }
    }
}
