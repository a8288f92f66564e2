using System;

namespace VezudEngine
{
    // Raised by the engine for misuse it rejects, with the engine's message.
    [Serializable]
    public class VezudException : SystemException
    {
        public VezudException() : base("A Vezud Runtime error occurred!")
        {
        }

        public VezudException(string message) : base(message)
        {
        }

        public VezudException(string message, Exception innerException) : base(message, innerException)
        {
        }
    }
}
