using VezudEngine;

namespace VezudBench
{
    public class BenchTarget : MonoBehaviour
    {
        public void Empty()
        {
        }
    }

    public class EmptyUpdate : MonoBehaviour
    {
        void Update()
        {
        }
    }

    public class FloatArrayHolder : MonoBehaviour
    {
        public float[] values;
    }

    // Component access from scripts, count calls per run.
    public static class ComponentAccess
    {
        public static int Transforms(GameObject gameObject, int count)
        {
            int found = 0;
            for (int i = 0; i < count; i++)
                if ((object)gameObject.transform != null)
                    found++;
            return found;
        }

        public static int Cameras(GameObject gameObject, int count)
        {
            int found = 0;
            for (int i = 0; i < count; i++)
                if ((object)gameObject.GetComponent<Camera>() != null)
                    found++;
            return found;
        }

        public static int NullTests(GameObject gameObject, int count)
        {
            int found = 0;
            for (int i = 0; i < count; i++)
                if (gameObject == null)
                    found++;
            return found;
        }
    }

    // The math loops scripts run every frame, over arrays the native side fills.
    public static class MathLoops
    {
        public static void RotateAll(Quaternion[] rotation, Vector3[] points, Vector3[] results)
        {
            Quaternion q = rotation[0];
            for (int i = 0; i < points.Length; ++i)
                results[i] = q * points[i];
        }

        // One internal call per element.
        public static void EulerAll(Vector3[] angles, Quaternion[] results)
        {
            for (int i = 0; i < angles.Length; ++i)
                results[i] = Quaternion.Euler(angles[i]);
        }

        public static void NormalizeAll(Vector3[] points, Vector3[] results)
        {
            for (int i = 0; i < points.Length; ++i)
                results[i] = Vector3.Normalize(points[i]);
        }
    }
}

namespace VezudBench
{
    // 1,000 reads and writes of a transform's world position per call, through the engine's calls and through
    // the same native work registered once in each registration form.
    public static class PositionLoops
    {
        public static void MovePosition(Transform t)
        {
            for (int i = 0; i < 1000; ++i)
            {
                Vector3 p = t.position;
                p.x = -p.x;
                t.position = p;
            }
        }

        public static void MoveDefaultForm(Transform t)
        {
            for (int i = 0; i < 1000; ++i)
            {
                Vector3 p;
                PositionCalls.GetDefault(t, out p);
                p.x = -p.x;
                PositionCalls.SetDefault(t, ref p);
            }
        }

        public static void MoveRawForm(Transform t)
        {
            for (int i = 0; i < 1000; ++i)
            {
                Vector3 p;
                PositionCalls.GetRaw(t, out p);
                p.x = -p.x;
                PositionCalls.SetRaw(t, ref p);
            }
        }
    }

    public static class PositionCalls
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void GetDefault(Transform t, out Vector3 position);
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void SetDefault(Transform t, ref Vector3 position);
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void GetRaw(Transform t, out Vector3 position);
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void SetRaw(Transform t, ref Vector3 position);
    }

    // Immediate-mode geometry and texture pixels from scripts.
    public static class ScriptGraphics
    {
        // count texture coordinates and vertices, every triangle degenerate so the draw costs little.
        public static void Vertices(int count)
        {
            GL.Begin(GL.TRIANGLES);
            for (int i = 0; i < count; i++)
            {
                float f = i * 0.0001f;
                GL.TexCoord2(f, 1 - f);
                GL.Vertex3(f, f, 0);
            }
            GL.End();
        }

        public static void PixelsRoundTrip(Texture2D texture)
        {
            texture.SetPixels(texture.GetPixels());
        }
    }
}
