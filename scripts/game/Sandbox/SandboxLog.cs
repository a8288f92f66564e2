using System;
using VezudEngine;

// Says on the console that the Sandbox level runs, which level the player loaded, and the level's clips.
public class SandboxLog : MonoBehaviour
{
    public AnimationClip[] clips;
    public float pulse = 1;

    void Start()
    {
        Console.Write("Sandbox: running in level " + Application.loadedLevel + " (" + Application.loadedLevelName + ")" + "\n");
        if (clips == null)
            return;
        foreach (AnimationClip clip in clips)
            if (clip != null)
                Console.Write("Sandbox: clip " + clip.name + " is " + clip.length + " s long, wrap mode " + (int)clip.wrapMode + "\n");
    }
}
