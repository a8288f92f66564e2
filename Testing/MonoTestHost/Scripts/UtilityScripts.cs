using System;
using VezudEngine;

namespace VezudTests
{
    // Destruction, tags, message options and script assets, called from the native tests.
    public static class UtilityCalls
    {
        static string Catch(Action action)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
            return "";
        }

        public static string Destroy(VezudEngine.Object target, float delay)
        {
            return Catch(() => VezudEngine.Object.Destroy(target, delay));
        }

        public static string DestroyObject(VezudEngine.Object target)
        {
            return Catch(() => VezudEngine.Object.DestroyObject(target));
        }

        public static string DestroyImmediate(VezudEngine.Object target)
        {
            return Catch(() => VezudEngine.Object.DestroyImmediate(target));
        }

        public static string SetTag(GameObject target, string tag)
        {
            return Catch(() => target.tag = tag);
        }

        public static string GetTag(GameObject target)
        {
            string tag = null;
            string error = Catch(() => tag = target.tag);
            return error != "" ? error : tag;
        }

        public static string CompareTag(GameObject target, string tag)
        {
            bool same = false;
            string error = Catch(() => same = target.CompareTag(tag));
            return error != "" ? error : same.ToString();
        }

        public static GameObject FindWithTag(string tag)
        {
            return GameObject.FindWithTag(tag);
        }

        public static string CountWithTag(string tag)
        {
            GameObject[] found = null;
            string error = Catch(() => found = GameObject.FindGameObjectsWithTag(tag));
            return error != "" ? error : found.Length.ToString();
        }

        public static void Send(GameObject target, string method, int options)
        {
            target.SendMessage(method, (SendMessageOptions)options);
        }

        public static void Broadcast(GameObject target, string method, int options)
        {
            target.BroadcastMessage(method, (SendMessageOptions)options);
        }

        public static void SendUpwards(GameObject target, string method, int options)
        {
            target.SendMessageUpwards(method, (SendMessageOptions)options);
        }

        public static void SendFromComponent(Component target, string method, int options)
        {
            target.SendMessage(method, (SendMessageOptions)options);
        }

        public static ScriptableObject NewAsset()
        {
            return new MadeAsset();
        }

        public static ScriptableObject CreateAsset(Type type)
        {
            return ScriptableObject.CreateInstance(type);
        }

        public static MadeAsset CreateAssetGeneric()
        {
            return ScriptableObject.CreateInstance<MadeAsset>();
        }
    }

    // A script asset that records its construction and awakening.
    public class MadeAsset : ScriptableObject
    {
        public static string s_Log = "";
        public int value = 7;

        public MadeAsset()
        {
            s_Log += GetInstanceID() != 0 ? "linked " : "unlinked ";
        }

        void Awake()
        {
            s_Log += "Awake ";
        }

        public static string TakeLog()
        {
            string text = s_Log.Trim();
            s_Log = "";
            return text;
        }
    }

    // Records which behaviours were disabled.
    public class DisableProbe : MonoBehaviour
    {
        public static int s_Disabled;

        void OnDisable()
        {
            s_Disabled++;
        }

        public static int Disabled()
        {
            return s_Disabled;
        }
    }
}
