using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // The assets of a downloaded bundle.
    public sealed class AssetBundle : Object
    {
        public extern Object mainAsset
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Frees the bundle; with the flag also every object loaded from it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}
