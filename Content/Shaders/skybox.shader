Shader "RenderFX/Skybox" {
    // Six faces, one pass each, drawn around the camera behind everything else.
    Properties {
        _Tint ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
        _FrontTex ("Front (+Z)", 2D) = "white" {}
        _BackTex ("Back (-Z)", 2D) = "white" {}
        _LeftTex ("Left (+X)", 2D) = "white" {}
        _RightTex ("Right (-X)", 2D) = "white" {}
        _UpTex ("Up (+Y)", 2D) = "white" {}
        _DownTex ("Down (-Y)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Background" "RenderType" = "Background" }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Color [_Tint]
            SetTexture [_FrontTex] { combine texture * primary DOUBLE, texture * primary }
        }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Color [_Tint]
            SetTexture [_BackTex] { combine texture * primary DOUBLE, texture * primary }
        }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Color [_Tint]
            SetTexture [_LeftTex] { combine texture * primary DOUBLE, texture * primary }
        }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Color [_Tint]
            SetTexture [_RightTex] { combine texture * primary DOUBLE, texture * primary }
        }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Color [_Tint]
            SetTexture [_UpTex] { combine texture * primary DOUBLE, texture * primary }
        }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Color [_Tint]
            SetTexture [_DownTex] { combine texture * primary DOUBLE, texture * primary }
        }
    }
}
