using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // A network view component: its view ID and owner, and the RPCs a script sends through it. The arguments
    // may be bool, int, float, string, NetworkPlayer, NetworkViewID, Vector3, Quaternion and byte[].
    public class NetworkView : Behaviour
    {
        public void RPC(string name, RPCMode mode, params object[] args)
        {
            Internal_RPC(name, (int)mode, args);
        }

        public void RPC(string name, NetworkPlayer target, params object[] args)
        {
            Internal_RPCToPlayer(name, target, args);
        }

        public extern NetworkViewID viewID
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isMine
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern NetworkPlayer owner
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_RPC(string name, int mode, object[] args);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_RPCToPlayer(string name, NetworkPlayer target, object[] args);
    }
}
