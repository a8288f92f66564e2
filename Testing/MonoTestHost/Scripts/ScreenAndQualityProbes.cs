using System;
using VezudEngine;

namespace VezudTests
{
    // Script reads of the screen and quality settings, and a projector's size.
    public static class ScreenProbe
    {
        public static string Read()
        {
            return Screen.width + " " + Screen.height + " " + Screen.dpi + " " + (int)Screen.orientation;
        }

        public static void Turn(int orientation)
        {
            Screen.orientation = (ScreenOrientation)orientation;
        }
    }

    public static class QualityProbe
    {
        public static string SetAnisotropy(int mode)
        {
            QualitySettings.anisotropicFiltering = (AnisotropicFiltering)mode;
            return (int)QualitySettings.anisotropicFiltering + " " + (int)QualitySettings.activeColorSpace;
        }
    }

    public static class ProjectorProbe
    {
        public static string Size(Projector projector, float size)
        {
            projector.orthographicSize = size;
            return projector.orthographicSize.ToString();
        }

        public static string ReadGone(Projector projector)
        {
            try
            {
                return "read " + projector.orthographicSize;
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }
}
