using System;
using System.Runtime.Serialization;

namespace VezudEngine
{
    // Raised by the engine for misuse it rejects, with the engine's message.
    [Serializable]
    public class VezudException : SystemException
    {
        const int kResultCode = unchecked((int)0x80004003);

        public VezudException() : base("A Vezud Runtime error occurred!")
        {
            HResult = kResultCode;
        }

        public VezudException(string message) : base(message)
        {
            HResult = kResultCode;
        }

        public VezudException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = kResultCode;
        }

        protected VezudException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
        }
    }
}
