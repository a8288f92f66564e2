using System;
using VezudEngine;

// Says on the console what its game object starts to touch, at how many points, and when its joint breaks, with
// the frame of the level.
public class SandboxContacts : MonoBehaviour
{
    void OnCollisionEnter(Collision collision)
    {
        Console.Write("Collision: " + name + " touched " + collision.gameObject.name + " at " +
                          collision.contacts.Length + " point(s) in frame " + SandboxPhysicsLog.levelFrame + "\n");
    }

    void OnJointBreak(float impulse)
    {
        Console.Write("Joint: " + name + "'s joint broke in frame " + SandboxPhysicsLog.levelFrame + "\n");
    }
}
