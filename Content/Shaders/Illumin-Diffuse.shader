Shader "Self-Illumin/Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _Illum ("Illumin (A)", 2D) = "white" {}
        _EmissionLM ("Emission (Lightmapper)", Float) = 0
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Name "BASE"
            Tags { "LightMode" = "Vertex" }
            Material { Diffuse [_Color] Ambient [_Color] }
            Lighting On
            SetTexture [_Illum] { constantColor [_Color] combine constant lerp (texture) previous }
            SetTexture [_MainTex] { constantColor (1,1,1,1) combine previous * texture, constant }
        }
    }
    Fallback "Self-Illumin/VertexLit"
}
