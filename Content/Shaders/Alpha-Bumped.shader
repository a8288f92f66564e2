Shader "Transparent/Bumped Diffuse" {
    // Drawn as its plain kin on this device.
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _BumpMap ("Normalmap", 2D) = "bump" {}
    }
    Fallback "Transparent/Diffuse"
}
