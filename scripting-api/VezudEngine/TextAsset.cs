using System.Runtime.CompilerServices;

namespace VezudEngine
{
    public class TextAsset : Object
    {
        // The asset's text up to its first zero byte; "" when it is not UTF-8.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public override string ToString()
        {
            return text;
        }
    }
}
