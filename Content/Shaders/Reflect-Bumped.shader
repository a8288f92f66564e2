Shader "Reflective/Bumped Diffuse" {
    // Reflections need cube maps, which this device lacks: drawn unreflected.
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _BumpMap ("Normalmap", 2D) = "bump" {}
        _ReflectColor ("Reflection Color", Color) = (1,1,1,0.5)
        _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
    }
    Fallback "Reflective/Diffuse"
}
