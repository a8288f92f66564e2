using System;
using VezudEngine;

namespace VezudTests
{
    // What the script filters saw, read back by the tests.
    public static class AudioFilterLog
    {
        public static int s_Calls;
        public static int s_Length;
        public static int s_Channels;
        public static int s_Threads;

        public static void Reset()
        {
            s_Calls = s_Length = s_Channels = s_Threads = 0;
        }

        public static string Seen()
        {
            return s_Calls + " " + s_Length + " " + s_Channels;
        }
    }

    // Inverts every sample.
    public class InvertingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            ++AudioFilterLog.s_Calls;
            AudioFilterLog.s_Length = data.Length;
            AudioFilterLog.s_Channels = channels;
            for (int i = 0; i < data.Length; ++i)
                data[i] = -data[i];
        }
    }

    // Writes a constant: a source without a clip plays it.
    public class ConstantFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
        }
    }

    // Spoils the block, then throws: the block passes on as it came.
    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            ++AudioFilterLog.s_Calls;
            data[0] = 99.0f;
            throw new InvalidOperationException("filter broke");
        }
    }
}
