using System;
using VezudEngine;

namespace VezudTests
{
    // Script drawing, materials and texture pixels.
    public static class GraphicsProbe
    {
        const string White = "Shader \"ProbeWhite\" { SubShader { Pass { Cull Off ZTest Always Color (1,1,1,1) } } }";
        const string TwoPasses = "Shader \"ProbeTwo\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) " +
                                 "_Shininess (\"Shininess\", Float) = 0.5 } SubShader { Pass { } Pass { } } }";

        public static string BeginModes()
        {
            string result = ProbeChecks.Raises<VezudException>(() => GL.Begin(2));
            try
            {
                GL.Begin(2);
            }
            catch (VezudException e)
            {
                if (e.Message != "Invalid mode for GL.Begin")
                    result += "message " + e.Message + "; ";
            }
            return result;
        }

        // A white line across the middle of the target in the unit square.
        public static string DrawLine()
        {
            Material material = new Material(White);
            if (!material.SetPass(0))
                return "no pass";
            GL.PushMatrix();
            GL.LoadOrtho();
            GL.Begin(GL.LINES);
            GL.Vertex3(0, 0.51f, 0);
            GL.Vertex3(1, 0.51f, 0);
            GL.End();
            GL.PopMatrix();
            return "";
        }

        // Sixteen pushes (one too many) and their pops, then one pop too many.
        public static void OverflowAndUnderflow()
        {
            for (int i = 0; i < 16; ++i)
                GL.PushMatrix();
            for (int i = 0; i < 15; ++i)
                GL.PopMatrix();
            GL.PopMatrix();
        }

        public static void ClearDepthOnly()
        {
            GL.Clear(true, false, Color.blue);
        }

        public static void ClearColourOnly()
        {
            GL.Clear(false, true, Color.blue);
        }

        public static string Passes()
        {
            Material material = new Material(TwoPasses);
            string result = "";
            if (material.passCount != 2)
                result += "passCount " + material.passCount + "; ";
            if (material.SetPass(2))
                result += "pass 2 set; ";
            if (material.SetPass(-1))
                result += "pass -1 set; ";
            if (!material.SetPass(1))
                result += "pass 1 refused; ";
            if (!material.shader.isSupported)
                result += "unsupported; ";
            return result;
        }

        public static string Lerp()
        {
            Material start = new Material(TwoPasses);
            start.SetColor("_Color", new Color(0, 0, 0, 0));
            start.SetFloat("_Shininess", 0);
            Material end = new Material(start);
            end.SetColor("_Color", new Color(1, 0.5f, 0.25f, 1));
            end.SetFloat("_Shininess", 1);
            Material blended = new Material(start);
            string result = "";
            blended.Lerp(start, end, 2);
            if (blended.GetColor("_Color") != new Color(1, 0.5f, 0.25f, 1))
                result += "t 2 gives " + blended.GetColor("_Color") + "; ";
            blended.Lerp(start, end, -1);
            if (blended.GetColor("_Color") != new Color(0, 0, 0, 0))
                result += "t -1 gives " + blended.GetColor("_Color") + "; ";
            blended.Lerp(start, end, 0.5f);
            if (blended.GetColor("_Color") != new Color(0.5f, 0.25f, 0.125f, 0.5f))
                result += "t 0.5 gives " + blended.GetColor("_Color") + "; ";
            if (blended.GetColor("_Missing") != new Color(0, 0, 0, 0))
                result += "a missing colour; ";
            blended.SetTextureOffset("_MainTex", new Vector2(0.25f, 0.5f));
            if (blended.GetTextureOffset("_MainTex") != new Vector2(0.25f, 0.5f))
                result += "offset " + blended.GetTextureOffset("_MainTex") + "; ";
            return result;
        }

