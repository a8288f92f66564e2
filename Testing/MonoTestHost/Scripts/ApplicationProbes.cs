using System;
using System.Collections;
using System.Globalization;
using System.Reflection;
using System.Threading;
using VezudEngine;
using static VezudTests.ProbeChecks;

namespace VezudTests
{
    // Script calls into the player: levels, quit and the frame rate.
    public static class ApplicationProbe
    {
        public static object LoadLevelAsync(string name)
        {
            return Application.LoadLevelAsync(name);
        }

        public static object LoadLevelIndexAsync(int index)
        {
            return Application.LoadLevelAsync(index);
        }

        public static void OpenURL(string url)
        {
            Application.OpenURL(url);
        }

        public static string Levels()
        {
            return Application.levelCount + " " + Application.CanStreamedLevelBeLoaded(1) + " " +
                   Application.CanStreamedLevelBeLoaded("Menu") + " " + Application.CanStreamedLevelBeLoaded("None") +
                   " " + Application.GetStreamProgressForLevel(1) + " " + Application.GetStreamProgressForLevel(7);
        }

        public static string TargetFrameRate(int rate)
        {
            int before = Application.targetFrameRate;
            Application.targetFrameRate = rate;
            return before + " " + Application.targetFrameRate;
        }

        public static void Quit(bool cancel)
        {
            Application.Quit();
            if (cancel)
                Application.CancelQuit();
        }

        public static object UnloadUnusedAssets()
        {
            return Resources.UnloadUnusedAssets();
        }

        static object CallInternal(string name, params object[] arguments)
        {
            return typeof(Application).GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, arguments);
        }

        // "name=value" lines of what the player answers about itself.
        public static string Answers()
        {
            return "isPlaying=" + Application.isPlaying + "\n" + "isEditor=" + Application.isEditor + "\n" +
                   "isPlayer=" + Application.isPlayer + "\n" + "isWebPlayer=" + Application.isWebPlayer + "\n" +
                   "webSecurityEnabled=" + Application.webSecurityEnabled + "\n" +
                   "webSecurityHostUrl=" + Application.webSecurityHostUrl + "\n" +
                   "platform=" + (int)Application.platform + "\n" + "vezudVersion=" + Application.vezudVersion + "\n" +
                   "numericVersion=" + CallInternal("GetNumericVezudVersion", "3.5.2f2") + "\n" +
                   "buildVersion=" + CallInternal("GetBuildVezudVersion") + "\n" +
                   "streamedBytes=" + Application.streamedBytes + "\n" +
                   "progressByName=" + Application.GetStreamProgressForLevel("Anything") + "\n" +
                   "dataPath=" + Application.dataPath + "\n" +
                   "streamingAssetsPath=" + Application.streamingAssetsPath + "\n" +
                   "persistentDataPath=" + Application.persistentDataPath + "\n" +
                   "temporaryCachePath=" + Application.temporaryCachePath + "\n" +
                   "absoluteURL=" + Application.absoluteURL + "\n" + "absoluteUrl=" + Application.absoluteUrl + "\n" +
                   "srcValue=" + Application.srcValue + "\n" +
                   "internetReachability=" + (int)Application.internetReachability + "\n" +
                   "systemLanguage=" + (int)Application.systemLanguage;
        }

        public static void ExternalEval(string script)
        {
            Application.ExternalEval(script);
        }

        static object Nested(int depth)
        {
            object list = new object[] {1};
            for (int i = 1; i < depth; i++)
                list = new object[] {list};
            return list;
        }

        // Each call logs its script text; the misuse cases answer what was not raised.
        public static string ExternalCalls()
        {
            CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            try
            {
                Application.ExternalCall("f", 0.5f, 2.25, -7, (short)-2, 40000u, (ushort)9, (byte)3, "a\"b\\c\nd", '"',
                                         'x', '\\', null, true, new int[] {1, 2}, new ArrayList {"s", new object[] {}});
                Application.ExternalCall("g");
                Application.ExternalCall("deep", Nested(64));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = culture;
            }
            ArrayList self = new ArrayList();
            self.Add(self);
            return Raises<ArgumentException>(() => Application.ExternalCall("h", self)) +
                   Raises<ArgumentException>(() => Application.ExternalCall("h", Nested(65))) +
                   Raises<NullReferenceException>(() => Application.ExternalCall("h", (object[])null)) +
                   Raises<NullReferenceException>(() => Application.ExternalEval(null));
        }

        public static void CommitSuicide(int mode)
        {
            Application.CommitSuicide(mode);
        }
    }
}
