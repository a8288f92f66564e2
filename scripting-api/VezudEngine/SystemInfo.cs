using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // What the device is and what its graphics can do.
    public sealed class SystemInfo
    {
        public static extern string deviceModel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int processorCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool supportsRenderTextures
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool supportsImageEffects
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // A format number outside the known render-texture formats is not supported.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsRenderTextureFormat(int format);
    }
}
