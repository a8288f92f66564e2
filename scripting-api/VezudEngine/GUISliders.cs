namespace VezudEngine
{
    // Sliders, and scrollbars: a slider whose thumb has a size, between two arrow buttons that step the value
    // while held (at once, after 250 ms, then every 30 ms).
    public partial class GUI
    {
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider,
                                    skin.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue,
                                             GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Native, position);
            return Slider(position, value, 0F, leftValue, rightValue, slider, thumb, true, id);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue,
                                           GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Native, position);
            return Slider(position, value, 0F, topValue, bottomValue, slider, thumb, false, id);
        }

        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                   GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.CheckOnGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Handle();
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue)
        {
            GUISkin current = skin;
            return Scroller(position, value, size, leftValue, rightValue, current.horizontalScrollbar,
                            current.horizontalScrollbarThumb, current.horizontalScrollbarLeftButton,
                            current.horizontalScrollbarRightButton, true);
        }

        // The part styles are the skin's styles named after the scrollbar style.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue, GUIStyle style)
        {
            GUISkin current = skin;
            return Scroller(position, value, size, leftValue, rightValue, style,
                            current.GetStyle(style.name + "thumb"), current.GetStyle(style.name + "leftbutton"),
                            current.GetStyle(style.name + "rightbutton"), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            GUISkin current = skin;
            return Scroller(position, value, size, topValue, bottomValue, current.verticalScrollbar,
                            current.verticalScrollbarThumb, current.verticalScrollbarUpButton,
                            current.verticalScrollbarDownButton, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                              GUIStyle style)
        {
            GUISkin current = skin;
            return Scroller(position, value, size, topValue, bottomValue, style, current.GetStyle(style.name + "thumb"),
                            current.GetStyle(style.name + "upbutton"), current.GetStyle(style.name + "downbutton"),
                            false);
        }

        internal static float Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                                       GUIStyle slider, GUIStyle thumb, GUIStyle leftButton, GUIStyle rightButton,
                                       bool horiz)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Passive, position);
            Rect trough, minimum, maximum;
            if (horiz)
            {
                trough = new Rect(position.x + leftButton.fixedWidth, position.y,
                                  position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                minimum = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                maximum = new Rect(position.xMax - rightButton.fixedWidth, position.y, rightButton.fixedWidth,
                                   position.height);
            }
            else
            {
                trough = new Rect(position.x, position.y + leftButton.fixedHeight, position.width,
                                  position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                minimum = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                maximum = new Rect(position.x, position.yMax - rightButton.fixedHeight, position.width,
                                   rightButton.fixedHeight);
            }
            value = Slider(trough, value, size, leftValue, rightValue, slider, thumb, horiz, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float sign = leftValue < rightValue ? 1F : -1F;
            if (ScrollerRepeatButton(id, minimum, leftButton))
                value -= scrollStepSize * sign;
            if (ScrollerRepeatButton(id, maximum, rightButton))
                value += scrollStepSize * sign;
            if (wasMouseUp && Event.current.type == EventType.Used)
                s_ScrollControlID = 0;
            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        // An arrow of a scrollbar: true at the press's first Repaint, then once 250 ms have passed, then every 30 ms.
        internal static bool ScrollerRepeatButton(int scrollerID, Rect rect, GUIStyle style)
        {
            bool stepped = false;
            if (DoRepeatButton(rect, GUIContent.none, style, FocusType.Passive))
            {
                bool firstPress = s_ScrollControlID != scrollerID;
                s_ScrollControlID = scrollerID;
                if (firstPress)
                {
                    changed = true;
                    stepped = true;
                    nextScrollStepTime = SystemClock.now.AddMilliseconds(250.0);
                }
                else if (SystemClock.now >= nextScrollStepTime)
                {
                    changed = true;
                    stepped = true;
                    nextScrollStepTime = SystemClock.now.AddMilliseconds(30.0);
                }
                if (Event.current.type == EventType.Repaint)
                    InternalRepaintEditorWindow();
            }
            return stepped;
        }
    }
}
