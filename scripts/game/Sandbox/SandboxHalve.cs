using VezudEngine;

// A script filter: halves the sound of its game object's source, on the mixer thread.
public class SandboxHalve : MonoBehaviour
{
    void OnAudioFilterRead(float[] data, int channels)
    {
        for (int i = 0; i < data.Length; ++i)
            data[i] *= 0.5f;
    }
}
