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

namespace VezudTests
{
    // Script calls into audio sources, preferences, layers and object queries.
    public static class AudioSourceProbe
    {
        static int s_Reads;

        static void CountRead(float[] data)
        {
            ++s_Reads;
        }

        // Handlers combined before the clip asks for samples: one added twice runs twice per read.
        public static string CallbacksCombineBeforeInit()
        {
            s_Reads = 0;
            AudioClip.PCMReaderCallback twice = CountRead;
            twice += CountRead;
            AudioClip clip = AudioClip.Create("twice", 4096, 1, 44100, false, false, twice);
            string result = s_Reads > 0 && s_Reads % 2 == 0 ? "" : "reads " + s_Reads + "; ";
            VezudEngine.Object.DestroyImmediate(clip);
            return result;
        }

        // A destroyed clip on a destroyed source: nothing happens, nothing is raised.
        public static string OneShotOfDestroyedObjects()
        {
            GameObject holder = new GameObject("one-shot");
            AudioSource source = (AudioSource)holder.AddComponent(typeof(AudioSource));
            AudioClip clip = AudioClip.Create("gone", 4096, 1, 44100, false, false);
            VezudEngine.Object.DestroyImmediate(clip);
            VezudEngine.Object.DestroyImmediate(holder);
            string result = "";
            try
            {
                source.PlayOneShot(clip);
                source.PlayOneShot(clip, 0.5f);
            }
            catch (Exception e)
            {
                result += "raised " + e.GetType().Name + "; ";
            }
            result += ProbeChecks.Raises<NullReferenceException>(() => source.Stop());
            return result;
        }

        public static string SourceProperties()
        {
            GameObject holder = new GameObject("properties");
            AudioSource source = (AudioSource)holder.AddComponent(typeof(AudioSource));
            string result = "";
            source.volume = 3.0f;
            source.pitch = 1.5f;
            if (source.volume != 1.0f || source.pitch != 1.5f)
                result += "volume " + source.volume + " pitch " + source.pitch + "; ";
            if (source.clip != null)
                result += "clip; ";
            source.loop = true;
            source.playOnAwake = false;
            source.maxDistance = 20.0f;
            source.rolloffMode = AudioRolloffMode.Linear;
            VezudEngine.Object.DestroyImmediate(holder);
            return result;
        }

        public static string Preferences()
        {
            string result = "";
            PlayerPrefs.SetInt("count", 3);
            PlayerPrefs.SetFloat("ratio", 0.5f);
            PlayerPrefs.SetString("name", "vezud");
            if (PlayerPrefs.GetInt("count") != 3 || PlayerPrefs.GetFloat("ratio") != 0.5f ||
                PlayerPrefs.GetString("name") != "vezud")
                result += "round trip; ";
            if (PlayerPrefs.GetInt("ratio") != 0 || PlayerPrefs.GetInt("ratio", 7) != 7)
                result += "int of a float " + PlayerPrefs.GetInt("ratio") + "; ";
            if (PlayerPrefs.GetString("missing") != "" || PlayerPrefs.GetFloat("missing") != 0.0f)
                result += "missing; ";
            if (!PlayerPrefs.HasKey("count"))
                result += "has key; ";
            PlayerPrefs.DeleteKey("count");
            if (PlayerPrefs.HasKey("count") || PlayerPrefs.GetInt("count", -2) != -2)
                result += "delete; ";
            return result;
        }

        public static string LayersAndQueries()
        {
            string result = "";
            if (LayerMask.NameToLayer("no such layer") != -1)
                result += "unknown layer " + LayerMask.NameToLayer("no such layer") + "; ";
            GameObject first = new GameObject("first");
            GameObject second = new GameObject("second");
            VezudEngine.Object[] found = Resources.FindObjectsOfTypeAll(typeof(GameObject));
            int seen = 0;
            foreach (VezudEngine.Object item in found)
                if (item == first || item == second)
                    ++seen;
            if (seen != 2)
                result += "found " + seen + " of 2; ";
            if (SystemInfo.processorCount < 1 || SystemInfo.deviceModel == null)
                result += "system info; ";
            if (SystemInfo.SupportsRenderTextureFormat(-1) || SystemInfo.SupportsRenderTextureFormat(1000))
                result += "format outside the table; ";
            VezudEngine.Object.DestroyImmediate(first);
            VezudEngine.Object.DestroyImmediate(second);
            return result;
        }
    }
}
