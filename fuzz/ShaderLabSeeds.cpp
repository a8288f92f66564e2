// Writes shader texts into the folder given: the shapes the shader tests parse, accepted and rejected.

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    // Without a destination folder no seeds are written and the exit code is 1.
    if (argc < 2)
        return 1;
    // The seeds cover a minimal shader, a fixed-function pass that uses most state commands, a
    // GrabPass, UsePass and Fallback, and program blocks with sub-program bindings. They also
    // cover nested block comments with line directives, a text whose braces are left open, and a
    // texture combiner with unusual operators.
    static const char* const kSeeds[] = {
        "Shader \"Simple\" { SubShader { Pass { } } }",
        "Shader \"T\" { Properties { _Color (\"Main\", Color) = (1, 0, 0) _R (\"r\", Range (0, 2)) = 1 "
        "_MainTex (\"Base\", 2D) = \"white\" { TexGen SphereMap Matrix [_M] } } "
        "Category { Tags { \"Queue\" = \"Overlay\" } SubShader { ZWrite Off Pass { Name \"base\" "
        "Tags { \"LightMode\" = \"Vertex\" } Lighting On Material { Diffuse [_Color] Shininess 0.5 } "
        "Blend SrcAlpha OneMinusSrcAlpha, One Zero BlendOp Sub ZTest Greater AlphaTest GEqual [_Cut] "
        "Cull Front ColorMask RGB Offset -1.7, -1.7 Fog { Mode Linear Color (1,1,1,1) Range 1, 10 } "
        "ColorMaterial AmbientAndDiffuse BindChannels { Bind \"Vertex\", vertex Bind \"texcoord\", texcoord } "
        "SetTexture [_MainTex] { ConstantColor [_Color] combine texture * primary Double, texture } "
        "SetTexture [_Other] { combine previous lerp (texture) constant Matrix [_TexM] } } "
        "Cull Back Pass { Blend DstColor Zero } GrabPass { \"_Grab\" Name \"g\" } UsePass \"Other/BASE\" } } "
        "Fallback \"Diffuse\", 2 Dependency \"A\" = \"B\" }",
        "Shader \"P\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" "
        "Keywords { \"A\" } Bind \"vertex\" Vertex Float 3 [_X] ConstBuffer \"cb\" 64 Vector 0 [_Y] "
        "BindCB \"cb\" 0 SetTexture [_A] 2D SetTexture 2 [_B] Cube Matrix 0 [_M] 3 } SubProgram { \"text\" } } "
        "Program \"fp\" { } Program \"gp\" { } } } }",
        "Shader \"C\" {\n/* a /* b */ c */ // line\n#line 40\n#warning low\nSubShader { Pass { ColorMask Off } } }",
        "Shader \"E\" {\nSubShader {\nPass {\n",
        ("Shader \"G\" { SubShader { Pass { SetTexture [_A] { combine one - texture + - previous alpha Quad } } } "
         "SubShader { Pass { Fog { Mode Global Density [_D] } Color (1, 0.5, 0) Lighting Off } } }"),
    };
    // Files are named seed0, seed1 and so on in array order.
    int index = 0;
    for (const char* seed : kSeeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}
