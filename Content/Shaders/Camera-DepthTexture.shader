Shader "Hidden/Camera-DepthTexture" {
    // Depth textures need programs this device cannot run: no subshader, so the shader is unsupported.
    Properties {
        _MainTex ("", 2D) = "white" {}
        _Cutoff ("", Float) = 0.5
        _Color ("", Color) = (1,1,1,1)
    }
    Fallback Off
}
