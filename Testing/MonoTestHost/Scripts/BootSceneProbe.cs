using System;
using System.Collections;
using System.Globalization;
using VezudEngine;
using static VezudTests.ProbeChecks;

namespace VezudTests
{
    // Calls every script-facing member of the player, logging, console, input, keyboard and support classes on a
    // running scene, with one of its behaviours. Answers "" or what went wrong; it logs one warning, one error and
    // one console line, and leaves the player as it found it.
    public static class BootSceneProbe
    {
        static int s_Entries;
        static int s_Steps;

        static void Count(string message, string stackTrace, LogType type)
        {
            s_Entries++;
        }

        static IEnumerator Step()
        {
            s_Steps++;
            yield return null;
            s_Steps++;
        }

        static string Check(bool ok, string what)
        {
            return ok ? "" : what + "; ";
        }

        public static string CallEveryMember(MonoBehaviour behaviour, TextAsset asset)
        {
            string result = "";
            result += ApplicationMembers();
            result += LoggingMembers();
            result += InputMembers();
            result += KeyboardMembers();
            result += BehaviourMembers(behaviour);
            result += Check(asset.text == "probe text", "text asset '" + asset.text + "'");
            result += SupportMembers();
            return result;
        }

        static string ApplicationMembers()
        {
            string result = "";
            result += Check(Application.isPlaying && !Application.isEditor && Application.isPlayer &&
                                !Application.isWebPlayer && !Application.webSecurityEnabled &&
                                Application.webSecurityHostUrl == "",
                            "player answers");
            result += Check(Application.platform == RuntimePlatform.IPhonePlayer, "platform");
            result += Check(Application.vezudVersion == "3.5.2f2", "version");
            result += Check(Application.streamedBytes == 0 && Application.GetStreamProgressForLevel("Boot") == 1.0f,
                            "streaming");
            result += Check(Application.dataPath.EndsWith("/Data") &&
                                Application.streamingAssetsPath == Application.dataPath + "/Raw",
                            "data paths");
            result += Check(Application.persistentDataPath != null && Application.temporaryCachePath != null,
                            "user paths");
            result += Check(Application.absoluteURL == Application.absoluteUrl && Application.srcValue != null,
                            "page values");
            result += Check((int)Application.internetReachability >= 0 && (int)Application.internetReachability <= 2,
                            "reachability");
            result += Check((int)Application.systemLanguage >= 0 && (int)Application.systemLanguage <= 40, "language");
            result += Check(Application.loadedLevel >= -1 && Application.loadedLevelName != null, "loaded level");
            result += Check(Application.levelCount >= 0 && !Application.CanStreamedLevelBeLoaded(-1) &&
                                Application.GetStreamProgressForLevel(-1) == 0.0f,
                            "levels");
            Application.CanStreamedLevelBeLoaded("Boot");
            result += Check(!Application.isLoadingLevel, "loading");
            ThreadPriority priority = Application.backgroundLoadingPriority;
            Application.backgroundLoadingPriority = priority;
            int rate = Application.targetFrameRate;
            Application.targetFrameRate = rate;
            bool background = Application.runInBackground;
            Application.runInBackground = background;
            Application.Quit();
            Application.CancelQuit();
            Application.DontDestroyOnLoad(null);
            result += Check(Application.HasUserAuthorization(0), "authorization");
            result += Check(Application.GetUserAuthorizationRequestMode() == 0, "authorization request");
            Application.ExternalEval("probe()");
            Application.ExternalCall("probe", 0.5f, "text", new int[] {1, 2});
            Application.CommitSuicide(3);
            return result;
        }

        static string LoggingMembers()
        {
            string result = "";
            Application.RegisterLogCallback(Count);
            Debug.Log("probe log");
            Debug.Log(null, null);
            Debug.LogWarning("probe warning");
            Debug.LogError("probe error");
            Application.RegisterLogCallbackThreaded(Count);
            Debug.Log("probe threaded");
            Application.RegisterLogCallback(null);
            Debug.Log("not counted");
            result += Check(s_Entries == 5, "log callback counted " + s_Entries);
            Debug.DrawLine(Vector3.zero, Vector3.one, Color.red);
            Debug.DrawLine(Vector3.zero, Vector3.one, Color.red, 1.0f, false);
            Debug.DrawRay(Vector3.zero, Vector3.up);
            Debug.DrawRay(Vector3.zero, Vector3.up, Color.blue, 1.0f, true);
            VezudLogWriter writer = new VezudLogWriter();
            result += Check(writer.Encoding.WebName == "utf-8", "writer encoding");
            writer.Write('p');
            writer.Write("robe writer ");
            VezudLogWriter.Init();
            Console.WriteLine("probe console line");
            return result;
        }

