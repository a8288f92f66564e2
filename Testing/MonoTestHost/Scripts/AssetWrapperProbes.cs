using System;
using VezudEngine;

namespace VezudTests
{
    // The asset and component wrappers: their defaults and composites, and one call of every member.
    public static class AssetWrapperProbe
    {
        const string kShaderText = "Shader \"AssetWrapperProbe\" { Properties { _Color (\"Main\", Color) = (1,1,1,1) " +
                                   "_MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { " +
                                   "SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } } }";

        static int s_Calls;
        static string s_Failure;

        static void Check(bool condition, string what)
        {
            s_Calls++;
            if (!condition && s_Failure == null)
                s_Failure = what;
        }

        static string Result()
        {
            return s_Calls + " calls" + (s_Failure != null ? ", failed: " + s_Failure : "");
        }

        public static string Keyframes()
        {
            Keyframe key = new Keyframe(1, 2);
            string before = key.time + " " + key.value + " " + key.inTangent + " " + key.outTangent;
            key.value = 3;
            return before + "; " + key.time + " " + key.value;
        }

        public static string LayerMasks()
        {
            LayerMask fromInt = -5;
            return (int)(LayerMask)5 + " " + fromInt.value;
        }

        // SetVector on one material, SetColor with the same four values on the other.
        public static void SetVectorAndColor(Material byVector, Material byColor)
        {
            byVector.SetVector("_Color", new Vector4(0.25f, 0.5f, 0.75f, 0.125f));
            byColor.SetColor("_Color", new Color(0.25f, 0.5f, 0.75f, 0.125f));
        }

        public static RenderTexture TemporaryOfTwoArguments()
        {
            return RenderTexture.GetTemporary(16, 8);
        }

        // Emit() the given number of times with the emission range.
        public static void EmitInRange(ParticleEmitter emitter, float min, float max, int times)
        {
            emitter.minEmission = min;
            emitter.maxEmission = max;
            for (int i = 0; i < times; i++)
                emitter.Emit();
        }

        public static string TextOf(TextAsset asset)
        {
            return asset.ToString();
        }

        // Every member of these wrappers once. The light and the text asset come from the caller.
        public static string Run(Light light, TextAsset text)
        {
            s_Calls = 0;
            s_Failure = null;
            Values();
            Methods();
            Attributes();
            Resources_(text);
            Materials();
            RenderTextures();
            Lights(light);
            return Result();
        }

        static void Values()
        {
            Keyframe key = new Keyframe(1, 2, 3, 4);
            Check(key.time == 1 && key.value == 2 && key.inTangent == 3 && key.outTangent == 4, "Keyframe(4)");
            key.time = 5;
            key.value = 6;
            key.inTangent = 7;
            key.outTangent = 8;
            Check(key.time == 5 && key.value == 6 && key.inTangent == 7 && key.outTangent == 8, "Keyframe set");
            Check(new Keyframe(1, 2).outTangent == 0, "Keyframe(2)");

            LayerMask mask = 6;
            Check(mask.value == 6 && (int)mask == 6, "LayerMask conversions");
            mask.value = 1 << 8;
            Check((int)mask == 256, "LayerMask set_value");
            Check(LayerMask.NameToLayer("no such layer") == -1, "NameToLayer");

            Resolution resolution = new Resolution();
            resolution.width = 480;
            resolution.height = 320;
            resolution.refreshRate = 60;
            Check(resolution.width == 480 && resolution.height == 320 && resolution.refreshRate == 60, "Resolution");
        }

        class Target
        {
            private int Twice(int value)
            {
                return value * 2;
            }

            private static string Named(string name)
            {
                return "static " + name;
            }
        }

        static void Methods()
        {
            Check((int)ScriptMethodInvoker.InvokeMember(new Target(), "Twice", 4) == 8, "InvokeMember");
            Check((string)ScriptMethodInvoker.InvokeStatic(typeof(Target), "Named", "n") == "static n",
                  "InvokeStatic");
            Check(ProbeChecks.Raises<MissingMethodException>(
                      delegate { ScriptMethodInvoker.InvokeMember(new Target(), "Missing", null); }) == "",
                  "InvokeMember missing");
        }

