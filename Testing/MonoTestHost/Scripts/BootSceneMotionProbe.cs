using System;
using System.Collections;
using VezudEngine;
using Random = VezudEngine.Random;

namespace VezudTests
{
    // Calls every member of Transform, Time, Random, Gizmos and the keyboard classes on the built boot scene's
    // World (children Player and Ground). Answers "" or what went wrong; leaves the scene's poses as it found
    // them and logs one error (a refused time scale).
    public static class BootSceneMotionProbe
    {
        static string Check(bool ok, string what)
        {
            return ok ? "" : what + "; ";
        }

        static bool Near(Vector3 a, Vector3 b)
        {
            return Vector3.Distance(a, b) < 1e-3F;
        }

        static bool Near(Quaternion a, Quaternion b)
        {
            return Quaternion.Angle(a, b) < 0.05F;
        }

        public static string CallEveryMember(Transform world)
        {
            return TransformMembers(world) + TimeMembers() + RandomMembers() + GizmoMembers() + KeyboardMembers();
        }

        static string TransformMembers(Transform world)
        {
            string result = "";
            Transform player = world.Find("Player");
            Transform ground = world.FindChildByName("Ground");
            if (player == null || ground == null)
                return "the boot scene's children are missing; ";
            Vector3 position = player.localPosition;
            Quaternion rotation = player.localRotation;
            Vector3 scale = player.localScale;

            result += Check(player.parent == world && player.root == world && world.parent == null, "parent and root");
            result += Check(player.IsChildOf(world) && !world.IsChildOf(player), "IsChildOf");
            result += Check(world.childCount == 2 && world.GetChildCount() == 2 && world.GetChild(0) == player &&
                                world.GetChild(1) == ground, "children");
            try
            {
                world.GetChild(2);
                result += "GetChild at the count raised nothing; ";
            }
            catch (VezudException)
            {
            }
            int visited = 0;
            foreach (Transform child in world)
                visited += child == player || child == ground ? 1 : 100;
            result += Check(visited == 2, "enumerator visited " + visited);

            player.position = new Vector3(1, 2, 3);
            result += Check(Near(player.position, new Vector3(1, 2, 3)), "position");
            player.localPosition = new Vector3(0, 1, 0);
            result += Check(player.localPosition == new Vector3(0, 1, 0), "localPosition");
            player.rotation = Quaternion.Euler(0, 90, 0);
            result += Check(Near(player.rotation, Quaternion.Euler(0, 90, 0)), "rotation");
            player.localRotation = Quaternion.identity;
            result += Check(Near(player.localRotation, Quaternion.identity), "localRotation");
            player.localEulerAngles = new Vector3(0, 45, 0);
            result += Check(Near(player.localEulerAngles, new Vector3(0, 45, 0)), "localEulerAngles");
            player.eulerAngles = new Vector3(0, 30, 0);
            result += Check(Near(player.eulerAngles, new Vector3(0, 30, 0)), "eulerAngles");
            player.forward = new Vector3(1, 0, 0);
            result += Check(Near(player.forward, new Vector3(1, 0, 0)), "forward");
            player.right = new Vector3(0, 0, 1);
            result += Check(Near(player.right, new Vector3(0, 0, 1)), "right");
            player.up = new Vector3(0, 1, 0);
            result += Check(Near(player.up, new Vector3(0, 1, 0)), "up");
            player.localScale = new Vector3(2, 2, 2);
            result += Check(Near(player.lossyScale, Vector3.Scale(world.lossyScale, new Vector3(2, 2, 2))), "lossyScale");
            Vector3 local = new Vector3(0.5F, -1, 2);
            result += Check(Near(player.InverseTransformPoint(player.TransformPoint(local)), local) &&
                                Near(player.TransformPoint(local), player.localToWorldMatrix.MultiplyPoint3x4(local)) &&
                                Near(player.worldToLocalMatrix.MultiplyPoint3x4(player.TransformPoint(local)), local) &&
                                Near(player.InverseTransformPoint(1, 2, 3), player.InverseTransformPoint(new Vector3(1, 2, 3))),
                            "points");
            result += Check(Near(player.InverseTransformDirection(player.TransformDirection(local)), local) &&
                                Near(player.TransformDirection(0, 0, 1), player.forward) &&
                                Near(player.InverseTransformDirection(1, 0, 0), player.InverseTransformDirection(Vector3.right)),
                            "directions");

            player.rotation = Quaternion.identity;
            Vector3 before = player.position;
            player.Translate(1, 0, 0);
            player.Translate(new Vector3(0, 1, 0));
            player.Translate(0, 0, 1, Space.World);
            player.Translate(new Vector3(-1, 0, 0), Space.Self);
            player.Translate(0, -1, 0, world);
            player.Translate(new Vector3(0, 0, -1), (Transform)null);
            result += Check(Near(player.position, before), "translations");
            player.Rotate(0, 90, 0);
            player.Rotate(new Vector3(0, -90, 0));
            player.Rotate(0, 90, 0, Space.World);
            player.Rotate(new Vector3(0, -90, 0), Space.World);
            player.Rotate(Vector3.up, 90);
            player.Rotate(Vector3.up, -90, Space.World);
            player.RotateAround(player.position, Vector3.up, 30);
            player.RotateAround(player.position, Vector3.up, -30);
            player.RotateAroundLocal(Vector3.up, 0);
            result += Check(Near(player.rotation, Quaternion.identity) && Near(player.position, before), "rotations");
            player.LookAt(player.position + new Vector3(1, 0, 0));
            result += Check(Near(player.forward, new Vector3(1, 0, 0)), "LookAt(point)");
            player.LookAt(ground.position, Vector3.up);
            player.LookAt(ground);
            player.LookAt(ground, Vector3.up);
            player.LookAt((Transform)null);

            world.DetachChildren();
            result += Check(world.childCount == 0 && player.parent == null && ground.parent == null, "DetachChildren");
            player.parent = world;
            ground.parent = world;
            result += Check(world.childCount == 2 && world.GetChild(0) == player, "reparented");
            player.localPosition = position;
            player.localRotation = rotation;
            player.localScale = scale;
            return result;
        }

