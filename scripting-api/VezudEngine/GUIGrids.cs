using System;

namespace VezudEngine
{
    // Selection grids and toolbars: one control over a grid of button cells, returning the selected cell. A
    // toolbar is one row whose first, middle and last cells may have styles of their own, found by suffix.
    public partial class GUI
    {
        private const string kFirstSuffix = "left";
        private const string kMiddleSuffix = "mid";
        private const string kLastSuffix = "right";

        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, GUIContent.Temp(texts), skin.button);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, GUIContent.Temp(images), skin.button);
        }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents)
        {
            return Toolbar(position, selected, contents, skin.button);
        }

        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContent.Temp(texts), style);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContent.Temp(images), style);
        }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            FindStyles(ref style, out first, out middle, out last, kFirstSuffix, kMiddleSuffix, kLastSuffix);
            return DoButtonGrid(position, selected, contents, contents.Length, style, first, middle, last);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount)
        {
            return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount)
        {
            return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, GUIContent[] content, int xCount)
        {
            return SelectionGrid(position, selected, content, xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, style);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, style);
        }

        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount,
                                        GUIStyle style)
        {
            if (style == null)
                style = skin.button;
            return DoButtonGrid(position, selected, contents, xCount, style, style, style, style);
        }

        // The first, middle and last cell styles of a style: the skin's styles named after it with the suffixes,
        // the middle one standing in for a missing first or last, the style itself for a missing middle.
        internal static void FindStyles(ref GUIStyle style, out GUIStyle firstStyle, out GUIStyle midStyle,
                                        out GUIStyle lastStyle, string first, string mid, string last)
        {
            if (style == null)
                style = skin.button;
            string name = style.name;
            midStyle = skin.FindStyle(name + mid);
            if (midStyle == null)
                midStyle = style;
            firstStyle = skin.FindStyle(name + first);
            if (firstStyle == null)
                firstStyle = midStyle;
            lastStyle = skin.FindStyle(name + last);
            if (lastStyle == null)
                lastStyle = midStyle;
        }

        // The horizontal margins along a row of that many cells, each gap the larger of its neighbours' margins.
        internal static int CalcTotalHorizSpacing(int xCount, GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle,
                                                  GUIStyle lastStyle)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Mathf.Max(firstStyle.margin.right, lastStyle.margin.left);
            int inner = Mathf.Max(midStyle.margin.left, midStyle.margin.right);
            return Mathf.Max(firstStyle.margin.right, midStyle.margin.left) +
                   Mathf.Max(midStyle.margin.right, lastStyle.margin.left) + inner * (xCount - 3);
        }

        internal static int DoButtonGrid(Rect position, int selected, GUIContent[] contents, int xCount,
                                         GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            GUIUtility.CheckOnGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            int id = GUIUtility.GetControlID(s_ButtonGridHash, FocusType.Native, position);
            int rows = count / xCount;
            if (count % xCount != 0)
                rows++;
            float horizSpacing = (float)CalcTotalHorizSpacing(xCount, style, firstStyle, midStyle, lastStyle);
            float vertSpacing = (float)(Mathf.Max(style.margin.top, style.margin.bottom) * (rows - 1));
            float cellWidth = (position.width - horizSpacing) / (float)xCount;
            float cellHeight = (position.height - vertSpacing) / (float)rows;
            if (style.fixedWidth != 0F)
                cellWidth = style.fixedWidth;
            if (style.fixedHeight != 0F)
                cellHeight = style.fixedHeight;
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(evt.mousePosition))
                {
                    Rect[] rects = CalcMouseRects(position, count, xCount, cellWidth, cellHeight, style, firstStyle,
                                                  midStyle, lastStyle, false);
                    if (GetButtonGridMouseSelection(rects, evt.mousePosition, true) != -1)
                    {
                        GUIUtility.hotControl = id;
                        evt.Use();
                    }
                }
                return selected;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                    evt.Use();
                return selected;
            case EventType.MouseUp:
                if (GUIUtility.hotControl != id)
                    return selected;
                GUIUtility.hotControl = 0;
                evt.Use();
                Rect[] released = CalcMouseRects(position, count, xCount, cellWidth, cellHeight, style, firstStyle,
                                                 midStyle, lastStyle, false);
                int picked = GetButtonGridMouseSelection(released, evt.mousePosition, true);
                s_Changed = true;
                return picked;
            case EventType.Repaint:
                DrawButtonGrid(position, selected, contents, xCount, cellWidth, cellHeight, id, style, firstStyle,
                               midStyle, lastStyle);
                return selected;
            default:
                return selected;
            }
        }

        // The cells inside the grid's own clip, the selected one drawn last.
        private static void DrawButtonGrid(Rect position, int selected, GUIContent[] contents, int xCount,
                                           float cellWidth, float cellHeight, int id, GUIStyle style,
                                           GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            int count = contents.Length;
            GUIClip.Push(position);
            Rect local = new Rect(0F, 0F, position.width, position.height);
            Vector2 mouse = Event.current.mousePosition;
            bool isHot = GUIUtility.hotControl == id;
            Rect[] rects = CalcMouseRects(local, count, xCount, cellWidth, cellHeight, style, firstStyle, midStyle,
                                          lastStyle, false);
            int hover = GetButtonGridMouseSelection(rects, mouse, isHot);
            GUIUtility.mouseUsed = GUIUtility.mouseUsed || local.Contains(mouse);
            bool hoverAllowed = (GUIClip.enabled || isHot) && (isHot || GUIUtility.hotControl == 0);
            GUIStyle selectedStyle = null;
            for (int i = 0; i < count; i++)
            {
                GUIStyle cellStyle = CellStyle(i, count, style, firstStyle, midStyle, lastStyle);
                if (i == selected)
                {
                    selectedStyle = cellStyle;
                    continue;
                }
                cellStyle.Draw(rects[i], contents[i], i == hover && hoverAllowed, isHot && s_Enabled, false, false);
            }
            if (selected >= 0 && selected < count)
                selectedStyle.Draw(rects[selected], contents[selected], selected == hover && hoverAllowed,
                                   isHot || (selected == hover && GUIUtility.hotControl == 0), true, false);
            GUIClip.Pop(Event.current, Event.current.type);
        }

        // The style of a cell: first, middle or last along the whole grid, the main one for a single cell.
        internal static GUIStyle CellStyle(int i, int count, GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle,
                                           GUIStyle lastStyle)
        {
            GUIStyle result = i == 0 ? firstStyle : midStyle;
            if (i == count - 1)
                result = lastStyle;
            if (count == 1)
                result = style;
            return result;
        }

        // The cells of a grid, row by row, each pixel-rounded; gaps follow the neighbours' margins.
        internal static Rect[] CalcMouseRects(Rect position, int count, int xCount, float elemWidth, float elemHeight,
                                              GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle,
                                              GUIStyle lastStyle, bool addBorders)
        {
            int column = 0;
            float x = position.xMin;
            float y = position.yMin;
            GUIStyle current = count > 1 ? firstStyle : style;
            Rect[] rects = new Rect[count];
            for (int i = 0; i < count; i++)
            {
                Rect cell = new Rect(x, y, elemWidth, elemHeight);
                if (addBorders)
                    cell = current.margin.Add(cell);
                float left = Mathf.Round(cell.x);
                cell.width = Mathf.Round(cell.x + cell.width) - left;
                cell.x = left;
                rects[i] = cell;
                GUIStyle next = i == count - 2 ? lastStyle : midStyle;
                x += elemWidth + (float)Mathf.Max(current.margin.right, next.margin.left);
                current = next;
                column++;
                if (column >= xCount)
                {
                    column = 0;
                    y += elemHeight + (float)Mathf.Max(style.margin.top, style.margin.bottom);
                    x = position.xMin;
                }
            }
            return rects;
        }

        // The cell under the mouse; with findNearest the nearest one (the first on ties), else -1 outside all.
        internal static int GetButtonGridMouseSelection(Rect[] buttonRects, Vector2 mousePos, bool findNearest)
        {
            for (int i = 0; i < buttonRects.Length; i++)
                if (buttonRects[i].Contains(mousePos))
                    return i;
            if (!findNearest)
                return -1;
            float best = 10000000F;
            int nearest = -1;
            for (int i = 0; i < buttonRects.Length; i++)
            {
                Rect r = buttonRects[i];
                Vector2 clamped = new Vector2(Mathf.Clamp(mousePos.x, r.xMin, r.xMax),
                                              Mathf.Clamp(mousePos.y, r.yMin, r.yMax));
                float distance = (mousePos - clamped).sqrMagnitude;
                if (distance < best)
                {
                    nearest = i;
                    best = distance;
                }
            }
            return nearest;
        }
    }
}