        static string InputMembers()
        {
            string result = "";
            result += Check(!Input.GetKey(KeyCode.Space) && !Input.GetKeyDown(KeyCode.A) && !Input.GetKeyUp(KeyCode.None),
                            "keys");
            result += Check(!Input.GetMouseButton(0) && !Input.GetMouseButtonDown(1) && !Input.GetMouseButtonUp(-400),
                            "mouse buttons");
            result += Check(!Input.GetButton("Jump") && Input.GetAxis("Horizontal") == 0 &&
                                Input.GetAxis("nothing") == 0,
                            "axes");
            result += Check(Input.mousePosition.z == 0 && Input.inputString != null && Input.compositionString != null,
                            "mouse and text");
            Input.compositionCursorPos = new Vector2(1, 2);
            result += Check(Input.touchCount == 0 && Input.touches.Length == 0, "touches");
            result += Raises<VezudException>(() => Input.GetTouch(0));
            result += Raises<VezudException>(() => Input.GetKey((KeyCode)570));
            result += Check(Input.acceleration.magnitude >= 0 && (int)Input.deviceOrientation >= 0, "device");
            Touch touch = new Touch();
            result += Check(touch.fingerId == 0 && touch.position == Vector2.zero && touch.deltaPosition == Vector2.zero &&
                                touch.tapCount == 0 && touch.phase == TouchPhase.Began,
                            "touch record");
            return result;
        }

        static string KeyboardMembers()
        {
            string result = "";
            TouchScreenKeyboard.hideInput = false;
            TouchScreenKeyboard.autorotateToPortrait = true;
            TouchScreenKeyboard.autorotateToPortraitUpsideDown = true;
            TouchScreenKeyboard.autorotateToLandscapeLeft = true;
            TouchScreenKeyboard.autorotateToLandscapeRight = true;
            TouchScreenKeyboard keyboard = TouchScreenKeyboard.Open("probe", TouchScreenKeyboardType.URL, true, false,
                                                                    false, false, "address");
            keyboard.text = "probe text";
            result += Check(keyboard.text == "probe text" && keyboard.active && !keyboard.done, "keyboard");
            keyboard.active = false;
            TouchScreenKeyboard.Open("short", TouchScreenKeyboardType.Default, false, false, false).active = false;
            TouchScreenKeyboard.Open("shortest").active = false;
            return result;
        }

        static string BehaviourMembers(MonoBehaviour behaviour)
        {
            string result = "";
            result += Check(behaviour.enabled, "enabled");
            behaviour.enabled = false;
            result += Check(!behaviour.enabled, "disabled");
            behaviour.enabled = true;
            behaviour.Invoke("NoSuchMethod", 100);
            behaviour.InvokeRepeating("NoSuchMethod", 100, 1);
            behaviour.CancelInvoke("NoSuchMethod");
            behaviour.CancelInvoke();
            s_Steps = 0;
            Coroutine running = behaviour.StartCoroutine(Step());
            result += Check(running != null && s_Steps == 1, "coroutine");
            behaviour.StopCoroutine("NoSuchMethod");
            behaviour.StopAllCoroutines();
            return result;
        }

        static string SupportMembers()
        {
            string result = "";
            result += Check(new VezudException().HResult == -2147467261 &&
                                new VezudException("probe").HResult == -2147467261,
                            "exception");
            NativeHandleObject handle = new NativeHandleObject();
            result += Check(handle == null && handle.Equals(null) && !handle && !(handle != null) &&
                                handle.GetHashCode() == 0,
                            "native handle");
            result += Check(new TextTagAttribute(TextTagKind.Detail).ToString() == "Detail" &&
                                new TextTagAttribute("probe").ToString() == "probe",
                            "text tag");
            new MarkerAttribute();
            new WaitForSeconds(0.5f);
            new WaitForEndOfFrame();
            new WaitForFixedUpdate();
            result += Check(0.5f.ToString(CultureInfo.InvariantCulture) == "0.5", "culture");
            return result;
        }
    }
}