        static string TimeMembers()
        {
            string result = "";
            float scale = Time.timeScale;
            Time.timeScale = 2;
            result += Check(Time.timeScale == 2, "timeScale 2");
            Time.timeScale = 100;
            result += Check(Time.timeScale == 2, "timeScale 100 was stored");
            Time.timeScale = scale;
            result += Check(Time.time >= 0 && Time.deltaTime >= 0 && Time.smoothDeltaTime >= 0 &&
                                Time.fixedDeltaTime > 0 && Time.frameCount >= 0 && Time.realtimeSinceStartup >= 0,
                            "clock values");
            return result;
        }

        static string RandomMembers()
        {
            string result = "";
            for (int i = 0; i < 100; ++i)
            {
                float value = Random.value;
                float range = Random.Range(-1F, 1F);
                int whole = Random.Range(3, 0);
                result += Check(value >= 0 && value <= 1 && range >= -1 && range <= 1 && whole >= 1 && whole <= 3 &&
                                    Mathf.Abs(Random.onUnitSphere.magnitude - 1) < 1e-4F &&
                                    Random.insideUnitSphere.magnitude <= 1.0001F,
                                "draw " + i);
            }
            return result;
        }

        static string GizmoMembers()
        {
            Gizmos.color = new Color(0, 1, 0);
            Gizmos.matrix = Matrix4x4.identity;
            Gizmos.DrawLine(Vector3.zero, Vector3.one);
            Gizmos.DrawRay(Vector3.zero, Vector3.up);
            Gizmos.DrawSphere(Vector3.zero, 1);
            Gizmos.DrawWireCube(Vector3.zero, Vector3.one);
            Gizmos.DrawCube(Vector3.zero, Vector3.one);
            return "";
        }

        static string KeyboardMembers()
        {
            string result = "";
            TouchScreenKeyboard keyboard = TouchScreenKeyboard.Open("probe");
            keyboard.text = "typed";
            result += Check(keyboard.text == "typed", "keyboard text '" + keyboard.text + "'");
            keyboard.active = false;
            result += Check(!keyboard.active, "keyboard still active");
            bool done = keyboard.done;
            TouchScreenKeyboard.hideInput = false;
            TouchScreenKeyboard.autorotateToPortrait = true;
            TouchScreenKeyboard.autorotateToPortraitUpsideDown = true;
            TouchScreenKeyboard.autorotateToLandscapeLeft = true;
            TouchScreenKeyboard.autorotateToLandscapeRight = true;
            TouchScreenKeyboard other = TouchScreenKeyboard.Open("other", TouchScreenKeyboardType.Default, false, true,
                                                                 false, false, "placeholder");
            result += Check(other.text == "other", "second keyboard text '" + other.text + "'");
            other.active = false;
            result += Check(iPhoneSettings.generation >= 0, "generation");
            // The old handle owns no record here; its finalizer's call does nothing.
            Activator.CreateInstance(typeof(iPhoneKeyboard), true);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return result;
        }
    }
}
