using System;
using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // The assets the game keeps in its resources, by path.
    public sealed class Resources
    {
        // The first asset under the path (any case) that is of the type, or the component of that type on a
        // game object stored there; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        // Unloads the assets nothing references any more; yield the operation to wait for it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();

        // Editor only: always null in the player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object LoadAssetAtPath(string assetPath, Type type);

        // Every loaded object of the type, those kept across levels included, by ascending instance ID.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);
    }
}
