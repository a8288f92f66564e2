using VezudEngine;

namespace VezudTests
{
    // Script calls into cameras.
    public static class CameraProbe
    {
        public static Camera Main()
        {
            return Camera.main;
        }

        public static int CameraCount()
        {
            return Camera.allCameras.Length;
        }

        static bool Same(Matrix4x4 a, Matrix4x4 b)
        {
            for (int i = 0; i < 16; ++i)
                if (Mathf.Abs(a[i] - b[i]) > 1e-5f)
                    return false;
            return true;
        }

        // A set projection holds until reset; then the field of view counts again.
        public static string Projection(Camera camera)
        {
            string result = "";
            Matrix4x4 before = camera.projectionMatrix;
            Matrix4x4 set = Matrix4x4.identity;
            camera.projectionMatrix = set;
            camera.fieldOfView = 30;
            if (!Same(camera.projectionMatrix, set))
                result += "the set projection moved; ";
            camera.ResetProjectionMatrix();
            Matrix4x4 narrow = camera.projectionMatrix;
            if (Same(narrow, set) || Same(narrow, before))
                result += "the reset projection does not follow the field of view; ";
            camera.fieldOfView = 60;
            if (!Same(camera.projectionMatrix, before))
                result += "the field of view setter left the projection; ";
            if (camera.near != camera.nearClipPlane || camera.far != camera.farClipPlane)
                result += "second names differ; ";
            return result;
        }

        // Screen to world and back, and the ray through a screen point.
        public static string Conversions(Camera camera)
        {
            string result = "";
            Vector3 world = new Vector3(1, 2, 10);
            Vector3 screen = camera.WorldToScreenPoint(world);
            Vector3 back = camera.ScreenToWorldPoint(screen);
            if ((back - world).magnitude > 1e-3f)
                result += "screen round trip " + back + "; ";
            Vector3 viewport = camera.WorldToViewportPoint(world);
            back = camera.ViewportToWorldPoint(viewport);
            if ((back - world).magnitude > 1e-3f)
                result += "viewport round trip " + back + "; ";
            Ray ray = camera.ScreenPointToRay(screen);
            Vector3 along = ray.GetPoint((world - ray.origin).magnitude);
            if ((along - world).magnitude > 1e-3f)
                result += "ray misses by " + (along - world).magnitude + "; ";
            return result;
        }

        public static void RenderIn(Camera camera, Color color)
        {
            camera.clearFlags = 2;
            camera.backgroundColor = color;
            camera.Render();
        }
    }
}
