using VezudEngine;

namespace VezudBench
{
    // 100 labels and 100 buttons a pass, placed by the automatic layout or at rectangles worked out once.
    public static class GUILayoutBenchControls
    {
        public const int kPairs = 100;
        public static readonly string[] s_Texts = MakeTexts();
        static GUIStyle s_Label, s_Button;

        static string[] MakeTexts()
        {
            string[] texts = new string[kPairs];
            for (int i = 0; i < kPairs; i++)
                texts[i] = "Control " + i;
            return texts;
        }

        static GUIStyle Style(int padding, int margin, Color color)
        {
            GUIStyle style = new GUIStyle();
            style.padding.left = style.padding.right = padding;
            style.padding.top = style.padding.bottom = 1;
            style.margin.left = style.margin.right = margin;
            style.margin.top = style.margin.bottom = 1;
            style.normal.textColor = color;
            style.stretchWidth = false;
            return style;
        }

        public static GUIStyle label
        {
            get
            {
                if (s_Label == null)
                    s_Label = Style(2, 2, Color.white);
                return s_Label;
            }
        }

        public static GUIStyle button
        {
            get
            {
                if (s_Button == null)
                    s_Button = Style(4, 2, Color.yellow);
                return s_Button;
            }
        }

        public static int s_Pressed;
    }

    public class GUILayoutBenchScript : MonoBehaviour
    {
        void OnGUI()
        {
            GUIStyle label = GUILayoutBenchControls.label, button = GUILayoutBenchControls.button;
            string[] texts = GUILayoutBenchControls.s_Texts;
            for (int i = 0; i < GUILayoutBenchControls.kPairs; i++)
            {
                GUILayout.Label(texts[i], label);
                if (GUILayout.Button(texts[i], button))
                    GUILayoutBenchControls.s_Pressed++;
            }
        }
    }

    public class GUIFixedRectsBenchScript : MonoBehaviour
    {
        static Rect[] s_Rects;

        // The rectangles a stack of the same controls takes, worked out once.
        static Rect[] Rects()
        {
            string[] texts = GUILayoutBenchControls.s_Texts;
            Rect[] rects = new Rect[texts.Length * 2];
            float y = 0F;
            for (int i = 0; i < rects.Length; i++)
            {
                GUIStyle style = i % 2 == 0 ? GUILayoutBenchControls.label : GUILayoutBenchControls.button;
                Vector2 size = style.CalcSize(new GUIContent(texts[i / 2]));
                rects[i] = new Rect(2F, y, size.x, size.y);
                y += size.y + 1F;
            }
            return rects;
        }

        void OnGUI()
        {
            if (s_Rects == null)
                s_Rects = Rects();
            GUIStyle label = GUILayoutBenchControls.label, button = GUILayoutBenchControls.button;
            string[] texts = GUILayoutBenchControls.s_Texts;
            for (int i = 0; i < GUILayoutBenchControls.kPairs; i++)
            {
                GUI.Label(s_Rects[2 * i], texts[i], label);
                if (GUI.Button(s_Rects[2 * i + 1], texts[i], button))
                    GUILayoutBenchControls.s_Pressed++;
            }
        }
    }
}
