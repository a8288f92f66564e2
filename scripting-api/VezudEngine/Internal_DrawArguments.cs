using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The block a style's plain draw hands the engine; it reads the fields by name.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawArguments
    {
        public Texture image;
        public IntPtr style;
        public Rect position;
    }
}
