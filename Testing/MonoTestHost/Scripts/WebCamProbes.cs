using VezudEngine;

namespace VezudTests
{
    // Script calls into camera textures.
    public static class WebCamProbe
    {
        public static WebCamTexture Start()
        {
            WebCamTexture texture = new WebCamTexture(40, 30, 200);
            texture.Play();
            return texture;
        }

        public static string Pixel(WebCamTexture texture, int x, int y)
        {
            Color c = texture.GetPixel(x, y);
            return c.r + " " + c.g + " " + c.b + " " + c.a;
        }

        public static string PixelOfAStoppedCamera()
        {
            return Pixel(new WebCamTexture(0, 0, 0), 0, 0);
        }
    }
}
