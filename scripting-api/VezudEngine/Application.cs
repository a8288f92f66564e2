using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace VezudEngine
{
    public sealed class Application
    {
        // ---- levels

        // Loads the level in place of the current one at the start of the next frame.
        public static void LoadLevel(int index)
        {
            LoadLevelAsync(null, index, false, true);
        }

        public static void LoadLevel(string name)
        {
            LoadLevelAsync(name, -1, false, true);
        }

        // Loads the level in the background; yield the operation to wait for it.
        public static AsyncOperation LoadLevelAsync(int index)
        {
            return LoadLevelAsync(null, index, false, false);
        }

        public static AsyncOperation LoadLevelAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, false, false);
        }

        // Adds the level's objects to the current scene.
        public static AsyncOperation LoadLevelAdditiveAsync(int index)
        {
            return LoadLevelAsync(null, index, true, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, true, false);
        }

        public static void LoadLevelAdditive(int index)
        {
            LoadLevelAsync(null, index, true, true);
        }

        public static void LoadLevelAdditive(string name)
        {
            LoadLevelAsync(name, -1, true, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive,
                                                    bool mustCompleteNextFrame);

        public static extern int loadedLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string loadedLevelName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int levelCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool isLoadingLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern ThreadPriority backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        public static bool CanStreamedLevelBeLoaded(string levelName)
        {
            return CanStreamedLevelBeLoadedByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);

        public static float GetStreamProgressForLevel(string levelName)
        {
            return GetStreamProgressForLevelByName(levelName);
        }

        // Levels are never streamed in this player: every name is complete.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetStreamProgressForLevelByName(string levelName);

        public static extern int streamedBytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Keeps the object (with everything it references) when the next level replaces the scene.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        // ---- running

        // Frames per second the player aims at; -1 (the start) lets the device choose.
        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Ends the player after the current frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        // Called from OnApplicationQuit to ask the player to keep running.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        // Saves the next presented frame as a PNG file in the documents folder, superSize times larger.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        public static void CaptureScreenshot(string filename)
        {
            CaptureScreenshot(filename, 0);
        }

        // ---- the player

        public static extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool isEditor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static bool isPlayer
        {
            get { return !isEditor; }
        }

        public static extern bool isWebPlayer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool webSecurityEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string webSecurityHostUrl
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern RuntimePlatform platform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // The engine's version ("3.5.2f2").
        public static extern string vezudVersion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // A version text as one comparable number.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetNumericVezudVersion(string version);

        // The numeric version of the engine that built the data.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetBuildVezudVersion();

        // ---- paths

        // The bundle's "Data" folder.
        public static extern string dataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // The data folder's "Raw" folder.
        public static extern string streamingAssetsPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // The folder kept across runs of the player.
        public static extern string persistentDataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // A folder the system may empty between runs.
        public static extern string temporaryCachePath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string absoluteURL
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static string absoluteUrl
        {
            get { return absoluteURL; }
        }

        public static extern string srcValue
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern NetworkReachability internetReachability
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern SystemLanguage systemLanguage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Opens a web address in the desktop's browser: http and https only; anything else is only logged.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);

        // ---- calls into the hosting page (only logged: this player has no page)

        // Calls the page's function with the arguments as script literals.
        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(BuildScriptInvocation(functionName, args));
        }

        // Runs the script text in the page; a missing final ';' is added.
        public static void ExternalEval(string script)
        {
            if (script.Length > 0 && script[script.Length - 1] != ';')
                script += ';';
            Internal_ExternalCall(script);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ExternalCall(string script);

        // Lists nested deeper than this (a list that contains itself among them) are refused.
        const int kMaxScriptLiteralDepth = 64;

        internal static string BuildScriptInvocation(string functionName, object[] args)
        {
            StringBuilder text = new StringBuilder();
            text.Append(functionName);
            text.Append('(');
            for (int i = 0; i < args.Length; i++)
            {
                if (i != 0)
                    text.Append(',');
                AppendScriptLiteral(text, args[i], 0);
            }
            text.Append(')');
            text.Append(';');
            return text.ToString();
        }

        // The value as a literal of the page's script language: strings quoted and escaped, numbers in the
        // invariant culture, lists as arrays, anything else as the literal of its text.
        internal static string ObjectToScriptLiteral(object value)
        {
            StringBuilder text = new StringBuilder();
            AppendScriptLiteral(text, value, 0);
            return text.ToString();
        }

        static void AppendScriptLiteral(StringBuilder text, object value, int depth)
        {
            if (value == null)
            {
                text.Append("null");
                return;
            }
            Type type = value.GetType();
            if (type == typeof(string))
            {
                AppendStringLiteral(text, (string)value);
            }
            else if (type == typeof(int) || type == typeof(short) || type == typeof(uint) || type == typeof(ushort) ||
                     type == typeof(byte) || type == typeof(float) || type == typeof(double))
            {
                text.Append(((IFormattable)value).ToString(null, CultureInfo.InvariantCulture));
            }
            else if (type == typeof(char))
            {
                // Otherwise a one-character string, so that a backslash or a line feed is escaped too.
                if ((char)value == '"')
                    text.Append("\"\\\"\"");
                else
                    AppendStringLiteral(text, value.ToString());
            }
            else if (value is IList)
            {
                if (depth >= kMaxScriptLiteralDepth)
                    throw new ArgumentException("Lists nested deeper than " + kMaxScriptLiteralDepth +
                                                " cannot be passed to the page");
                IList list = (IList)value;
                text.Append("(Array.of(");
                for (int i = 0; i < list.Count; i++)
                {
                    if (i != 0)
                        text.Append(", ");
                    AppendScriptLiteral(text, list[i], depth + 1);
                }
                text.Append("))");
            }
            else
            {
                AppendStringLiteral(text, value.ToString());
            }
        }

        static void AppendStringLiteral(StringBuilder text, string value)
        {
            text.Append('"');
            text.Append(value.Replace("\\", "\\\\").Replace("\"", "\\\"").Replace("\n", "\\n"));
            text.Append('"');
        }

        // ---- log callback

        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        static LogCallback s_LogCallbackHandler = null;

        // The callback receives every engine log entry of the main thread; null removes it.
        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallbackHandler = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        // The callback receives the entries of every thread, on the thread that logs.
        public static void RegisterLogCallbackThreaded(LogCallback handler)
        {
            s_LogCallbackHandler = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetLogCallbackDefined(bool defined, bool threaded);

        // ---- user authorization

        // Done once the user answered; yield it from a coroutine to wait.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(UserAuthorization mode);

        public static UserAuthorization GetUserAuthorizationRequestMode()
        {
            return (UserAuthorization)GetUserAuthorizationRequestMode_Internal();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetUserAuthorizationRequestMode_Internal();

        // The dialog's answer to the open request.
        public static void ReplyToUserAuthorizationRequest(bool reply)
        {
            ReplyToUserAuthorizationRequest(reply, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);

        // Mode 0 dereferences null, 1 logs a fatal error, 2 aborts; other modes do nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CommitSuicide(int mode);

        // Called by the engine for every log entry while a callback is defined.
        static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            LogCallback handler = s_LogCallbackHandler;
            if (handler != null)
                handler(logString, stackTrace, type);
        }
    }
}
