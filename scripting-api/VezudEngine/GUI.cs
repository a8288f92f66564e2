using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // The script-facing immediate-mode GUI: its per-pass state (skin, colours, enabled and changed flags, depth,
    // matrix) and the engine's window step. Controls live in further files of this partial class.
    public partial class GUI
    {
        private static bool s_Changed;
        private static Color s_Color = Color.white;
        private static Color s_BackgroundColor = Color.white;
        private static Color s_ContentColor = Color.white;
        private static bool s_Enabled = true;
        private static GUISkin s_Skin;

        // The window whose function runs, -1 outside windows.
        internal static int currentWindowID = -1;

        public static GUISkin skin
        {
            get
            {
                GUIUtility.CheckOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.CheckOnGUI();
                if (!value)
                    value = GUIUtility.GetDefaultSkin();
                s_Skin = value;
                if (value != null)
                    value.MakeCurrent();
            }
        }

        public static Color color
        {
            get { return s_Color; }
            set
            {
                s_Color = value;
                UpdateColors();
            }
        }

        public static Color backgroundColor
        {
            get { return s_BackgroundColor; }
            set
            {
                s_BackgroundColor = value;
                UpdateColors();
            }
        }

        public static Color contentColor
        {
            get { return s_ContentColor; }
            set
            {
                s_ContentColor = value;
                UpdateColors();
            }
        }

        public static bool enabled
        {
            get { return s_Enabled; }
            set
            {
                s_Enabled = value;
                Internal_SetEnabled(value);
            }
        }

        public static bool changed { get { return s_Changed; } set { s_Changed = value; } }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(Event.current, Event.current.type, value); }
        }

        // The per-pass reset: white colours, enabled.
        internal static void ResetGlobalState()
        {
            s_Color = Color.white;
            s_BackgroundColor = Color.white;
            s_ContentColor = Color.white;
            enabled = true;
            UpdateColors();
        }

        private static void UpdateColors()
        {
            Color c = s_Color, b = s_BackgroundColor, t = s_ContentColor;
            INTERNAL_CALL_Internal_UpdateColors(ref c, ref b, ref t);
        }

        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();

        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetEnabled(bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_UpdateColors(ref Color color, ref Color backgroundColor,
                                                                       ref Color contentColor);
    }
}
