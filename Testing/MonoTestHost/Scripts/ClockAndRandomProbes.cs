using System;
using System.Reflection;
using VezudEngine;
using Random = VezudEngine.Random;

namespace VezudTests
{
    // Scripts reading the clock, drawing random numbers, drawing gizmos and reading the device settings.
    public static class ClockProbe
    {
        public static float[] Read()
        {
            return new float[] {Time.time, Time.deltaTime, Time.smoothDeltaTime, Time.fixedDeltaTime, Time.frameCount,
                                Time.realtimeSinceStartup, Time.timeScale};
        }

        public static float SetScale(float scale)
        {
            Time.timeScale = scale;
            return Time.timeScale;
        }
    }

    public static class RandomProbe
    {
        // value, Range(-2, 5), the int ranges, then onUnitSphere and insideUnitSphere, in this order of draws.
        public static float[] Draws(int[] ranges)
        {
            float[] result = new float[2 + ranges.Length / 2 + 6];
            int at = 0;
            result[at++] = Random.value;
            result[at++] = Random.Range(-2F, 5F);
            for (int i = 0; i + 1 < ranges.Length; i += 2)
                result[at++] = Random.Range(ranges[i], ranges[i + 1]);
            Vector3 on = Random.onUnitSphere;
            Vector3 inside = Random.insideUnitSphere;
            result[at++] = on.x; result[at++] = on.y; result[at++] = on.z;
            result[at++] = inside.x; result[at++] = inside.y; result[at++] = inside.z;
            return result;
        }

        public static int RangeInt(int min, int max)
        {
            return Random.Range(min, max);
        }
    }

    public static class DeviceProbe
    {
        // Every gizmo call is accepted and does nothing.
        public static string Gizmo()
        {
            Gizmos.color = new Color(1, 0, 0);
            Gizmos.matrix = new Matrix4x4();
            Gizmos.DrawLine(Vector3.zero, Vector3.one);
            Gizmos.DrawRay(Vector3.one, Vector3.zero);
            Gizmos.DrawSphere(Vector3.zero, 2);
            Gizmos.DrawWireCube(Vector3.zero, Vector3.one);
            Gizmos.DrawCube(Vector3.one, Vector3.one);
            return "";
        }

        public static int Generation()
        {
            return iPhoneSettings.generation;
        }

        // A handle holding the given record, destroyed twice: answers the pointer left after each.
        public static string DestroyKeyboardTwice(IntPtr record)
        {
            iPhoneKeyboard keyboard = (iPhoneKeyboard)Activator.CreateInstance(typeof(iPhoneKeyboard), true);
            FieldInfo pointer = typeof(iPhoneKeyboard).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
            pointer.SetValue(keyboard, record);
            MethodInfo destroy = typeof(iPhoneKeyboard).GetMethod("Destroy", BindingFlags.NonPublic | BindingFlags.Instance);
            destroy.Invoke(keyboard, null);
            string first = pointer.GetValue(keyboard).ToString();
            destroy.Invoke(keyboard, null);
            return first + " " + pointer.GetValue(keyboard);
        }
    }
}