        static void Attributes()
        {
            Check(new ImageEffectOpaque() != null && new ImageEffectTransformsToLDR() != null, "marker attributes");
        }

        static void Resources_(TextAsset text)
        {
            Check(text.text == "probe text" && text.ToString() == "probe text", "TextAsset");
            Check(Resources.Load("no such path") == null, "Load(path)");
            Check(Resources.Load("no such path", typeof(Texture)) == null, "Load(path, type)");
            Check(Resources.LoadAssetAtPath("Assets/x", typeof(Texture)) == null, "LoadAssetAtPath");
            Check(Array.IndexOf(Resources.FindObjectsOfTypeAll(typeof(TextAsset)), text) >= 0, "FindObjectsOfTypeAll");
        }

        static void Materials()
        {
            Material material = new Material(kShaderText);
            Shader shader = material.shader;
            Check(shader != null && shader.isSupported, "shader, isSupported");
            Material fromShader = new Material(shader);
            Check(fromShader.shader == shader, "Material(Shader)");

            material.color = new Color(0.5f, 0.25f, 1, 1);
            Check(material.color == new Color(0.5f, 0.25f, 1, 1) && material.GetColor("_Color") == material.color,
                  "color");
            material.SetColor("_Color", Color.red);
            Check(material.GetColor("_Color") == Color.red, "SetColor");
            material.SetVector("_Color", new Vector4(0, 1, 0, 1));
            Check(material.color == Color.green, "SetVector");
            material.SetFloat("_Shininess", 0.5f);
            Check(true, "SetFloat");
            material.SetMatrix("_Matrix", Matrix4x4.identity);
            Check(true, "SetMatrix");

            Texture2D texture = new Texture2D(2, 2);
            material.mainTexture = texture;
            Check(material.mainTexture == texture && material.GetTexture("_MainTex") == texture, "mainTexture");
            material.SetTexture("_MainTex", null);
            Check(material.mainTexture == null, "SetTexture");
            material.mainTextureOffset = new Vector2(0.25f, 0.5f);
            Check(material.mainTextureOffset == new Vector2(0.25f, 0.5f), "mainTextureOffset");
            material.SetTextureOffset("_MainTex", new Vector2(0.5f, 0));
            Check(material.GetTextureOffset("_MainTex") == new Vector2(0.5f, 0), "SetTextureOffset");
            material.mainTextureScale = new Vector2(2, 2);
            material.SetTextureScale("_MainTex", new Vector2(1, 1));
            Check(material.GetTextureOffset("_MainTex") == new Vector2(0.5f, 0), "texture scale keeps the offset");

            Material copy = new Material(material);
            Check(copy.shader == material.shader, "Material(Material)");
            copy.Lerp(material, fromShader, 1);
            Check(copy.color == fromShader.color, "Lerp");
            Check(material.passCount == 1, "passCount");
            Check(!material.SetPass(1), "SetPass");

            VezudEngine.Object.DestroyImmediate(copy);
            VezudEngine.Object.DestroyImmediate(fromShader);
            VezudEngine.Object.DestroyImmediate(material);
            VezudEngine.Object.DestroyImmediate(texture);
        }

        static void RenderTextures()
        {
            RenderTexture full = RenderTexture.GetTemporary(16, 16, 16, 7, 0);
            Check(full != null && full.width == 16 && full.height == 16, "GetTemporary(5), width, height");
            RenderTexture four = RenderTexture.GetTemporary(16, 8, 0, 0);
            RenderTexture three = RenderTexture.GetTemporary(16, 8, 24);
            RenderTexture two = RenderTexture.GetTemporary(8, 8);
            Check(four.height == 8 && three.width == 16 && two.width == 8, "GetTemporary(4, 3, 2)");
            Check(four.format == 0, "format");
            RenderTexture.active = two;
            Check(RenderTexture.active == two, "active");
            RenderTexture.active = null;
            foreach (RenderTexture texture in new RenderTexture[] {full, four, three, two})
                RenderTexture.ReleaseTemporary(texture);
        }

        static void Lights(Light light)
        {
            light.color = Color.blue;
            Check(light.color == Color.blue, "Light.color");
        }
    }
}
