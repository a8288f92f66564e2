Shader "Projector/Blob Shadow" {
    // Darkens what it falls on by the texture's alpha: a soft shadow under a character.
    Properties {
        _ShadowTex ("Cookie", 2D) = "" { TexGen ObjectLinear }
    }
    SubShader {
        Tags { "Queue" = "Transparent" }
        Pass {
            ZWrite Off
            ColorMask RGB
            Blend Zero OneMinusSrcAlpha
            Offset -1, -1
            Fog { Mode Off }
            SetTexture [_ShadowTex] { combine texture, texture Matrix [_Projector] }
        }
    }
}
