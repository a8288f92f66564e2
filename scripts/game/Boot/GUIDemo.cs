using System;
using VezudEngine;

// The boot scene's GUI controls in the game skin, at fixed rectangles down the left side above the panel: one method per group of controls. Presses and changes are written to the console.
public class GUIDemo : MonoBehaviour
{
    static readonly string[] kToolbarCells = { "A", "B", "C" };

    bool m_Sound;
    int m_Cell;
    string m_Name = "";
    string m_Password = "";
    float m_Volume = 2F;
    float m_Scroll;

    void OnGUI()
    {
        LabelsAndBoxes();
        Buttons();
        TogglesAndToolbars();
        FieldsSlidersAndScrollbars();
        WindowAndScrollView();
    }

    void LabelsAndBoxes()
    {
        GUI.Label(new Rect(4, 54, 120, 22), "GUIDemo");
        GUI.Box(new Rect(4, 78, 120, 24), "Box");
    }

    void Buttons()
    {
        if (GUI.Button(new Rect(4, 104, 56, 26), "Start"))
            Write("pressed Start");
        if (GUI.Button(new Rect(68, 104, 56, 26), "Stop"))
            Write("pressed Stop");
        GUI.RepeatButton(new Rect(4, 132, 120, 22), "Hold");
    }

    void TogglesAndToolbars()
    {
        bool sound = GUI.Toggle(new Rect(4, 156, 120, 22), m_Sound, "Sound");
        if (sound != m_Sound)
            Write("toggle Sound " + (sound ? "on" : "off"));
        m_Sound = sound;
        int cell = GUI.Toolbar(new Rect(4, 180, 120, 26), m_Cell, kToolbarCells);
        if (cell != m_Cell)
            Write("toolbar " + kToolbarCells[cell]);
        m_Cell = cell;
    }

    // The fields sit above the on-screen keyboard's area; a finished field is written, a password only by its length.
    void FieldsSlidersAndScrollbars()
    {
        bool changed = GUI.changed;
        GUI.changed = false;
        m_Name = GUI.TextField(new Rect(140, 60, 150, 26), m_Name, 24);
        if (GUI.changed)
            Write("typed " + m_Name);
        GUI.changed = false;
        m_Password = GUI.PasswordField(new Rect(140, 90, 150, 26), m_Password, '*', 16);
        if (GUI.changed)
            Write("typed a password of " + m_Password.Length + " characters");
        GUI.changed = changed;
        m_Volume = GUI.HorizontalSlider(new Rect(140, 124, 110, 16), m_Volume, 0F, 10F);
        GUI.Label(new Rect(256, 120, 86, 22), "Volume " + Mathf.RoundToInt(m_Volume));
        m_Scroll = GUI.VerticalScrollbar(new Rect(300, 60, 16, 56), m_Scroll, 20F, 0F, 100F);
    }

    // Laid out: a window with a label and a button that drags by any other point of it, and an area holding a
    // scroll view of more lines than it shows. The first line in view is written when it changes.
    static readonly string[] kLines = MakeLines();
    Rect m_Window = new Rect(140, 200, 150, 96);
    Vector2 m_ViewScroll;
    int m_FirstLine;

    static string[] MakeLines()
    {
        string[] lines = new string[12];
        for (int i = 0; i < lines.Length; i++)
            lines[i] = "Line " + (i + 1);
        return lines;
    }

    void WindowAndScrollView()
    {
        m_Window = GUILayout.Window(1, m_Window, DemoWindow, "Window");
        GUILayout.BeginArea(new Rect(340, 228, 136, 88));
        m_ViewScroll = GUILayout.BeginScrollView(m_ViewScroll);
        foreach (string line in kLines)
            GUILayout.Label(line);
        GUILayout.EndScrollView();
        GUILayout.EndArea();
        if (Event.current.type != EventType.Repaint)
            return;
        GUIStyle label = GUI.skin.label;
        float step = label.CalcHeight(new GUIContent(kLines[0]), 1000F) + Mathf.Max(label.margin.top, label.margin.bottom);
        int first = 1 + (int)(m_ViewScroll.y / step + 0.5F);
        if (first != m_FirstLine)
            Console.Write("GUIDemo scroll view: first line " + first + "\n");
        m_FirstLine = first;
    }

    void DemoWindow(int id)
    {
        GUILayout.Space(12);
        GUILayout.Label("Drag me");
        if (GUILayout.Button("Wave"))
            Write("pressed Wave");
        GUI.DragWindow();
    }

    static void Write(string text)
    {
        Console.Write("GUIDemo: " + text + "\n");
    }
}
