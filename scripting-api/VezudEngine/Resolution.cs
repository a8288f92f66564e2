using System.Runtime.InteropServices;

namespace VezudEngine
{
    // A screen size in pixels with its refresh rate in hertz.
    [StructLayout(LayoutKind.Sequential)]
    public struct Resolution
    {
        public int m_Width;
        public int m_Height;
        public int m_RefreshRate;

        public int width { get { return m_Width; } set { m_Width = value; } }
        public int height { get { return m_Height; } set { m_Height = value; } }
        public int refreshRate { get { return m_RefreshRate; } set { m_RefreshRate = value; } }
    }
}
