using System;
using VezudEngine;

// The boot scene's GUI controls in the game skin, at fixed rectangles down the left side above the panel: one method per group of controls. Presses and changes are written to the console.
public class GUIDemo : MonoBehaviour
{
    static readonly string[] kToolbarCells = { "A", "B", "C" };

    bool m_Sound;
    int m_Cell;

    void OnGUI()
    {
        LabelsAndBoxes();
        Buttons();
        TogglesAndToolbars();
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

    static void Write(string text)
    {
        Console.Write("GUIDemo: " + text + "\n");
    }
}
