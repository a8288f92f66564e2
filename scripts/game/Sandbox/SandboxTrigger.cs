using System;
using VezudEngine;

// Says on the console what enters the trigger volume, and in which frame of the level.
public class SandboxTrigger : MonoBehaviour
{
    void OnTriggerEnter(Collider other)
    {
        Console.Write("Trigger: " + other.name + " entered the trigger in frame " + SandboxPhysicsLog.levelFrame + "\n");
    }
}
