using System.Globalization;
using VezudEngine;

// Logs, once a frame, what the input module and the on-screen keyboard report, so a headless run with scripted
// input shows frame by frame what a script sees.
public class InputFrameProbe : MonoBehaviour
{
    public string placeholder = "Name";

    int m_Frame;
    TouchScreenKeyboard m_Keyboard;

    static string Number(float value)
    {
        return value.ToString("0.###", CultureInfo.InvariantCulture);
    }

    static string Button(KeyCode key)
    {
        string state = Input.GetKey(key) ? "held" : "up";
        if (Input.GetKeyDown(key))
            state += "+down";
        if (Input.GetKeyUp(key))
            state += "+released";
        return state;
    }

    void Start()
    {
        m_Keyboard = TouchScreenKeyboard.Open("", TouchScreenKeyboardType.Default, false, false, false, false,
                                              placeholder);
    }

    void Update()
    {
        string line = "Probe " + m_Frame + ": touches " + Input.touchCount;
        for (int i = 0; i < Input.touchCount; i++)
        {
            Touch touch = Input.GetTouch(i);
            line += " [" + touch.fingerId + " " + touch.phase + " taps " + touch.tapCount + " at " +
                    Number(touch.position.x) + "," + Number(touch.position.y) + " moved " + Number(touch.deltaPosition.x) +
                    "," + Number(touch.deltaPosition.y) + "]";
        }
        Vector3 mouse = Input.mousePosition;
        Vector3 tilt = Input.acceleration;
        line += "; mouse " + Number(mouse.x) + "," + Number(mouse.y) + " 323 " + Button(KeyCode.Mouse0) + " 324 " + Button(KeyCode.Mouse1);
        line += "; tilt " + Number(tilt.x) + "," + Number(tilt.y) + "," + Number(tilt.z);
        line += "; keyboard '" + m_Keyboard.text + "'" + (m_Keyboard.active ? " active" : "") +
                (m_Keyboard.done ? " done" : "");
        if (Input.inputString != "")
            line += "; typed '" + Input.inputString + "'";
        line += "; device " + (int)Input.deviceOrientation;
        Debug.Log(line);
        m_Frame++;
    }

    void OnApplicationPause(bool paused)
    {
        Debug.Log("Probe " + m_Frame + ": OnApplicationPause " + paused);
    }
}
