Shader "Parallax Diffuse" {
    // Drawn as its plain kin on this device.
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _BumpMap ("Normalmap", 2D) = "bump" {}
        _Parallax ("Height", Range (0.005, 0.08)) = 0.02
        _ParallaxMap ("Heightmap (A)", 2D) = "black" {}
    }
    Fallback "Bumped Diffuse"
}
