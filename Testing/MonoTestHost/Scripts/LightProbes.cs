using VezudEngine;

namespace VezudTests
{
    // Script calls into lights.
    public static class LightProbe
    {
        public static string Tint(Light light)
        {
            Color before = light.color;
            light.color = new Color(0.25f, 0.5f, 0.75f, 1);
            Color after = light.color;
            return before.r + " " + before.g + " " + before.b + ", " + after.r + " " + after.g + " " + after.b;
        }
    }
}
