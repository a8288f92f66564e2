using System;
using VezudEngine;

// Counts the engine's log entries of the boot scene's first frames through the log callback, then writes the
// count on the console, which the engine's log receives.
public class BootLogCount : MonoBehaviour
{
    public int framesToCount = 20;

    int m_Entries;
    int m_Frames;
    bool m_Counting;

    void Awake()
    {
        Application.RegisterLogCallback(OnLog);
        m_Counting = true;
    }

    void OnLog(string message, string stackTrace, LogType type)
    {
        m_Entries++;
    }

    void Update()
    {
        if (!m_Counting || ++m_Frames < framesToCount)
            return;
        StopCounting();
        Console.Write("Boot: the log callback counted " + m_Entries + " entries in " + m_Frames + " frames" + "\n");
    }

    void OnDestroy()
    {
        StopCounting();
    }

    void StopCounting()
    {
        if (!m_Counting)
            return;
        m_Counting = false;
        Application.RegisterLogCallback(null);
    }
}
