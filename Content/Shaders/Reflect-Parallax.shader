Shader "Reflective/Parallax Diffuse" {
    // Reflections need cube maps, which this device lacks: drawn unreflected.
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _BumpMap ("Normalmap", 2D) = "bump" {}
        _Parallax ("Height", Range (0.005, 0.08)) = 0.02
        _ParallaxMap ("Heightmap (A)", 2D) = "black" {}
        _ReflectColor ("Reflection Color", Color) = (1,1,1,0.5)
        _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
    }
    Fallback "Reflective/Bumped Diffuse"
}
