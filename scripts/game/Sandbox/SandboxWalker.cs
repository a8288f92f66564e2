using System;
using System.Collections.Generic;
using VezudEngine;

// Walks its character controller along x under gravity: says when it first touches each collider, when it lands
// or leaves the ground, and where a wall stops it, with the frame of the level.
public class SandboxWalker : MonoBehaviour
{
    public float speed = 2;
    CharacterController controller;
    readonly HashSet<string> touched = new HashSet<string>();
    bool grounded;
    bool stopped;

    void Start()
    {
        controller = (CharacterController)GetComponent(typeof(CharacterController));
    }

    void Update()
    {
        float step = Time.deltaTime;
        CollisionFlags flags = controller.Move(new Vector3(speed * step, -5 * step, 0));
        if (controller.isGrounded != grounded)
        {
            grounded = controller.isGrounded;
            Say((grounded ? "grounded" : "off the ground") + " at y " + transform.position.y.ToString("0.00"));
        }
        if (!stopped && (flags & CollisionFlags.Sides) != 0 && controller.velocity.x < 0.01f)
        {
            stopped = true;
            Say("stopped at x " + transform.position.x.ToString("0.00") + ", y " + transform.position.y.ToString("0.00"));
        }
    }

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        if (touched.Add(hit.collider.name))
            Say("hit " + hit.collider.name + " (normal y " + hit.normal.y.ToString("0.00") + ")");
    }

    void Say(string what)
    {
        Console.Write("Walker: " + what + " in frame " + SandboxPhysicsLog.levelFrame + "\n");
    }
}
