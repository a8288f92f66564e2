using System;
using VezudEngine;

namespace VezudTests
{
    // Script calls into audio clips: a clip a script fills, its format and samples.
    public static class AudioClipProbe
    {
        static int s_Reads;
        static int s_Largest;

        static void Ramp(float[] data)
        {
            ++s_Reads;
            s_Largest = Math.Max(s_Largest, data.Length);
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
        }

        public static string ScriptClip()
        {
            string result = "";
            s_Reads = 0;
            s_Largest = 0;
            AudioClip clip = AudioClip.Create("made", 10000, 2, 22050, false, false, Ramp);
            if (clip.samples != 10000 || clip.channels != 2 || clip.frequency != 22050)
                result += "format " + clip.samples + "/" + clip.channels + "/" + clip.frequency + "; ";
            if (Math.Abs(clip.length - 10000f / 22050f) > 0.001f)
                result += "length " + clip.length + "; ";
            if (!clip.isReadyToPlay)
                result += "not ready; ";
            if (s_Reads == 0 || s_Largest > 4096)
                result += "reads " + s_Reads + " of at most " + s_Largest + "; ";
            float[] data = new float[8];
            clip.GetData(data, 100);
            if (data[0] != 0.25f || data[7] != 0.25f)
                result += "data " + data[0] + "; ";
            data[0] = 1.0f;
            clip.SetData(data, 0);
            float[] back = new float[2];
            clip.GetData(back, 0);
            if (back[0] != 1.0f)
                result += "set data " + back[0] + "; ";
            result += ProbeChecks.Raises<NullReferenceException>(() => clip.GetData(null, 0));
            result += ProbeChecks.Raises<VezudException>(() => AudioClip.Create("bad", 0, 1, 22050, false, false));
            return result;
        }
    }
}
