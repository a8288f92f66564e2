using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // The base of the GUI texture and GUI text components.
    public class GUIElement : Behaviour
    {
        // Whether the screen point (z ignored) lies in the element's rectangle for the camera, or for the whole
        // screen without one.
        public bool HitTest(Vector3 screenPosition, Camera camera)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, camera);
        }

        public bool HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);
    }
}
