using System;
using System.Reflection;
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

        // A render texture of the two constructors: format -1 takes the one without a format.
        public static RenderTexture NewRenderTexture(int width, int height, int depth, int format)
        {
            return format < 0 ? new RenderTexture(width, height, depth) : new RenderTexture(width, height, depth, format);
        }

        // The power-of-two flag the constructors pass for each size.
        public static string PowerOfTwoSizes()
        {
            MethodInfo test = typeof(RenderTexture).GetMethod("SizeIsPowerOfTwo", BindingFlags.NonPublic | BindingFlags.Static);
            string result = "";
            foreach (int[] size in new int[][] {new int[] {256, 100}, new int[] {256, 128}, new int[] {100, 128}})
                result += (result.Length > 0 ? ", " : "") + size[0] + " x " + size[1] + " " +
                          test.Invoke(null, new object[] {size[0], size[1]});
            return result;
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
            Meshes();
            Projectors();
            Quality();
            Screens();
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
            int defaultFormat = full.format;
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

            RenderTexture made = new RenderTexture(32, 16, 16);
            Check(made.width == 32 && made.height == 16 && made.format == defaultFormat, "RenderTexture(3)");
            made.width = 64;
            made.height = 8;
            Check(made.width == 64 && made.height == 8, "set width, height");
            RenderTexture formatted = new RenderTexture(8, 8, 0, 4);
            Check(formatted.format == 4, "RenderTexture(4)");
            VezudEngine.Object.DestroyImmediate(made);
            VezudEngine.Object.DestroyImmediate(formatted);
        }

        static void Lights(Light light)
        {
            light.color = Color.blue;
            Check(light.color == Color.blue, "Light.color");
        }

        static void Meshes()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {new Vector3(0, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0), new Vector3(1, 0, 0)};
            Check(mesh.vertexCount == 4 && mesh.vertices[2] == new Vector3(1, 1, 0), "vertices, vertexCount");
            mesh.uv = new Vector2[] {new Vector2(0, 0), new Vector2(0, 1), new Vector2(1, 1), new Vector2(1, 0)};
            Check(mesh.uv[1] == new Vector2(0, 1), "uv");
            mesh.uv2 = mesh.uv;
            Check(mesh.uv2.Length == 4, "uv2");
            mesh.uv2Alias = new Vector2[] {Vector2.zero, Vector2.zero, Vector2.zero, Vector2.one};
            Check(mesh.uv2Alias[3] == Vector2.one && mesh.uv2[3] == Vector2.one, "uv2Alias");
            mesh.colors = new Color[] {Color.red, Color.green, Color.blue, Color.white};
            Check(mesh.colors[1] == Color.green, "colors");
            mesh.triangles = new int[] {0, 1, 2, 0, 2, 3};
            Check(mesh.triangles.Length == 6 && mesh.subMeshCount == 1, "triangles");
            mesh.RecalculateNormals();
            Check(mesh.normals[0] == new Vector3(0, 0, -1), "RecalculateNormals, normals");
            mesh.normals = new Vector3[] {Vector3.up, Vector3.up, Vector3.up, Vector3.up};
            Check(mesh.normals[3] == Vector3.up, "set normals");
            Vector4 tangent = new Vector4(1, 0, 0, -1);
            mesh.tangents = new Vector4[] {tangent, tangent, tangent, tangent};
            Check(mesh.tangents[0] == tangent, "tangents");
            mesh.RecalculateBounds();
            Check(mesh.bounds.center == new Vector3(0.5f, 0.5f, 0), "RecalculateBounds, bounds");
            mesh.bounds = new Bounds(Vector3.one, Vector3.one);
            Check(mesh.bounds.center == Vector3.one, "set bounds");

            mesh.subMeshCount = 2;
            mesh.SetTriangles(new int[] {0, 2, 3}, 1);
            Check(mesh.subMeshCount == 2 && mesh.GetTriangles(1).Length == 3, "subMeshCount, Get/SetTriangles");
            mesh.SetTriangleStrip(new int[] {0, 1, 3, 2}, 0);
            Check(mesh.GetTriangleStrip(0).Length == 4, "Get/SetTriangleStrip");
            typeof(Mesh).GetMethod("SetTrianglesDontRebuildCollisionTriangles", BindingFlags.NonPublic | BindingFlags.Instance)
                .Invoke(mesh, new object[] {new int[] {0, 1, 2}, false, 0});
            Check(mesh.GetTriangles(0).Length == 3, "SetTrianglesDontRebuildCollisionTriangles");

            mesh.boneWeights = new BoneWeight[4];
            Check(mesh.boneWeights.Length == 4, "boneWeights");
            mesh.bindposes = new Matrix4x4[] {Matrix4x4.identity};
            Check(mesh.bindposes.Length == 1, "bindposes");
            mesh.Optimize();
            Check(mesh.vertexCount == 4, "Optimize");

            CombineInstance[] parts = new CombineInstance[2];
            for (int i = 0; i < 2; i++)
            {
                parts[i].mesh = mesh;
                parts[i].subMeshIndex = i;
                parts[i].transform = Matrix4x4.identity;
            }
            Mesh combined = new Mesh();
            combined.CombineMeshes(parts);
            Check(combined.vertexCount == 8 && combined.subMeshCount == 1, "CombineMeshes(1)");
            combined.CombineMeshes(parts, false);
            Check(combined.subMeshCount == 2, "CombineMeshes(2)");
            combined.CombineMeshes(parts, true, false);
            Check(combined.subMeshCount == 1, "CombineMeshes(3)");

            mesh.Clear();
            Check(mesh.vertexCount == 0 && mesh.triangles.Length == 0, "Clear");
            VezudEngine.Object.DestroyImmediate(combined);
            VezudEngine.Object.DestroyImmediate(mesh);
        }

        static void Projectors()
        {
            GameObject holder = new GameObject("Projector", typeof(Projector));
            Projector projector = holder.GetComponent<Projector>();
            projector.orthographicSize = 3.5f;
            Check(projector.orthographicSize == 3.5f, "Projector.orthographicSize");
            VezudEngine.Object.DestroyImmediate(holder);
        }

        static void Quality()
        {
            AnisotropicFiltering saved = QualitySettings.anisotropicFiltering;
            QualitySettings.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
            Check(QualitySettings.anisotropicFiltering == AnisotropicFiltering.ForceEnable, "anisotropicFiltering");
            QualitySettings.anisotropicFiltering = saved;
            Check(QualitySettings.activeColorSpace == ColorSpace.Gamma, "activeColorSpace");
        }

        // The caller's screen is 480 x 320; a new orientation is only requested.
        static void Screens()
        {
            Check(Screen.width == 480 && Screen.height == 320 && Screen.dpi > 0, "Screen size, dpi");
            ScreenOrientation current = Screen.orientation;
            Screen.orientation = current == ScreenOrientation.LandscapeLeft ? ScreenOrientation.Portrait
                                                                            : ScreenOrientation.LandscapeLeft;
            Check(Screen.orientation == current, "Screen.orientation");
        }
    }
}
