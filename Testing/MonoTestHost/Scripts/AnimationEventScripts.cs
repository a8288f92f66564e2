using System;
using System.Collections;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // What the animation event handlers received, in order.
    public static class AnimationEventLog
    {
        static StringBuilder s_Log = new StringBuilder();
        public static AnimationEvent s_Kept;

        public static void Add(string what)
        {
            s_Log.Append(what).Append(' ');
        }

        public static string Take()
        {
            string text = s_Log.ToString().TrimEnd();
            s_Log.Length = 0;
            return text;
        }

        public static void Reset()
        {
            s_Log.Length = 0;
            s_Kept = null;
        }

        // A script-made event: its setters work, and a clip takes a copy of it.
        public static string AddScriptEvent(AnimationClip clip)
        {
            AnimationEvent made = new AnimationEvent();
            made.time = 0.5f;
            made.functionName = "Plain";
            clip.AddEvent(made);
            try
            {
                clip.AddEvent(null);
                return "AddEvent(null) did not raise";
            }
            catch (NullReferenceException e)
            {
                if (e.Message != "Animation Event is out of scope")
                    return "AddEvent(null): " + e.Message;
            }
            return "";
        }
    }

    public enum EventKind
    {
        First,
        Second,
        Third,
    }

    // Handlers of every signature an event can serve, and two it cannot.
    public class EventReceiver : MonoBehaviour
    {
        void Plain() { AnimationEventLog.Add("Plain"); }
        void Loop0() { AnimationEventLog.Add("Loop0"); }
        void Loop1() { AnimationEventLog.Add("Loop1"); }
        void OnFloat(float value) { AnimationEventLog.Add("float:" + value); }
        void OnInt(int value) { AnimationEventLog.Add("int:" + value); }
        void OnString(string value) { AnimationEventLog.Add("string:" + value); }
        void OnEnum(EventKind value) { AnimationEventLog.Add("enum:" + value); }
        void OnObject(VezudEngine.Object value) { AnimationEventLog.Add("object:" + (value == null ? "null" : "set")); }
        void OnTwo(float a, int b) { AnimationEventLog.Add("two"); }
        void OnBool(bool value) { AnimationEventLog.Add("bool"); }
        void Throws() { throw new InvalidOperationException("handler failed"); }

        void OnEvent(AnimationEvent value)
        {
            AnimationEventLog.s_Kept = value;
            try
            {
                value.time = 3.0f;
                AnimationEventLog.Add("event:changed");
            }
            catch (VezudException e)
            {
                AnimationEventLog.Add("event:" + e.Message);
            }
        }

        IEnumerator Routine()
        {
            AnimationEventLog.Add("routine");
            yield return null;
            AnimationEventLog.Add("resumed");
        }
    }

    // A second script on the same object; it hears only the plain event.
    public class OtherReceiver : MonoBehaviour
    {
        void Plain() { AnimationEventLog.Add("Other"); }
    }
}
