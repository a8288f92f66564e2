using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // A shader asset.
    public sealed class Shader : Object
    {
        public extern bool isSupported
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
