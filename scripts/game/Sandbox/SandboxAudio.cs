using System;
using VezudEngine;

// Says on the console how long each of the level's sound clips is, and in which format it plays.
public class SandboxAudio : MonoBehaviour
{
    public AudioClip[] clips;

    void Start()
    {
        foreach (AudioClip clip in clips)
            Console.Write("Sound: clip " + clip.name + " is " + clip.length.ToString("0.000") + " s, " +
                              clip.frequency + " Hz, " + clip.channels + " channel(s), " + clip.samples + " samples" + "\n");
    }
}
