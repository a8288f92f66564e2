using System.Reflection;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // Describes a loaded skin: each built-in style's name and the images of its states, "style:state=image".
    public static class GUISkinProbe
    {
        static readonly string[] kStates = { "normal", "hover", "active", "focused", "onNormal", "onHover", "onActive",
                                             "onFocused" };

        public static string Images(GUISkin skin)
        {
            StringBuilder text = new StringBuilder();
            skin.FindStyle("box");
            foreach (PropertyInfo property in typeof(GUISkin).GetProperties())
            {
                if (property.PropertyType != typeof(GUIStyle))
                    continue;
                GUIStyle style = (GUIStyle)property.GetValue(skin, null);
                foreach (string state in kStates)
                {
                    GUIStyleState value = (GUIStyleState)typeof(GUIStyle).GetProperty(state).GetValue(style, null);
                    if (value.background != null)
                        text.Append(style.name + ":" + state + "=" + value.background.name + " ");
                }
            }
            return text.ToString();
        }

        // The engine's record of the skin's button style.
        public static long ButtonRecord(GUISkin skin)
        {
            FieldInfo pointer = typeof(GUIStyle).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
            return ((System.IntPtr)pointer.GetValue(skin.button)).ToInt64();
        }
    }
}
