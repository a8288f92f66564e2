using System;
using VezudEngine;

// Writes the ball's, the crate's and the paddle's positions every frame as the bits of their floats, so that runs
// can be compared exactly; after a number of frames it loads the level once more, which runs it again.
public class SandboxPhysicsLog : MonoBehaviour
{
    public Transform ball;
    public Transform crate;
    public Transform paddle;
    public int reloadAfter = 0;
    public static int levelFrame;
    static int run;

    void Start()
    {
        levelFrame = 0;
        ++run;
    }

    static string Bits(Transform target)
    {
        Vector3 p = target.position;
        return Bits(p.x) + " " + Bits(p.y) + " " + Bits(p.z);
    }

    static string Bits(float value)
    {
        return BitConverter.ToInt32(BitConverter.GetBytes(value), 0).ToString("X8");
    }

    void LateUpdate()
    {
        ++levelFrame;
        Console.Write("Physics: run " + run + " frame " + levelFrame + " ball " + Bits(ball) + " crate " + Bits(crate) +
                          " paddle " + Bits(paddle) + "\n");
        if (run == 1 && reloadAfter > 0 && levelFrame == reloadAfter)
            Application.LoadLevel(Application.loadedLevel);
    }
}
