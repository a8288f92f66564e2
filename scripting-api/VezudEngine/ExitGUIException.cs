using System;

namespace VezudEngine
{
    // Thrown to leave a script's GUI code at once; the GUI pass ends quietly.
    public sealed class ExitGUIException : Exception
    {
    }
}
