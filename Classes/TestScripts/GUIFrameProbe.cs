using VezudEngine;

// Draws a style made in code inside a clip region every repaint: a 40 x 30 orange block at (20, 10) in a region at
// (100, 50), so at (120, 60) on the screen. Frame 3's repaint leaves through ExitGUI with the region still pushed;
// frame 5's throws once.
public class GUIFrameProbe : MonoBehaviour
{
    GUIStyle m_Block;
    int m_Repaints;

    void OnGUI()
    {
        if (m_Block == null)
        {
            Texture2D texture = new Texture2D(4, 4);
            Color[] colors = new Color[16];
            for (int i = 0; i < colors.Length; i++)
                colors[i] = new Color(1F, 0.5F, 0F, 1F);
            texture.SetPixels(colors);
            texture.Apply();
            m_Block = new GUIStyle();
            m_Block.normal.background = texture;
        }
        Event current = Event.current;
        GUIClip.Push(new Rect(100F, 50F, 200F, 100F));
        if (current.type == EventType.Repaint)
        {
            m_Block.Draw(new Rect(20F, 10F, 40F, 30F), false, false, false, false);
            m_Repaints++;
            if (m_Repaints == 3)
                GUIUtility.ExitGUI();
            if (m_Repaints == 5)
                throw new System.InvalidOperationException("GUI probe failure at repaint 5");
        }
        GUIClip.Pop();
    }
}
