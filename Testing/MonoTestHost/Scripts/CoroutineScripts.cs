using System;
using System.Collections;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // What the coroutine scripts did, each entry with the frame and the frame step it happened in.
    public static class CoroutineLog
    {
        static StringBuilder s_Log = new StringBuilder();
        static int s_Frame;
        static string s_Step = "";

        public static void SetStep(int frame, string step)
        {
            s_Frame = frame;
            s_Step = step;
        }

        public static void Add(string what)
        {
            s_Log.Append(what).Append('@').Append(s_Frame).Append(':').Append(s_Step).Append(' ');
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
            YieldKinds.Clear();
            CoroutineStarts.Clear();
        }
    }

    // An engine message whose method returns an enumerator runs it as a coroutine.
    public class MessageRoutine : MonoBehaviour
    {
        IEnumerator OnApplicationPause(bool paused)
        {
            CoroutineLog.Add("pause " + paused);
            yield return null;
            CoroutineLog.Add("after pause");
        }
    }

    // Every kind of yield, one after the other.
    public class YieldKinds : MonoBehaviour
    {
        public static AsyncOperation s_Operation;
        static Coroutine s_Finished;

        public static void Clear()
        {
            s_Operation = null;
            s_Finished = null;
        }

        IEnumerator Start()
        {
            CoroutineLog.Add("start");
            s_Finished = StartCoroutine(ShortLived());
            yield return null;
            CoroutineLog.Add("null");
            yield return new WaitForSeconds(0);
            CoroutineLog.Add("seconds0");
            yield return new WaitForSeconds(0.05f);
            CoroutineLog.Add("seconds");
            yield return new WaitForFixedUpdate();
            CoroutineLog.Add("fixed");
            yield return new WaitForEndOfFrame();
            CoroutineLog.Add("endOfFrame");
            yield return StartCoroutine(Inner());
            CoroutineLog.Add("afterInner");
            // Finished by now: continues within the same step.
            yield return s_Finished;
            CoroutineLog.Add("afterFinished");
            yield return s_Operation;
            CoroutineLog.Add("operation");
            yield return 7;
            CoroutineLog.Add("other");
        }

        IEnumerator ShortLived()
        {
            yield return null;
        }

        IEnumerator Inner()
        {
            CoroutineLog.Add("inner");
            yield return null;
            CoroutineLog.Add("innerEnd");
        }
    }

    // Coroutines started in the ways scripts start them; the tests call the static members.
    public class CoroutineStarts : MonoBehaviour
    {
        public static CoroutineStarts s_Instance;
        public static Coroutine s_Shared;
        public static Coroutine s_Started;

        public static void Clear()
        {
            s_Instance = null;
            s_Shared = null;
            s_Started = null;
        }

        void Awake()
        {
            s_Instance = this;
        }

        public static Coroutine StartNamed(string name)
        {
            return s_Instance.StartCoroutine(name);
        }

        public static Coroutine StartNamedWith(string name, object value)
        {
            return s_Instance.StartCoroutine(name, value);
        }

        public static bool StartCountingReturnsHandle()
        {
            return s_Instance.StartCoroutine(s_Instance.Counting("auto")) != null;
        }

        public static bool StartImmediateReturnsNull()
        {
            return s_Instance.StartCoroutine(s_Instance.Immediate()) == null;
        }

        public static string StartNullRoutine()
        {
            try
            {
                s_Instance.StartCoroutine((IEnumerator)null);
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
            return "no exception";
        }

        public static void StopNamed(string name)
        {
            s_Instance.StopCoroutine(name);
        }

        public static void StopAll()
        {
            s_Instance.StopAllCoroutines();
        }

        public static void StartTwoWaitersOnOne()
        {
            s_Shared = s_Instance.StartCoroutine(s_Instance.Counting("shared"));
            s_Instance.StartCoroutine(s_Instance.Waiter("first"));
            s_Instance.StartCoroutine(s_Instance.Waiter("second"));
        }

        // Many running coroutines whose handles nobody keeps.
        public static void StartUnreferenced(int count)
        {
            for (int i = 0; i < count; i++)
                s_Instance.StartCoroutine(s_Instance.Quiet(i % 3));
        }

        public static void Collect()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
        }

        IEnumerator Counting(string name)
        {
            for (int i = 0; i < 3; i++)
            {
                CoroutineLog.Add(name + i);
                yield return null;
            }
            CoroutineLog.Add(name + "Done");
        }

        IEnumerator CountingWith(string name)
        {
            return Counting(name);
        }

        IEnumerator Immediate()
        {
            CoroutineLog.Add("immediate");
            yield break;
        }

        IEnumerator Waiter(string name)
        {
            yield return s_Shared;
            CoroutineLog.Add(name + "Resumed");
        }

        IEnumerator Throwing()
        {
            CoroutineLog.Add("beforeThrow");
            yield return null;
            throw new InvalidOperationException("coroutine failed");
        }

        IEnumerator WaitingForOther()
        {
            yield return StartCoroutine(Counting("other"));
            CoroutineLog.Add("waiterResumed");
        }

        IEnumerator Quiet(int frames)
        {
            for (int i = 0; i < frames; i++)
                yield return null;
        }

        IEnumerator WaitingForever()
        {
            yield return new WaitForSeconds(1000);
        }
    }

    // Invoke and its cancellation.
    public class Invoker : MonoBehaviour
    {
        public static Invoker s_Instance;

        void Awake()
        {
            s_Instance = this;
        }

        void Ping()
        {
            CoroutineLog.Add("ping");
        }

        void Pong()
        {
            CoroutineLog.Add("pong");
        }

        void Once()
        {
            CoroutineLog.Add("once");
            CancelInvoke("Ping");
        }

        public static string Run(string what)
        {
            try
            {
                switch (what)
                {
                    case "once": s_Instance.Invoke("Once", 0); break;
                    case "later": s_Instance.Invoke("Ping", 0.05f); break;
                    case "repeat": s_Instance.InvokeRepeating("Ping", 0, 0.02f); break;
                    case "repeatPong": s_Instance.InvokeRepeating("Pong", 0, 0.02f); break;
                    case "zeroRate": s_Instance.InvokeRepeating("Pong", 0, 0); break;
                    case "tinyRate": s_Instance.InvokeRepeating("Ping", 0, 0.000001f); break;
                    case "negativeRate": s_Instance.InvokeRepeating("Ping", 0, -1); break;
                    case "missing": s_Instance.Invoke("NoSuchMethod", 0); break;
                    case "cancelPing": s_Instance.CancelInvoke("Ping"); break;
                    case "cancelAll": s_Instance.CancelInvoke(); break;
                }
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
            return "";
        }
    }

    // Messages: receives and answers by name, and posts to itself from inside a delivery.
    public class QueueReceiver : MonoBehaviour
    {
        public static StringBuilder s_Received = new StringBuilder();
        public static string s_PostTarget = "";

        void OnNativeMessage(string text)
        {
            s_Received.Append(text == null ? "(null)" : text).Append(' ');
            if (text == "again")
                Native.Post(s_PostTarget, "OnNativeMessage", "echo");
            if (text == "thread")
                Native.PostFromThread(s_PostTarget, "OnNativeMessage", "fromThread");
        }

        void OnNoArgument()
        {
            s_Received.Append("none ");
        }

        IEnumerator OnRoutine(string text)
        {
            s_Received.Append("routine:").Append(text).Append(' ');
            yield return null;
            s_Received.Append("routineEnd ");
        }

        void OnNumber(int value)
        {
            s_Received.Append("number:").Append(value).Append(' ');
        }

        public static string Take()
        {
            string text = s_Received.ToString().TrimEnd();
            s_Received.Length = 0;
            return text;
        }

        public static void SendFrom(GameObject target, string method, object value)
        {
            target.SendMessage(method, value);
        }

        public static void BroadcastFrom(GameObject target, string method, object value)
        {
            target.BroadcastMessage(method, value);
        }

        public static void SendUpwardsFrom(GameObject target, string method, object value)
        {
            target.SendMessageUpwards(method, value);
        }
    }

    public class SecondReceiver : MonoBehaviour
    {
        void OnNativeMessage(string text)
        {
            QueueReceiver.s_Received.Append("second:").Append(text).Append(' ');
        }
    }

    public static class Native
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void Post(string objectName, string methodName, string argument);

        // Posts from a new native thread and waits for it.
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void PostFromThread(string objectName, string methodName, string argument);
    }

    // Waits for a user-authorization request and records the answer.
    public class AuthorizationWaiter : MonoBehaviour
    {
        public static string s_Result = "";

        IEnumerator Start()
        {
            s_Result = "asked";
            AsyncOperation request = Application.RequestUserAuthorization((UserAuthorization)4);
            yield return request;
            s_Result = Application.HasUserAuthorization((UserAuthorization)4) ? "granted" : "refused";
        }

        public static void Reply(bool allowed)
        {
            Application.ReplyToUserAuthorizationRequest(allowed);
        }

        public static int RequestedMode()
        {
            return (int)Application.GetUserAuthorizationRequestMode();
        }
    }

    // Finding and adding components from scripts.
    public class ComponentQueries : MonoBehaviour
    {
        public static string Describe(Component component)
        {
            return component == null ? "null" : component.GetType().Name;
        }

        public static string AddByName(GameObject target, string name)
        {
            return Describe(target.AddComponent(name));
        }

        public static string AddByType(GameObject target, Type type)
        {
            return Describe(target.AddComponent(type));
        }

        public static string GetByType(GameObject target, Type type)
        {
            return Describe(target.GetComponent(type));
        }

        public static string GetByName(GameObject target, string name)
        {
            return Describe(target.GetComponent(name));
        }

        public static int CountInChildren(GameObject target, Type type, bool includeInactive)
        {
            return target.GetComponentsInChildren(type, includeInactive).Length;
        }

        public static string FindAll(Type type)
        {
            VezudEngine.Object[] found = VezudEngine.Object.FindObjectsOfType(type);
            if (found == null)
                return "null";
            StringBuilder text = new StringBuilder();
            foreach (VezudEngine.Object item in found)
                text.Append(item.GetType().Name).Append(' ');
            return text.ToString().TrimEnd();
        }
    }

    public class DerivedQuery : ComponentQueries
    {
    }
}
