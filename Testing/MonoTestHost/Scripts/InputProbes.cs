using System;
using System.Reflection;
using VezudEngine;

namespace VezudTests
{
    // What a script reads of the input module and the on-screen keyboard; the native test sets up the frame.
    // Each check returns "" or what differed.
    public static class InputProbe
    {
        static TouchScreenKeyboard s_Keyboard;

        static string Raises(Action call, string message)
        {
            try
            {
                call();
            }
            catch (VezudException exception)
            {
                return exception.Message == message ? "" : "message '" + exception.Message + "'; ";
            }
            return "no exception for '" + message + "'; ";
        }

        public static string ReadFrame()
        {
            string result = "";
            if (Input.touchCount != 1)
                result += "touch count " + Input.touchCount + "; ";
            Touch touch = Input.GetTouch(0);
            if (touch.fingerId != 0 || touch.phase != TouchPhase.Began || touch.position.x != 100 ||
                touch.position.y != 400 || touch.tapCount != 2 || touch.deltaPosition.x != 0)
                result += "touch " + touch.fingerId + " " + touch.phase + " " + touch.position.x + " " +
                          touch.position.y + " " + touch.tapCount + "; ";
            result += Raises(() => Input.GetTouch(1), "Index out of bounds.");
            result += Raises(() => Input.GetTouch(-1), "Index out of bounds.");
            Vector3 acceleration = Input.acceleration;
            if (acceleration.x != 0.5f || acceleration.y != 0 || acceleration.z != -0.75f)
                result += "acceleration " + acceleration.x + " " + acceleration.z + "; ";
            if (Input.deviceOrientation != DeviceOrientation.LandscapeLeft)
                result += "orientation " + Input.deviceOrientation + "; ";
            if (!Input.GetMouseButtonDown(0) || !Input.GetMouseButton(0) || Input.GetMouseButtonUp(0) ||
                !Input.GetKey(KeyCode.Mouse0) || Input.GetMouseButton(1))
                result += "mouse buttons; ";
            Vector3 mouse = Input.mousePosition;
            if (mouse.x != 100 || mouse.y != 400 || mouse.z != 0)
                result += "mouse position " + mouse.x + " " + mouse.y + "; ";
            if (!Input.GetButton("Fire1") || Input.GetButton("Fire2") || Input.GetAxis("nothing") != 0)
                result += "axes; ";
            if (Input.GetKey(KeyCode.None) || Input.GetKeyDown(KeyCode.None) || Input.GetKeyUp(KeyCode.None))
                result += "key 0; ";
            result += Raises(() => Input.GetKey((KeyCode)570), "Invalid KeyCode enum.");
            result += Raises(() => Input.GetKeyDown((KeyCode)570), "Invalid KeyCode enum.");
            if (Input.GetKeyDown(KeyCode.Joystick11Button19))
                result += "key 569; ";
            result += Raises(() => Input.GetKeyUp((KeyCode)(-3)), "Invalid KeyCode enum.");
            if (Input.inputString != "typed")
                result += "input string '" + Input.inputString + "'; ";
            // Out-of-range buttons are keys the input manager does not have.
            foreach (int button in new int[] {-400, 5000, -323, int.MaxValue, int.MinValue})
                if (Input.GetMouseButton(button) || Input.GetMouseButtonDown(button) || Input.GetMouseButtonUp(button))
                    result += "button " + button + "; ";
            Touch[] first = Input.touches;
            Touch[] second = Input.touches;
            if (first == second || first.Length != 1 || second.Length != 1 || first[0].position.x != 100 ||
                second[0].tapCount != 2 || first[0].phase != touch.phase)
                result += "touches; ";
            return result;
        }

        public static string NoTouches()
        {
            Touch[] first = Input.touches;
            Touch[] second = Input.touches;
            if (first == null || first.Length != 0 || Input.touchCount != 0)
                return "touches " + (first == null ? "null" : first.Length.ToString());
            return first == second ? "the same array twice" : "";
        }

        // The key codes and their values, one "name value" a line.
        public static string KeyCodes()
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            foreach (KeyCode key in Enum.GetValues(typeof(KeyCode)))
                text.Append(key).Append(' ').Append((int)key).Append('\n');
            return text.ToString();
        }

        public static object NewOldKeyboard()
        {
            return new iPhoneKeyboard();
        }

        // What the finalizer calls, twice.
        public static void DestroyTwice(iPhoneKeyboard keyboard)
        {
            MethodInfo destroy = typeof(iPhoneKeyboard).GetMethod("Destroy", BindingFlags.NonPublic | BindingFlags.Instance);
            destroy.Invoke(keyboard, null);
            destroy.Invoke(keyboard, null);
        }

        public static object OpenEveryFlag()
        {
            return TouchScreenKeyboard.Open("all", (TouchScreenKeyboardType)5, true, true, true, true, "hint");
        }

        public static object OpenShort()
        {
            return TouchScreenKeyboard.Open("short", TouchScreenKeyboardType.EmailAddress, false, true, false);
        }

        public static string OpenKeyboard()
        {
            TouchScreenKeyboard.hideInput = false;
            s_Keyboard = TouchScreenKeyboard.Open("abc", TouchScreenKeyboardType.EmailAddress, false, false, true, false,
                                                  "Mail");
            string result = "";
            if (!s_Keyboard.active || s_Keyboard.done)
                result += "state " + s_Keyboard.active + " " + s_Keyboard.done + "; ";
            if (s_Keyboard.text != "abc")
                result += "text '" + s_Keyboard.text + "'; ";
            s_Keyboard.text = "xyz";
            return result;
        }

        public static string KeyboardAfterReturn()
        {
            string result = "";
            if (!s_Keyboard.done || s_Keyboard.active)
                result += "state " + s_Keyboard.active + " " + s_Keyboard.done + "; ";
            if (s_Keyboard.text != "xyz!")
                result += "text '" + s_Keyboard.text + "'; ";
            s_Keyboard.active = true;
            if (s_Keyboard.done || !s_Keyboard.active)
                result += "reopened " + s_Keyboard.active + " " + s_Keyboard.done + "; ";
            s_Keyboard.active = false;
            s_Keyboard = null;
            return result;
        }
    }
}
