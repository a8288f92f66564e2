using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // A sound asset: its length and format, its samples as floats, and clips whose samples a script makes.
    public sealed class AudioClip : Object
    {
        public delegate void PCMReaderCallback(float[] data);
        public delegate void PCMSetPositionCallback(int position);

        private PCMReaderCallback m_PCMReaderCallback;
        private PCMSetPositionCallback m_PCMSetPositionCallback;

        // Every handler added runs, in the order added.
        private event PCMReaderCallback ReaderCallback
        {
            add { m_PCMReaderCallback = (PCMReaderCallback)System.Delegate.Combine(m_PCMReaderCallback, value); }
            remove { m_PCMReaderCallback = (PCMReaderCallback)System.Delegate.Remove(m_PCMReaderCallback, value); }
        }

        private event PCMSetPositionCallback SetPositionCallback
        {
            add
            {
                m_PCMSetPositionCallback = (PCMSetPositionCallback)System.Delegate.Combine(m_PCMSetPositionCallback, value);
            }
            remove
            {
                m_PCMSetPositionCallback = (PCMSetPositionCallback)System.Delegate.Remove(m_PCMSetPositionCallback, value);
            }
        }

        // Seconds; 0 until the clip has a sound.
        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int samples
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int channels
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int frequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isReadyToPlay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // data.Length / channels frames from the frame offsetSamples on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetData(float[] data, int offsetSamples);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetData(float[] data, int offsetSamples);

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D,
                                       bool stream)
        {
            return Create(name, lengthSamples, channels, frequency, _3D, stream, null, null);
        }

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D,
                                       bool stream, PCMReaderCallback pcmreadercallback)
        {
            return Create(name, lengthSamples, channels, frequency, _3D, stream, pcmreadercallback, null);
        }

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D,
                                       bool stream, PCMReaderCallback pcmreadercallback,
                                       PCMSetPositionCallback pcmsetpositioncallback)
        {
            if (name == null)
                throw new System.NullReferenceException();
            AudioClip clip = Construct_Internal();
            if (pcmreadercallback != null)
                clip.ReaderCallback += pcmreadercallback;
            if (pcmsetpositioncallback != null)
                clip.SetPositionCallback += pcmsetpositioncallback;
            clip.Init_Internal(name, lengthSamples, channels, frequency, _3D, stream);
            return clip;
        }

        // The field is read once: a handler added meanwhile on another thread runs from the next call.
        private void InvokePCMReaderCallback_Internal(float[] data)
        {
            PCMReaderCallback callback = m_PCMReaderCallback;
            if (callback != null)
                callback(data);
        }

        private void InvokePCMSetPositionCallback_Internal(int position)
        {
            PCMSetPositionCallback callback = m_PCMSetPositionCallback;
            if (callback != null)
                callback(position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AudioClip Construct_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init_Internal(string name, int lengthSamples, int channels, int frequency, bool _3D,
                                          bool stream);
    }
}
