using System.Runtime.InteropServices;

namespace VezudEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Resolution
    {
        public int m_Width;
        public int m_Height;
        public int m_RefreshRate;
    }
}
