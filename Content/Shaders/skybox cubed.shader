Shader "RenderFX/Skybox Cubed" {
    // Drawn from a cube map where the device has them, else as the six-sided sky.
    Properties {
        _Tint ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
        _Tex ("Cubemap", Cube) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Background" "RenderType" = "Background" }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Color [_Tint]
            SetTexture [_Tex] { combine texture * primary DOUBLE, texture * primary }
        }
    }
    Fallback "RenderFX/Skybox"
}