        public static string TextureSizes()
        {
            string result = "";
            Texture2D texture = new Texture2D(256, 64);
            int[] levels = {2, 7, 9};
            int[] counts = {64 * 16, 2, 1};
            for (int i = 0; i < levels.Length; ++i)
                if (texture.GetPixels(levels[i]).Length != counts[i])
                    result += "level " + levels[i] + " gives " + texture.GetPixels(levels[i]).Length + "; ";
            if (texture.texelSize != new Vector2(1f / 256, 1f / 64))
                result += "texel size " + texture.texelSize + "; ";
            result += ProbeChecks.Raises<Exception>(() => texture.width = 10);
            if (texture.width != 256)
                result += "width changed; ";
            if (texture.GetPixels(0, 0, 65536, 65536, 0) != null)
                result += "a huge block; ";
            if (texture.GetPixels(0, 0, -2, 4, 0) != null)
                result += "a negative block; ";
            return result;
        }

        public static Texture2D MakeTexture()
        {
            return new Texture2D(16, 16);
        }

        public static string InvalidTexture()
        {
            string result = ProbeChecks.Raises<VezudException>(() => new Texture2D(-4, 16));
            try
            {
                new Texture2D(-4, 16);
            }
            catch (VezudException e)
            {
                if (e.Message != "Failed to create texture because of invalid parameters.")
                    result += "message " + e.Message + "; ";
            }
            return result;
        }

        public static string Unreadable()
        {
            Texture2D texture = new Texture2D(4, 4);
            texture.Apply(false, true);
            string result = ProbeChecks.Raises<VezudException>(() => texture.GetPixel(0, 0));
            result += ProbeChecks.Raises<VezudException>(() => texture.SetPixels(new Color[16]));
            result += ProbeChecks.Raises<VezudException>(() => texture.EncodeToPNG());
            return result;
        }

        public static byte[] EncodeRedGreen()
        {
            Texture2D texture = new Texture2D(2, 1, TextureFormat.ARGB32, false);
            texture.SetPixels(new Color[] {Color.red, Color.green});
            texture.Apply();
            return texture.EncodeToPNG();
        }
        public static void DrawMesh(Mesh mesh)
        {
            Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
        }

        public static RenderTexture Temporary(int depth)
        {
            return RenderTexture.GetTemporary(16, 16, depth, 0, 0);
        }

        static string Describe(Color c)
        {
            return Mathf.RoundToInt(c.r * 255) + " " + Mathf.RoundToInt(c.g * 255) + " " + Mathf.RoundToInt(c.b * 255);
        }

        // The active render texture's pixels at the given points.
        static string ReadActive(params int[] points)
        {
            int width = RenderTexture.active.width, height = RenderTexture.active.height;
            Texture2D read = new Texture2D(width, height, TextureFormat.ARGB32, false);
            read.ReadPixels(new Rect(0, 0, width, height), 0, 0);
            read.Apply();
            string result = "";
            for (int i = 0; i + 1 < points.Length; i += 2)
                result += (i > 0 ? ", " : "") + Describe(read.GetPixel(points[i], points[i + 1]));
            return result;
        }

        static void ClearTarget(RenderTexture target, Color colour)
        {
            RenderTexture.active = target;
            GL.Clear(true, true, colour);
            RenderTexture.active = null;
        }

        const string RedThenGreen = "Shader \"ProbeRedGreen\" { SubShader { Pass { ZTest Always Cull Off ColorMask R } " +
                                    "Pass { ZTest Always Cull Off ColorMask G } } }";

        // A blue target blitted through a red-only and a green-only pass: all passes, pass 1, pass 3 (out of
        // range), then null materials. Each blit makes the target active.
        public static string BlitPasses()
        {
            RenderTexture target = RenderTexture.GetTemporary(16, 16, 0, 0, 0);
            Material material = new Material(RedThenGreen);
            string result = "";
            ClearTarget(target, Color.blue);
            Graphics.Blit(null, target, material);
            if (RenderTexture.active != target)
                result += "target not set; ";
            result += "all " + ReadActive(8, 8);
            ClearTarget(target, Color.blue);
            Graphics.Blit(null, target, material, 1);
            result += ", pass 1 " + ReadActive(8, 8);
            ClearTarget(target, Color.blue);
            Graphics.Blit(null, target, material, 3);
            result += ", pass 3 " + ReadActive(8, 8);
            Graphics.Blit(null, target, null);
            Graphics.BlitMultiTap(null, target, null, Vector2.zero);
            RenderTexture.active = null;
            RenderTexture.ReleaseTemporary(target);
            return result;
        }

