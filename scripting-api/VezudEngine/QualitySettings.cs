using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // Global rendering quality: anisotropic filtering and the colour space rendering uses.
    public sealed class QualitySettings
    {
        public static extern AnisotropicFiltering anisotropicFiltering
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern ColorSpace activeColorSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
