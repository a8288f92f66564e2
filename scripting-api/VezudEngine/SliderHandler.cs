using System;

namespace VezudEngine
{
    // Runs one slider or scrollbar trough for one GUI event: draws it, turns presses, drags and releases into a new
    // value and repeats page steps while the trough is held.
    internal struct SliderHandler
    {
        private readonly Rect position;
        private readonly float currentValue;
        private readonly float size;
        private readonly float start;
        private readonly float end;
        private readonly GUIStyle slider;
        private readonly GUIStyle thumb;
        private readonly bool horiz;
        private readonly int id;
        private Rect? m_ThumbRect;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle slider,
                             GUIStyle thumb, bool horiz, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horiz = horiz;
            this.id = id;
            m_ThumbRect = null;
        }

        public float Handle()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (CurrentEventType())
            {
            case EventType.MouseDown: return OnMouseDown();
            case EventType.MouseDrag: return OnMouseDrag();
            case EventType.MouseUp: return OnMouseUp();
            case EventType.Repaint: return OnRepaint();
            }
            return currentValue;
        }

        private float OnMouseDown()
        {
            if (!position.Contains(CurrentEvent().mousePosition) || IsEmptySlider())
                return currentValue;
            GUI.scrollTroughSide = 0;
            GUIUtility.hotControl = id;
            CurrentEvent().Use();
            if (ThumbSelectionRect().Contains(CurrentEvent().mousePosition))
            {
                StartDraggingWithValue(ClampedCurrentValue());
                return currentValue;
            }
            GUI.changed = true;
            if (SupportsPageMovements())
            {
                SliderState().isDragging = false;
                GUI.nextScrollStepTime = SystemClock.now.AddMilliseconds(250.0);
                GUI.scrollTroughSide = CurrentScrollTroughSide();
                return PageMovementValue();
            }
            float value = ValueForCurrentMousePosition();
            StartDraggingWithValue(value);
            return Clamp(value);
        }

        private float OnMouseDrag()
        {
            if (GUIUtility.hotControl != id)
                return currentValue;
            VezudEngine.SliderState state = SliderState();
            if (!state.isDragging)
                return currentValue;
            GUI.changed = true;
            CurrentEvent().Use();
            float delta = MousePosition() - state.dragStartPos;
            return Clamp(state.dragStartValue + delta / ValuesPerPixel());
        }

        private float OnMouseUp()
        {
            if (GUIUtility.hotControl == id)
            {
                CurrentEvent().Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        private float OnRepaint()
        {
            slider.Draw(position, GUIContent.none, id);
            thumb.Draw(ThumbRect(), GUIContent.none, id);
            if (GUIUtility.hotControl != id || !position.Contains(CurrentEvent().mousePosition) || IsEmptySlider())
                return currentValue;
            if (ThumbRect().Contains(CurrentEvent().mousePosition))
            {
                if (GUI.scrollTroughSide != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            if (SystemClock.now < GUI.nextScrollStepTime)
                return currentValue;
            if (CurrentScrollTroughSide() != GUI.scrollTroughSide)
                return currentValue;
            GUI.nextScrollStepTime = SystemClock.now.AddMilliseconds(30.0);
            if (SupportsPageMovements())
            {
                SliderState().isDragging = false;
                GUI.changed = true;
                return PageMovementValue();
            }
            return ClampedCurrentValue();
        }

        private EventType CurrentEventType()
        {
            return CurrentEvent().GetTypeForControl(id);
        }

        private Event CurrentEvent()
        {
            return Event.current;
        }

        private bool IsEmptySlider()
        {
            return start == end;
        }

        private bool SupportsPageMovements()
        {
            return size != 0F && GUI.usePageScrollbars;
        }

        private float MinValue()
        {
            return Mathf.Min(start, end);
        }

        private float MaxValue()
        {
            return Mathf.Max(start, end) - size;
        }

        private float Clamp(float value)
        {
            return Mathf.Clamp(value, MinValue(), MaxValue());
        }

        private float ClampedCurrentValue()
        {
            return Clamp(currentValue);
        }

        private float MousePosition()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            return horiz ? mouse.x - position.x : mouse.y - position.y;
        }

        private float ThumbSize()
        {
            if (horiz)
                return thumb.fixedWidth != 0F ? thumb.fixedWidth : thumb.padding.horizontal;
            return thumb.fixedHeight != 0F ? thumb.fixedHeight : thumb.padding.vertical;
        }

        // Values per pixel along the trough; an empty slider has none, so its thumb sits at the trough's start.
        private float ValuesPerPixel()
        {
            if (IsEmptySlider())
                return 0F;
            if (horiz)
                return (position.width - slider.padding.horizontal - ThumbSize()) / (end - start);
            return (position.height - slider.padding.vertical - ThumbSize()) / (end - start);
        }

        private float ValueForCurrentMousePosition()
        {
            Rect thumbRect = ThumbRect();
            float half = (horiz ? thumbRect.width : thumbRect.height) * 0.5F;
            return (MousePosition() - half) / ValuesPerPixel() + start - size * 0.5F;
        }

        private float PageUpMovementBound()
        {
            return horiz ? ThumbRect().xMax - position.x : ThumbRect().yMax - position.y;
        }

        private int CurrentScrollTroughSide()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            float along = horiz ? mouse.x : mouse.y;
            float thumbAt = horiz ? ThumbRect().x : ThumbRect().y;
            return along > thumbAt ? 1 : -1;
        }

        private float PageMovementValue()
        {
            float value = currentValue;
            int sign = end >= start ? 1 : -1;
            if (MousePosition() > PageUpMovementBound())
                value += size * sign * 0.9F;
            else
                value -= size * sign * 0.9F;
            return Clamp(value);
        }

        private Rect ThumbRect()
        {
            if (!m_ThumbRect.HasValue)
                m_ThumbRect = horiz ? HorizontalThumbRect() : VerticalThumbRect();
            return m_ThumbRect.Value;
        }

        private Rect VerticalThumbRect()
        {
            float valuesPerPixel = ValuesPerPixel();
            RectOffset padding = slider.padding;
            if (start < end)
                return new Rect(position.x + padding.left,
                                (ClampedCurrentValue() - start) * valuesPerPixel + position.y + padding.top,
                                position.width - padding.horizontal, size * valuesPerPixel + ThumbSize());
            return new Rect(position.x + padding.left,
                            (ClampedCurrentValue() + size - start) * valuesPerPixel + position.y + padding.top,
                            position.width - padding.horizontal, size * -valuesPerPixel + ThumbSize());
        }

        private Rect HorizontalThumbRect()
        {
            float valuesPerPixel = ValuesPerPixel();
            RectOffset padding = slider.padding;
            if (start < end)
                return new Rect((ClampedCurrentValue() - start) * valuesPerPixel + position.x + padding.left,
                                position.y + padding.top, size * valuesPerPixel + ThumbSize(),
                                position.height - padding.vertical);
            return new Rect((ClampedCurrentValue() + size - start) * valuesPerPixel + position.x + padding.left,
                            position.y, size * -valuesPerPixel + ThumbSize(), position.height);
        }

        // The thumb, grown to at least 12 pixels each way about its middle so a thin one stays easy to hit.
        private Rect ThumbSelectionRect()
        {
            Rect rect = ThumbRect();
            const float kMinimum = 12F;
            if (rect.width < kMinimum)
            {
                rect.x -= (kMinimum - rect.width) / 2F;
                rect.width = kMinimum;
            }
            if (rect.height < kMinimum)
            {
                rect.y -= (kMinimum - rect.height) / 2F;
                rect.height = kMinimum;
            }
            return rect;
        }

        private void StartDraggingWithValue(float dragStartValue)
        {
            VezudEngine.SliderState state = SliderState();
            state.dragStartPos = MousePosition();
            state.dragStartValue = dragStartValue;
            state.isDragging = true;
        }

        private VezudEngine.SliderState SliderState()
        {
            return (VezudEngine.SliderState)GUIUtility.GetStateObject(typeof(VezudEngine.SliderState), id);
        }
    }
}
