using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace VezudEngine
{
    // The class library's console output, written into the engine's log.
    public sealed class VezudLogWriter : TextWriter
    {
        public static void Init()
        {
            Console.SetOut(new VezudLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToVezudLog(value.ToString());
        }

        public override void Write(string s)
        {
            WriteStringToVezudLog(s);
        }

        // A line and its end in one write, so another thread's text cannot land between.
        public override void WriteLine(string value)
        {
            WriteStringToVezudLog(value + NewLine);
        }

        public override void WriteLine()
        {
            WriteStringToVezudLog(NewLine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToVezudLog(string s);
    }
}
