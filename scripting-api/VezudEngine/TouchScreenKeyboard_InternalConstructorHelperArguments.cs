using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The keyboard's opening options as the engine reads them: the flags are 1 or 0.
    [StructLayout(LayoutKind.Sequential)]
    internal struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public string text;
        public string placeholder;
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }
}
