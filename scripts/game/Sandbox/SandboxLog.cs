using System;
using VezudEngine;

// Says on the console that the Sandbox level runs, and which level the player loaded.
public class SandboxLog : MonoBehaviour
{
    void Start()
    {
        Console.WriteLine("Sandbox: running in level " + Application.loadedLevel + " (" + Application.loadedLevelName + ")");
    }
}
