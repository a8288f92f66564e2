using System.Collections;
using VezudEngine;

// The boot scene's timed start: one coroutine that waits in each of the ways scripts wait, then a named
// delayed invoke. Each step logs one line, so a headless run shows where the frame resumed it.
public class BootSequence : MonoBehaviour
{
    public int framesToWait = 3;
    public float secondsToWait = 0.1f;

    IEnumerator Start()
    {
        Debug.Log("Boot: sequence started");
        for (int i = 0; i < framesToWait; i++)
            yield return null;
        Debug.Log("Boot: waited " + framesToWait + " frames");
        yield return new WaitForSeconds(secondsToWait);
        Debug.Log("Boot: waited " + secondsToWait + " seconds");
        yield return StartCoroutine(After("the fixed step", new WaitForFixedUpdate()));
        yield return StartCoroutine(After("the end of the frame", new WaitForEndOfFrame()));
        Invoke("Ready", 0);
    }

    IEnumerator After(string what, YieldInstruction wait)
    {
        yield return wait;
        Debug.Log("Boot: resumed after " + what);
    }

    void Ready()
    {
        Debug.Log("Boot: ready");
    }
}
