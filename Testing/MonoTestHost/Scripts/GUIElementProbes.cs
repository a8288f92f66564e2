using System;
using VezudEngine;

namespace VezudTests
{
    // Script calls into GUI texts and textures.
    public static class GUIElementProbe
    {
        // Hits of an element 20 pixels square at (10, 10) from the screen's centre, z ignored, without a camera.
        public static string HitTest(GUITexture element)
        {
            return element.HitTest(new Vector3(250, 170, -5)) + " " + element.HitTest(new Vector3(270, 170, 0)) + " " +
                   element.HitTest(new Vector3(269.9f, 189.9f, 1000), null);
        }

        // Both reads give the same instance, which the element keeps.
        public static string ReadMaterialTwice(GUIText text)
        {
            Material first = text.material;
            Material second = text.material;
            text.text = "Vezud";
            return first.name + (ReferenceEquals(first, second) ? " same" : " different");
        }

        public static string DriveTexture(GUITexture element, Texture texture)
        {
            element.texture = texture;
            string set = element.texture == texture ? "set" : "lost";
            element.color = new Color(0.25f, 0.5f, 0.75f, 1.0f);
            element.pixelInset = new Rect(-4, -8, 16, 32);
            Color c = element.color;
            Rect r = element.pixelInset;
            element.texture = null;
            return set + " " + (element.texture == null) + " " + c.r + " " + c.g + " " + c.b + " " + c.a + " " + r.x + " " +
                   r.y + " " + r.width + " " + r.height;
        }

        public static string ReadGone(GUITexture element)
        {
            try
            {
                Rect r = element.pixelInset;
                return "read " + r.x;
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }
}
