using System.Runtime.CompilerServices;

namespace VezudEngine
{
    public class Behaviour : Component
    {
        // Enabled behaviours are updated; the change adds the behaviour to its managers or removes it.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
