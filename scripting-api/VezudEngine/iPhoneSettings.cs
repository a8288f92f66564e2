using System.Runtime.CompilerServices;

namespace VezudEngine
{
    public sealed class iPhoneSettings
    {
        // The device generation the platform layer derives from the hardware model.
        public static extern int generation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
