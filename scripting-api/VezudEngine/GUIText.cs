using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // A text in screen space, anchored at its transform's position in viewport units.
    public class GUIText : GUIElement
    {
        // The element's own copy of the material it draws with, made on the first read.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
