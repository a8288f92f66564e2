using System;
using System.Collections;
using VezudEngine;

namespace VezudTests
{
    // Probes of the animation API; each returns "" when everything held, else what did not.
    public static class AnimationProbes
    {
        static string Expect(bool holds, string what)
        {
            return holds ? "" : what + "; ";
        }

        static string Raises<T>(Action action, string message) where T : Exception
        {
            try
            {
                action();
                return "no " + typeof(T).Name + " for " + message + "; ";
            }
            catch (T e)
            {
                return e.Message == message ? "" : "message '" + e.Message + "' for " + message + "; ";
            }
        }

        // The animation has exactly the states "Walk" and "Run".
        public static string States(Animation animation)
        {
            string result = "";
            // Before the first step the enumerator stands at -1; past the last at the count.
            IEnumerator states = animation.GetEnumerator();
            result += Raises<VezudException>(() => { object unused = states.Current; }, "Animation State out of bounds!");
            result += Expect(states.MoveNext() && states.MoveNext(), "two states");
            result += Expect(((AnimationState)states.Current).name == "Run", "last state");
            result += Expect(!states.MoveNext(), "end");
            result += Raises<VezudException>(() => { object unused = states.Current; }, "Animation State out of bounds!");
            string names = "";
            foreach (AnimationState state in animation)
                names += state.name + " ";
            result += Expect(names == "Walk Run ", "names '" + names + "'");
            result += Expect(animation.GetClip("Missing") == null, "clip of a missing state");
            result += Expect(animation.GetClip("Walk") != null && animation.GetClip("Walk").name == "Walk", "clip");
            result += Expect(animation["Walk"].length == 1.0f, "length");
            result += Expect(animation.Play("Walk") && animation.IsPlaying("Walk") && animation.isPlaying, "playing");
            animation["Walk"].speed = 2.0f;
            animation["Walk"].layer = 3;
            result += Expect(animation["Walk"].speed == 2.0f && animation["Walk"].layer == 3, "speed and layer");
            animation["Walk"].normalizedTime = 0.5f;
            result += Expect(Math.Abs(animation["Walk"].time - 0.5f) < 1e-6f, "normalized time");
            result += Raises<NullReferenceException>(() => animation["Walk"].AddMixingTransform(null), "");
            AnimationState queued = animation.CrossFadeQueued("Run");
            result += Expect(queued != null && queued.name == "Run - Queued Clone", "queued clone");
            animation.Stop();
            result += Expect(!animation.isPlaying, "stopped");
            result += Expect(animation.GetClipCount() == 2, "clip count");
            return result;
        }

        public static string Curves()
        {
            string result = "";
            AnimationCurve linear = AnimationCurve.Linear(0, 0, 2, 1);
            Keyframe[] keys = linear.keys;
            result += Expect(keys.Length == 2, "linear key count");
            result += Expect(keys[0].time == 0 && keys[0].value == 0 && keys[0].inTangent == 0 &&
                             keys[0].outTangent == 0.5f, "linear first key");
            result += Expect(keys[1].time == 2 && keys[1].value == 1 && keys[1].inTangent == 0.5f &&
                             keys[1].outTangent == 0, "linear last key");
            result += Expect(linear.Evaluate(1) == 0.5f, "linear middle");
            AnimationCurve ease = AnimationCurve.EaseInOut(0, 0, 1, 1);
            result += Expect(ease[0].outTangent == 0 && ease[1].inTangent == 0 && ease.Evaluate(0.5f) == 0.5f, "ease");
            ease.preWrapMode = (WrapMode)0;
            result += Expect((int)ease.preWrapMode == 8, "pre wrap " + (int)ease.preWrapMode);
            ease.postWrapMode = WrapMode.Loop;
            result += Expect(ease.postWrapMode == WrapMode.Loop, "post wrap");
            AnimationCurve sorted = new AnimationCurve();
            sorted.keys = new Keyframe[] { new Keyframe(2, 2), new Keyframe(0, 0), new Keyframe(1, 1) };
            Keyframe[] got = sorted.keys;
            result += Expect(got[0].time == 0 && got[1].time == 1 && got[2].time == 2, "sorted keys");
            result += Expect(sorted.AddKey(new Keyframe(1, 5)) == -1 && sorted.length == 3 && sorted[1].value == 1,
                             "add at an existing time");
            result += Expect(sorted.AddKey(3, 3) == 3, "add and smooth");
            result += Raises<IndexOutOfRangeException>(() => { Keyframe k = new AnimationCurve()[0]; }, "");
            result += Raises<IndexOutOfRangeException>(() => sorted.RemoveKey(9), "");
            // A curve whose constructor never ran has no native curve.
            AnimationCurve bare = (AnimationCurve)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(
                typeof(AnimationCurve));
            result += Raises<NullReferenceException>(() => bare.Evaluate(0), "");
            GC.SuppressFinalize(bare);
            return result;
        }
    }

    // A handler that halts its state on an event, or turns it round, without setting the time.
    public class StateEventReceiver : MonoBehaviour
    {
        // Set by the test before any script code runs: no initialisers, which would run after it.
        public static string s_Log;
        public static string s_Mode;

        void Before()
        {
            s_Log += "Before ";
        }

        void First()
        {
            s_Log += "First ";
            Animation animation = GetComponent<Animation>();
            if (animation == null)
            {
                s_Log += "no animation ";
                return;
            }
            AnimationState state = animation["Take"];
            if (s_Mode == "halt")
                state.speed = 0;
            else if (s_Mode == "reverse")
                state.speed = -1;
        }

        void Second()
        {
            s_Log += "Second ";
        }
    }
}
