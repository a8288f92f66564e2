using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The block a style's draw with a text selection hands the engine; it reads the fields by name.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr style;
        public Texture image;
        public Rect position;
        public int firstPos;
        public int lastPos;
        public Color cursorColor;
        public Color selectionColor;
    }
}
