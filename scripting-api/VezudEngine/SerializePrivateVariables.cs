using System;

namespace VezudEngine
{
    public sealed class SerializePrivateVariables : Attribute
    {
    }
}
