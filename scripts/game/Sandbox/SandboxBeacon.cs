using System;
using VezudEngine;

// The Sandbox's beacon: its animation bobs it (layer 0), turns it (layer 1, faded in and out on a timer) and pulses
// the "pulse" field; it says on the console when it cross-fades and when the pulse's events reach it.
public class SandboxBeacon : MonoBehaviour
{
    public float pulse = 1;
    int m_Frame;

    void Start()
    {
        Animation beacon = GetComponent<Animation>();
        beacon["Spin"].layer = 1;
        beacon["Pulse"].layer = 2;
        beacon.Blend("Pulse", 1.0f, 0.0f);
        Console.Write("Beacon: playing " + (beacon.IsPlaying("Bob") ? "Bob" : "nothing") + " with " +
                          beacon.GetClipCount() + " clips" + "\n");
    }

    void Update()
    {
        ++m_Frame;
        if (m_Frame % 20 != 0)
            return;
        Animation beacon = GetComponent<Animation>();
        if (m_Frame % 40 == 20)
        {
            beacon.CrossFade("Spin", 0.2f);
            Console.Write("Beacon: cross-fade to Spin at frame " + m_Frame + Pose() + "\n");
        }
        else
        {
            beacon.Blend("Spin", 0.0f, 0.2f);
            Console.Write("Beacon: fade out Spin at frame " + m_Frame + Pose() + "\n");
        }
    }

    // The animated height and field.
    string Pose()
    {
        return ", height " + transform.localPosition.y.ToString("F2") + ", pulse " + pulse.ToString("F2");
    }

    void OnPulseStart()
    {
        Console.Write("Beacon: pulse starts at frame " + m_Frame + ", pulse " + pulse.ToString("F2") + "\n");
    }

    void OnPulseEnd(float value)
    {
        Console.Write("Beacon: pulse ends at frame " + m_Frame + " (" + value + "), pulse " + pulse.ToString("F2") + "\n");
    }
}
