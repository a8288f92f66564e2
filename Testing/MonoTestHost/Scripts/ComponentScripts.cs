using System.Runtime.CompilerServices;
using VezudEngine;

namespace VezudTests
{
    // Script classes for adding, removing, cloning and collecting script components.
    [RequiredComponents(typeof(Camera))]
    public class NeedsCamera : MonoBehaviour
    {
    }

    [RequiredComponents(typeof(NeedsCamera))]
    public class NeedsScript : MonoBehaviour
    {
    }

    [RequiredComponents(typeof(Collider))]
    public class NeedsCollider : MonoBehaviour
    {
    }

    [RequiredComponents(typeof(CycleB))]
    public class CycleA : MonoBehaviour
    {
    }

    [RequiredComponents(typeof(CycleA))]
    public class CycleB : MonoBehaviour
    {
    }

    public interface IMarker
    {
    }

    public class Marked : MonoBehaviour, IMarker
    {
    }

    public class DerivedMarked : Marked
    {
    }

    public interface IScriptInterface
    {
    }

    public class GenericScript<T> : MonoBehaviour
    {
    }

    // Destroys itself again from its own OnDestroy.
    public class DestroyAgain : MonoBehaviour
    {
        public static string s_Log = "";

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyImmediate(object target);

        void OnDestroy()
        {
            s_Log += "OnDestroy ";
            DestroyImmediate(this);
        }
    }

    // References for cloning: another behaviour, a camera and an asset.
    public class Linker : MonoBehaviour
    {
        public Linker partner;
        public Camera view;
        public Texture asset;
        public int value;
    }

    // Script code holding an engine object.
    public static class Holder
    {
        public static object s_Held;

        public static string Hold(object held)
        {
            s_Held = held;
            return "";
        }
    }

    // A script asset that records its disable calls.
    public class DisabledAsset : ScriptableObject
    {
        public static string s_Log = "";

        void OnDisable()
        {
            s_Log += "OnDisable ";
        }
    }
}
