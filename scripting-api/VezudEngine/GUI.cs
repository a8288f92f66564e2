using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // The script-facing immediate-mode GUI. It keeps no instance state: everything lives in statics set up once
    // and shared by every control of every GUI pass. Controls live in further files of this partial class.
    //
    // Every control follows one protocol: CheckOnGUI first; a control ID from its kind's hint; the event type as
    // seen by that ID (interactive controls) or as filtered (passive ones); the hot control taken on a MouseDown
    // inside, kept through drags and given back on MouseUp; a consumed event marked Used; drawing on Repaint only.
    public partial class GUI
    {
        // In the order the class initialiser sets them (with the statics of GUISharedState.cs between them).
        private static bool s_Changed;
        private static Color s_Color = Color.white;
        private static Color s_BackgroundColor = Color.white;
        private static Color s_ContentColor = Color.white;
        private static bool s_Enabled = true;
        private static string s_ScriptTooltip = "";
        internal static string s_LastHoverTooltip = "";
        private static string s_MouseTooltip = "";

        // The control-kind hints: fixed for the process and distinct.
        internal static readonly int s_BoxHash = "Box".GetHashCode();
        internal static readonly int s_ButtonHash = "Button".GetHashCode();
        internal static readonly int s_ToggleHash = "Toggle".GetHashCode();
        internal static readonly int s_ButtonGridHash = "ButtonGrid".GetHashCode();

        // Zero or null until first written.
        private static GUISkin s_Skin;
        private static Rect s_TooltipRect;

        // The window whose function runs, -1 outside windows.
        internal static int currentWindowID = -1;

        public GUI()
        {
        }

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

        // Each colour setter pushes all three colours to the engine.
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

        // The tooltip under the mouse, else the one a script set, else the last one hovered.
        public static string tooltip
        {
            get
            {
                if (s_MouseTooltip != "")
                    return s_MouseTooltip;
                if (s_ScriptTooltip != "")
                    return s_ScriptTooltip;
                return s_LastHoverTooltip;
            }
            set
            {
                s_MouseTooltip = value;
                s_ScriptTooltip = value;
                s_LastHoverTooltip = value;
            }
        }

        internal static string mouseTooltip { get { return s_MouseTooltip; } }

        // The screen rectangle recorded with the mouse tooltip.
        internal static Rect tooltipRect { get { return s_TooltipRect; } set { s_TooltipRect = value; } }

        // A label's tooltip under the mouse.
        internal static void SetMouseTooltip(string tip, Rect screenRect)
        {
            s_MouseTooltip = tip;
            s_LastHoverTooltip = tip;
            s_TooltipRect = screenRect;
        }

        public static void SetNextControlName(string name)
        {
            GUIUtility.SetNextControlName(name);
        }

        public static string GetNameOfFocusedControl()
        {
            return GUIUtility.GetNameOfFocusedControl();
        }

        public static void FocusControl(string name)
        {
            GUIUtility.FocusNamedControl(name);
        }

        // The per-pass reset: white colours, enabled, no script or mouse tooltip (the last hovered one stays).
        internal static void ResetGlobalState()
        {
            s_Color = Color.white;
            s_BackgroundColor = Color.white;
            s_ContentColor = Color.white;
            enabled = true;
            s_ScriptTooltip = "";
            s_MouseTooltip = "";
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
