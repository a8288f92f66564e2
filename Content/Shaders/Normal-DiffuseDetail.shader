Shader "Diffuse Detail" {
    // Drawn as its plain kin on this device.
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _Detail ("Detail (RGB)", 2D) = "gray" {}
    }
    Fallback "Diffuse"
}
