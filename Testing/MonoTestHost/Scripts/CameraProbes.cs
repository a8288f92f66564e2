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

        static WebCamTexture madeWebCam;

        public static WebCamTexture MadeWebCam()
        {
            return madeWebCam;
        }

        static string Expect(bool ok, string what)
        {
            return ok ? "" : what + "; ";
        }

        // Every member of the camera (tagged main and alone in the scene, on a square target), of a light and of a
        // camera texture, each set member read back.
        public static string EveryMember(Camera camera, Light light)
        {
            string r = "";
            camera.fieldOfView = 45;
            r += Expect(camera.fieldOfView == 45, "fieldOfView");
            camera.nearClipPlane = 0.5f;
            camera.farClipPlane = 200;
            r += Expect(camera.nearClipPlane == 0.5f && camera.farClipPlane == 200, "clip planes");
            camera.near = 0.25f;
            camera.far = 300;
            r += Expect(camera.near == 0.25f && camera.nearClipPlane == 0.25f && camera.far == 300 &&
                            camera.farClipPlane == 300, "near and far");
            camera.orthographicSize = 3;
            r += Expect(camera.orthographicSize == 3, "orthographicSize");
            camera.orthographic = true;
            r += Expect(camera.orthographic && camera.isOrthographic, "orthographic");
            camera.isOrthographic = false;
            r += Expect(!camera.orthographic && !camera.isOrthographic, "isOrthographic");
            camera.depth = 2;
            r += Expect(camera.depth == 2, "depth");
            r += Expect(camera.pixelWidth == 32 && camera.pixelHeight == 32, "pixel size " + camera.pixelWidth + "x" +
                                                                                camera.pixelHeight);
            r += Expect(camera.aspect == 1, "aspect " + camera.aspect);
            camera.cullingMask = 5;
            r += Expect(camera.cullingMask == 5, "cullingMask");
            Color background = new Color(0.2f, 0.4f, 0.6f, 1);
            camera.backgroundColor = background;
            r += Expect(camera.backgroundColor == background, "backgroundColor");
            camera.clearFlags = 2;
            camera.depthTextureMode = 1;
            r += Expect(camera.depthTextureMode == 1, "depthTextureMode");
            camera.depthTextureMode = 0;
            r += Expect(!camera.hdr, "hdr");
            Matrix4x4 projection = camera.projectionMatrix;
            camera.projectionMatrix = Matrix4x4.identity;
            r += Expect(Same(camera.projectionMatrix, Matrix4x4.identity), "projectionMatrix");
            camera.ResetProjectionMatrix();
            r += Expect(Same(camera.projectionMatrix, projection), "ResetProjectionMatrix");
            Matrix4x4 view = camera.worldToCameraMatrix;
            r += Expect(view[0, 0] == 1 && view[1, 1] == 1 && view[2, 2] == -1, "worldToCameraMatrix");
            Vector3 world = new Vector3(0.5f, -0.25f, 5);
            r += Expect((camera.ScreenToWorldPoint(camera.WorldToScreenPoint(world)) - world).magnitude < 1e-3f,
                        "screen points");
            r += Expect((camera.ViewportToWorldPoint(camera.WorldToViewportPoint(world)) - world).magnitude < 1e-3f,
                        "viewport points");
            Ray ray = camera.ScreenPointToRay(new Vector3(16, 16, 0));
            r += Expect((ray.direction - Vector3.forward).magnitude < 1e-4f, "ScreenPointToRay " + ray.direction);
            r += Expect(Camera.main == camera && Camera.mainCamera == camera, "main");
            Camera[] all = Camera.allCameras;
            r += Expect(all.Length == 1 && all[0] == camera, "allCameras");
            camera.Render();

            Color tint = new Color(0.5f, 0.25f, 1, 1);
            light.color = tint;
            r += Expect(light.color == tint, "light color");

            madeWebCam = new WebCamTexture(8, 4, 30);
            r += Expect(madeWebCam.GetPixel(0, 0) == new Color(0, 0, 0, 0), "GetPixel before Play");
            madeWebCam.Play();
            return r;
        }
    }
}
