using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // How a GUI control looks. The managed fields are the truth; every change is copied into the engine's style
    // record, which drawing and measuring read.
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        [NonSerialized]
        internal IntPtr m_Ptr;
        [SerializeField]
        private string m_Name;
        [SerializeField]
        private GUIStyleState m_Normal;
        [SerializeField]
        private GUIStyleState m_Hover;
        [SerializeField]
        private GUIStyleState m_Active;
        [SerializeField]
        private GUIStyleState m_Focused;
        [SerializeField]
        private GUIStyleState m_OnNormal;
        [SerializeField]
        private GUIStyleState m_OnHover;
        [SerializeField]
        private GUIStyleState m_OnActive;
        [SerializeField]
        private GUIStyleState m_OnFocused;
        [SerializeField]
        private RectOffset m_Border;
        [SerializeField]
        private RectOffset m_Padding;
        [SerializeField]
        private RectOffset m_Margin;
        [SerializeField]
        private RectOffset m_Overflow;
        [SerializeField]
        private Font m_Font;
        [SerializeField]
        private ImagePosition m_ImagePosition;
        [SerializeField]
        private TextAnchor m_Alignment;
        [SerializeField]
        private bool m_WordWrap;
        [SerializeField]
        private TextClipping m_Clipping;
        [SerializeField]
        private Vector2 m_ContentOffset;
        [SerializeField]
        private Vector2 m_ClipOffset;
        [SerializeField]
        private float m_FixedWidth;
        [SerializeField]
        private float m_FixedHeight;
        [SerializeField]
        private int m_FontSize;
        [SerializeField]
        private FontStyle m_FontStyle;
        [SerializeField]
        private bool m_StretchWidth;
        [SerializeField]
        private bool m_StretchHeight;

        private static GUIStyle s_None;
        internal static bool showKeyboardFocus = true;

        public GUIStyle()
        {
            MakeParts();
            Init();
            ApplyToCache();
        }

        public GUIStyle(GUIStyle other)
        {
            MakeParts();
            Init();
            m_Normal.CopyFrom(other.m_Normal);
            m_Hover.CopyFrom(other.m_Hover);
            m_Active.CopyFrom(other.m_Active);
            m_Focused.CopyFrom(other.m_Focused);
            m_OnNormal.CopyFrom(other.m_OnNormal);
            m_OnHover.CopyFrom(other.m_OnHover);
            m_OnActive.CopyFrom(other.m_OnActive);
            m_OnFocused.CopyFrom(other.m_OnFocused);
            m_Border.CopyFrom(other.m_Border);
            m_Padding.CopyFrom(other.m_Padding);
            m_Overflow.CopyFrom(other.m_Overflow);
            m_Margin.CopyFrom(other.m_Margin);
            m_Font = other.m_Font;
            m_ImagePosition = other.m_ImagePosition;
            m_Alignment = other.m_Alignment;
            m_WordWrap = other.m_WordWrap;
            m_Clipping = other.m_Clipping;
            m_ContentOffset = other.m_ContentOffset;
            m_ClipOffset = other.m_ClipOffset;
            m_FixedWidth = other.m_FixedWidth;
            m_FixedHeight = other.m_FixedHeight;
            m_FontSize = other.m_FontSize;
            m_FontStyle = other.m_FontStyle;
            m_StretchWidth = other.m_StretchWidth;
            m_StretchHeight = other.m_StretchHeight;
            m_Name = other.m_Name;
            ApplyToCache();
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        // Fresh states and offsets owned by this style; the copy constructor fills them from the other style.
        private void MakeParts()
        {
            m_Name = "";
            m_Normal = new GUIStyleState(this);
            m_Hover = new GUIStyleState(this);
            m_Active = new GUIStyleState(this);
            m_Focused = new GUIStyleState(this);
            m_OnNormal = new GUIStyleState(this);
            m_OnHover = new GUIStyleState(this);
            m_OnActive = new GUIStyleState(this);
            m_OnFocused = new GUIStyleState(this);
            m_Border = new RectOffset(this);
            m_Padding = new RectOffset(this);
            m_Margin = new RectOffset(this);
            m_Overflow = new RectOffset(this);
            m_Clipping = TextClipping.Clip;
            m_StretchWidth = true;
        }

        // The plain style of layouts and controls that have none.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        public string name { get { return m_Name; } set { m_Name = value; } }

        public GUIStyleState normal { get { return m_Normal; } set { m_Normal.CopyFrom(value); } }
        public GUIStyleState hover { get { return m_Hover; } set { m_Hover.CopyFrom(value); } }
        public GUIStyleState active { get { return m_Active; } set { m_Active.CopyFrom(value); } }
        public GUIStyleState focused { get { return m_Focused; } set { m_Focused.CopyFrom(value); } }
        public GUIStyleState onNormal { get { return m_OnNormal; } set { m_OnNormal.CopyFrom(value); } }
        public GUIStyleState onHover { get { return m_OnHover; } set { m_OnHover.CopyFrom(value); } }
        public GUIStyleState onActive { get { return m_OnActive; } set { m_OnActive.CopyFrom(value); } }
        public GUIStyleState onFocused { get { return m_OnFocused; } set { m_OnFocused.CopyFrom(value); } }
        public RectOffset border { get { return m_Border; } set { m_Border.CopyFrom(value); } }
        public RectOffset padding { get { return m_Padding; } set { m_Padding.CopyFrom(value); } }
        public RectOffset margin { get { return m_Margin; } set { m_Margin.CopyFrom(value); } }
        public RectOffset overflow { get { return m_Overflow; } set { m_Overflow.CopyFrom(value); } }

        public Font font { get { return m_Font; } set { m_Font = value; ApplyToCache(); } }
        public ImagePosition imagePosition { get { return m_ImagePosition; } set { m_ImagePosition = value; ApplyToCache(); } }
        public TextAnchor alignment { get { return m_Alignment; } set { m_Alignment = value; ApplyToCache(); } }
        public bool wordWrap { get { return m_WordWrap; } set { m_WordWrap = value; ApplyToCache(); } }
        public TextClipping clipping { get { return m_Clipping; } set { m_Clipping = value; ApplyToCache(); } }
        public Vector2 contentOffset { get { return m_ContentOffset; } set { m_ContentOffset = value; ApplyToCache(); } }
        public Vector2 clipOffset { get { return m_ClipOffset; } set { m_ClipOffset = value; ApplyToCache(); } }
        public float fixedWidth { get { return m_FixedWidth; } set { m_FixedWidth = value; ApplyToCache(); } }
        public float fixedHeight { get { return m_FixedHeight; } set { m_FixedHeight = value; ApplyToCache(); } }
        public int fontSize { get { return m_FontSize; } set { m_FontSize = value; ApplyToCache(); } }
        public FontStyle fontStyle { get { return m_FontStyle; } set { m_FontStyle = value; ApplyToCache(); } }
        public bool stretchWidth { get { return m_StretchWidth; } set { m_StretchWidth = value; ApplyToCache(); } }
        public bool stretchHeight { get { return m_StretchHeight; } set { m_StretchHeight = value; ApplyToCache(); } }

        public float lineHeight { get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); } }

        public bool isHeightDependantOnWidth
        {
            get { return m_FixedHeight == 0F && m_WordWrap && m_ImagePosition != ImagePosition.ImageOnly; }
        }

        // Copies the managed fields into the engine's record.
        public void ApplyToCache()
        {
            Internal_ApplyToCache(this);
        }

        // The re-apply that states, offsets and the script-field reader ask for.
        internal void Apply()
        {
            ApplyToCache();
        }

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            Internal_CalcSize(m_Ptr, content.text, content.image, out size);
            return size;
        }

        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content.text, content.image, width);
        }

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content.text, content.image, out minWidth, out maxWidth);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            ApplyToCache();
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content.text, content.image,
                                                          cursorStringIndex, out result);
            return result;
        }

        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            ApplyToCache();
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content.text, content.image,
                                                                ref cursorPixelPosition);
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.style = m_Ptr;
            arguments.position = position;
            Internal_Draw(ref arguments, null, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.image = content.image;
            arguments.style = m_Ptr;
            arguments.position = position;
            Internal_Draw(ref arguments, content.text, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        // Hovered and pressed only while a finger is down on the control; a touch over it is kept from the game.
        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            bool isHover, isActive, hasKeyboardFocus;
            ChooseState(position, controlID, out isHover, out isActive, out hasKeyboardFocus);
            Draw(position, content, isHover, isActive, on, hasKeyboardFocus);
        }

        // The flags a control is drawn with on this touch device.
        internal static void ChooseState(Rect position, int controlID, out bool isHover, out bool isActive,
                                         out bool hasKeyboardFocus)
        {
            bool inside = position.Contains(Event.current.mousePosition);
            bool touching = Internal_AnyTouchesOnScreen() && inside;
            bool clipped = touching && GUIClip.enabled;
            int hot = GUIUtility.hotControl;
            isHover = clipped && (hot == controlID || hot == 0);
            if (clipped)
                GUIUtility.mouseUsed = true;
            isActive = hot == controlID && GUI.enabled && touching;
            hasKeyboardFocus = GUIUtility.keyboardControl == controlID && GUI.enabled && showKeyboardFocus;
        }

        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            ApplyToCache();
            Color color = CursorColor(GUI.skin.settings, Time.realtimeSinceStartup - Internal_GetCursorFlashOffset());
            INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content.text, content.image, character, ref color);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            GUISettings settings = GUI.skin.settings;
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.style = m_Ptr;
            arguments.image = content.image;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor =
                CursorColor(settings, Time.realtimeSinceStartup - Internal_GetCursorFlashOffset());
            arguments.selectionColor = settings.selectionColor;
            bool isHover = position.Contains(Event.current.mousePosition);
            bool isActive = controlID == GUIUtility.hotControl;
            bool hasKeyboardFocus = controlID == GUIUtility.keyboardControl && showKeyboardFocus;
            Internal_DrawWithTextSelection(ref arguments, content.text, isHover, isActive, false, hasKeyboardFocus,
                                           drawSelectionAsComposition);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        // The cursor shows in the first half of each flash period after its last restart, always at speed 0.
        internal static Color CursorColor(GUISettings settings, float sinceRestart)
        {
            float speed = settings.cursorFlashSpeed;
            if (speed == 0F || sinceRestart % speed / speed < 0.5F)
                return settings.cursorColor;
            return new Color(0F, 0F, 0F, 0F);
        }

        public override string ToString()
        {
            return String.Format("GUIStyle '{0}'", m_Name);
        }

        // A style of the current skin by name; without a skin, the error style.
        public static implicit operator GUIStyle(string str)
        {
            if (GUISkin.current == null)
            {
                Debug.LogError("Unable to use a named GUIStyle without a current skin. Most likely you need to move " +
                               "your GUIStyle initialization code to OnGUI");
                return GUISkin.error;
            }
            return GUISkin.current.GetStyle(str);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ApplyToCache(GUIStyle self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDefaultFont(Font font);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Draw(ref Internal_DrawArguments arguments, string text, bool isHover,
                                                 bool isActive, bool on, bool hasKeyboardFocus);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawWithTextSelection(ref Internal_DrawWithTextSelectionArguments arguments,
                                                                  string text, bool isHover, bool isActive, bool on,
                                                                  bool hasKeyboardFocus,
                                                                  bool drawSelectionAsComposition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, string text,
                                                                     Texture image, int pos, ref Color cursorColor);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcSize(IntPtr target, string text, Texture image, out Vector2 ret);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_CalcHeight(IntPtr target, string text, Texture image, float width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcMinMaxWidth(IntPtr target, string text, Texture image,
                                                            out float minWidth, out float maxWidth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position,
                                                                                 string text, Texture image,
                                                                                 int cursorStringIndex,
                                                                                 out Vector2 ret);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position,
                                                                              string text, Texture image,
                                                                              ref Vector2 cursorPixelPosition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetLineHeight(IntPtr target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern float Internal_GetCursorFlashOffset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_AnyTouchesOnScreen();
    }
}