        // A 16 x 16 texture of four coloured quarters copied into a render texture whose power-of-two flag is
        // set; the flag changes neither its size nor the copy.
        public static string CopyBlit()
        {
            Texture2D source = new Texture2D(16, 16, TextureFormat.ARGB32, false);
            Color[] pixels = new Color[256];
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    pixels[y * 16 + x] = y < 8 ? (x < 8 ? Color.red : Color.green) : (x < 8 ? Color.blue : Color.white);
            source.SetPixels(pixels);
            source.Apply();
            RenderTexture target = RenderTexture.GetTemporary(16, 16, 0, 0, 0);
            target.isPowerOfTwo = true;
            target.isPowerOfTwo = false;
            string result = target.width != 16 || target.height != 16 ? "size " + target.width + "x" + target.height + "; " : "";
            ClearTarget(target, Color.black);
            Graphics.Blit(source, target);
            result += ReadActive(3, 3, 12, 3, 3, 12, 12, 12);
            RenderTexture.active = null;
            RenderTexture.ReleaseTemporary(target);
            return result;
        }

        // The mesh drawn with a white pass into a black render texture: every sub-mesh (-1) or the one given.
        public static string DrawSubMeshes(Mesh mesh, int subMesh, bool defaultIndex)
        {
            RenderTexture target = RenderTexture.GetTemporary(16, 16, 0, 0, 0);
            ClearTarget(target, Color.black);
            RenderTexture.active = target;
            Material material = new Material(White);
            if (!material.SetPass(0))
                return "no pass";
            GL.PushMatrix();
            GL.LoadOrtho();
            if (defaultIndex)
                Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
            else
                Graphics.DrawMeshNow(mesh, Matrix4x4.identity, subMesh);
            GL.PopMatrix();
            string result = ReadActive(4, 8, 12, 8);
            RenderTexture.active = null;
            RenderTexture.ReleaseTemporary(target);
            return result;
        }

        public static void Ray(Vector3 from, Vector3 direction)
        {
            Gizmos.DrawRay(from, direction);
        }

        // A green texture on a quad over the left half of a render texture, read back.
        public static string DrawIntoTexture()
        {
            RenderTexture target = RenderTexture.GetTemporary(16, 16, 0, 0, 0);
            RenderTexture.active = target;
            GL.Clear(true, true, Color.black);
            Texture2D source = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            source.SetPixels(new Color[] {Color.green, Color.green, Color.green, Color.green});
            source.Apply();
            Material material = new Material("Shader \"ProbeTextured\" { Properties { _MainTex (\"Base\", 2D) = " +
                                             "\"white\" {} } SubShader { Pass { ZTest Always Cull Off " +
                                             "SetTexture [_MainTex] { combine texture } } } }");
            material.SetTexture("_MainTex", source);
            string result = "";
            if (material.GetTexture("_MainTex") != source)
                result += "texture not set; ";
            if (!material.SetPass(0))
                return result + "no pass";
            GL.PushMatrix();
            GL.LoadOrtho();
            GL.Begin(GL.QUADS);
            GL.TexCoord2(0, 0);
            GL.Vertex3(0, 0, 0);
            GL.TexCoord2(0, 1);
            GL.Vertex3(0, 1, 0);
            GL.TexCoord2(1, 1);
            GL.Vertex3(0.5f, 1, 0);
            GL.TexCoord2(1, 0);
            GL.Vertex3(0.5f, 0, 0);
            GL.End();
            GL.PopMatrix();
            Texture2D read = new Texture2D(16, 16, TextureFormat.ARGB32, false);
            read.ReadPixels(new Rect(0, 0, 16, 16), 0, 0);
            read.Apply();
            if (RenderTexture.active != target)
                result += "active lost; ";
            RenderTexture.active = null;
            RenderTexture.ReleaseTemporary(target);
            return result + Describe(read.GetPixel(2, 2)) + ", " + Describe(read.GetPixel(12, 12));
        }
    }
}
