using System;

namespace VezudEngine
{
    // Marks a script method that other peers may call by name over the network.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = true)]
    public sealed class RPC : Attribute
    {
    }
}
