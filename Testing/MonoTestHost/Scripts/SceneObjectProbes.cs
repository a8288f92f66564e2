using System;
using System.Collections;
using VezudEngine;

namespace VezudTests
{
    // Calls every member of Object, Component, GameObject, the Transform's composites and the records on a loaded
    // scene (the boot scene: World with the children Player and Ground), cleaning up what it makes. Answers the
    // number of calls and the first thing that differed from what was expected.
    public static class SceneObjectProbe
    {
        static int s_Calls;
        static string s_Failure;

        static void Check(bool condition, string what)
        {
            s_Calls++;
            if (!condition && s_Failure == null)
                s_Failure = what;
        }

        static bool Raises<T>(Action action) where T : Exception
        {
            try
            {
                action();
                return false;
            }
            catch (T)
            {
                return true;
            }
        }

        public static string Run(GameObject world)
        {
            s_Calls = 0;
            s_Failure = null;
            Transform worldTransform = world.transform;
            GameObject player = worldTransform.Find("Player").gameObject;
            GameObject ground = worldTransform.Find("Ground").gameObject;
            Objects(world, player);
            Components(player.transform);
            GameObjects(world, player, ground);
            Transforms(player.transform, ground.transform);
            Records(ground.transform);
            return s_Calls + " calls" + (s_Failure != null ? ", failed: " + s_Failure : "");
        }

        static void Objects(GameObject world, GameObject player)
        {
            VezudEngine.Object obj = player;
            Check(obj.Equals(player.transform.gameObject), "Equals");
            Check(obj.GetHashCode() == obj.GetInstanceID(), "GetHashCode");
            Check(obj.GetInstanceID() != 0, "GetInstanceID");
            Check(obj.name == "Player", "name");
            obj.name = "Player";
            Check(obj.name == "Player", "set_name");
            obj.hideFlags = 0;
            Check(true, "hideFlags");
            Check(obj.ToString() == "Player (VezudEngine.GameObject)", "ToString");
            Check(obj, "op_Implicit");
            Check(obj == player && !(obj != player), "op_Equality");
            GameObject copy = (GameObject)VezudEngine.Object.Instantiate(player);
            Check(copy.name == "Player(Clone)", "Instantiate");
            GameObject placed = (GameObject)VezudEngine.Object.Instantiate(player, new Vector3(4, 0, 0), Quaternion.identity);
            Check(placed.transform.position == new Vector3(4, 0, 0), "Instantiate at");
            Check(Raises<ArgumentException>(delegate { VezudEngine.Object.Instantiate(null); }), "Instantiate null");
            VezudEngine.Object.DestroyImmediate(copy);
            Check(copy == null, "DestroyImmediate");
            VezudEngine.Object.DestroyImmediate(placed, false);
            Check(placed == null, "DestroyImmediate(obj, assets)");
            VezudEngine.Object.Destroy(null);
            VezudEngine.Object.Destroy(null, 1);
            VezudEngine.Object.DestroyObject(null);
            VezudEngine.Object.DestroyObject(null, 1);
            Check(true, "Destroy, DestroyObject");
            // The scene read straight from its file is persistent, so only made objects count as scene objects.
            GameObject made = new GameObject("Made");
            Check(Array.IndexOf(VezudEngine.Object.FindObjectsOfType(typeof(GameObject)), made) >= 0,
                  "FindObjectsOfType");
            Check(Array.IndexOf(VezudEngine.Object.FindSceneObjectsOfType(typeof(Transform)), made.transform) >= 0,
                  "FindSceneObjectsOfType");
            Check(VezudEngine.Object.FindObjectOfType(typeof(Transform)) != null, "FindObjectOfType");
            VezudEngine.Object.DestroyImmediate(made);
            VezudEngine.Object.DontDestroyOnLoad(null);
            Check(true, "DontDestroyOnLoad");
        }

        static void Components(Transform component)
        {
            Check(component.gameObject.name == "Player", "gameObject");
            Check(component.transform == component, "transform");
            Check(component.light == null && component.camera == null && component.renderer != null &&
                      component.rigidbody == null && component.collider == null && component.hingeJoint == null &&
                      component.audio == null && component.particleEmitter == null && component.animation == null &&
                      component.guiTexture == null && component.guiText == null,
                  "shortcuts");
            Check(component.GetComponent(typeof(Transform)) == component, "GetComponent(Type)");
            Check(component.GetComponent<Transform>() == component, "GetComponent<T>");
            Check(component.GetComponent("Transform") == component, "GetComponent(string)");
            Check(component.GetComponentInChildren(typeof(Transform)) == component, "GetComponentInChildren");
            Check(component.GetComponentInChildren<Transform>() == component, "GetComponentInChildren<T>");
            Check(component.GetComponents(typeof(Transform)).Length == 1, "GetComponents");
            Check(component.GetComponents<Transform>().Length == 1, "GetComponents<T>");
            // The player and its blob shadow.
            Check(component.GetComponentsInChildren(typeof(Transform)).Length == 2, "GetComponentsInChildren");
            Check(component.GetComponentsInChildren(typeof(Transform), true).Length == 2, "GetComponentsInChildren(b)");
            Check(component.GetComponentsInChildren<Transform>().Length == 2, "GetComponentsInChildren<T>");
            Check(component.GetComponentsInChildren<Transform>(true).Length == 2, "GetComponentsInChildren<T>(b)");
            component.SendMessage("Missing");
            component.SendMessage("Missing", 1);
            component.SendMessage("Missing", SendMessageOptions.DontRequireReceiver);
            component.SendMessage("Missing", 1, SendMessageOptions.DontRequireReceiver);
            component.BroadcastMessage("Missing");
            component.BroadcastMessage("Missing", 1);
            component.BroadcastMessage("Missing", SendMessageOptions.DontRequireReceiver);
            component.BroadcastMessage("Missing", 1, SendMessageOptions.DontRequireReceiver);
            Check(true, "SendMessage, BroadcastMessage");
        }

        static void GameObjects(GameObject world, GameObject player, GameObject ground)
        {
            GameObject made = new GameObject();
            Check(made.name == "New Game Object" && made.transform != null, "GameObject()");
            GameObject named = new GameObject("Named");
            GameObject withTypes = new GameObject("Typed", typeof(Camera));
            Check(named.name == "Named" && withTypes.camera != null, "GameObject(name, types)");
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            Check(cube.collider != null && cube.renderer != null, "CreatePrimitive");

            Check(player.tag == "Collectable" && player.CompareTag("Collectable"), "tag, CompareTag");
            named.tag = "Collectable";
            Check(GameObject.FindGameObjectsWithTag("Collectable").Length == 2, "set_tag, FindGameObjectsWithTag");
            Check(GameObject.FindWithTag("Collectable") != null && GameObject.FindGameObjectWithTag("Collectable") != null,
                  "FindWithTag");
            Check(Raises<VezudException>(delegate { player.CompareTag("Undefined"); }), "CompareTag undefined");

            Check(named.AddComponent("BoxCollider") != null, "AddComponent(string)");
            // No GUIElement can be added: the class is not registered, and is abstract once it is.
            Check(named.AddComponent(typeof(GUIElement)) == null, "AddComponent(Type) of a class it cannot add");
            Check(named.AddComponent<Camera>() != null, "AddComponent<T>");
            Check(named.GetComponent(typeof(Collider)) != null && named.GetComponent<Camera>() != null &&
                      named.GetComponent("Camera") != null,
                  "GetComponent");
            Check(world.GetComponentInChildren(typeof(Transform)) == world.transform &&
                      world.GetComponentInChildren<Transform>() == world.transform,
                  "GetComponentInChildren");
            Check(world.GetComponents(typeof(Component)).Length == world.GetComponents<Component>().Length,
                  "GetComponents");
            // The world, the player with its blob shadow, the ground.
            Check(world.GetComponentsInChildren(typeof(Transform)).Length == 4 &&
                      world.GetComponentsInChildren(typeof(Transform), true).Length == 4 &&
                      world.GetComponentsInChildren<Transform>().Length == 4 &&
                      world.GetComponentsInChildren<Transform>(true).Length == 4,
                  "GetComponentsInChildren");
            foreach (GameObject target in new GameObject[] { ground })
            {
                target.SendMessageUpwards("Missing");
                target.SendMessageUpwards("Missing", 1);
                target.SendMessageUpwards("Missing", SendMessageOptions.DontRequireReceiver);
                target.SendMessageUpwards("Missing", 1, SendMessageOptions.DontRequireReceiver);
                target.SendMessage("Missing");
                target.SendMessage("Missing", 1);
                target.SendMessage("Missing", SendMessageOptions.DontRequireReceiver);
                target.SendMessage("Missing", 1, SendMessageOptions.DontRequireReceiver);
                target.BroadcastMessage("Missing");
                target.BroadcastMessage("Missing", 1);
                target.BroadcastMessage("Missing", SendMessageOptions.DontRequireReceiver);
                target.BroadcastMessage("Missing", 1, SendMessageOptions.DontRequireReceiver);
            }
            Check(true, "messages");

            ground.active = false;
            Check(!ground.active, "active");
            ground.SetActiveRecursively(true);
            Check(ground.active, "SetActiveRecursively");
            ground.layer = 4;
            Check(ground.layer == 4, "layer");
            ground.layer = 0;
            Check(GameObject.Find("/World/Ground") == ground && GameObject.Find("/Ground") == null, "Find");
            ground.isStatic = true;
            Check(!ground.isStatic && !ground.isStaticBatchable, "isStatic");
            ground.StopAnimation();
            ground.PlayAnimation(null);
            Check(Raises<NullReferenceException>(delegate { ground.SampleAnimation(null, 0); }), "SampleAnimation");
            Check(ground.transform != null && ground.light == null && ground.camera == null && ground.renderer != null &&
                      ground.rigidbody == null && ground.collider == null && ground.hingeJoint == null &&
                      ground.audio == null && ground.particleEmitter == null && ground.animation == null &&
                      ground.guiTexture == null && ground.guiText == null && ground.constantForce == null &&
                      ground.networkView == null && ground.guiElement == null,
                  "shortcuts");

            foreach (GameObject gameObject in new GameObject[] { made, named, withTypes, cube })
                VezudEngine.Object.DestroyImmediate(gameObject);
        }

        static void Transforms(Transform player, Transform ground)
        {
            Vector3 position = player.position;
            Quaternion rotation = player.rotation;
            player.eulerAngles = new Vector3(0, 90, 0);
            Check((player.eulerAngles - new Vector3(0, 90, 0)).magnitude < 1e-3F, "eulerAngles");
            player.right = new Vector3(1, 0, 0);
            player.up = new Vector3(0, 1, 0);
            player.forward = new Vector3(0, 0, 1);
            Check(player.right == new Vector3(1, 0, 0) && player.up == new Vector3(0, 1, 0) &&
                      player.forward == new Vector3(0, 0, 1),
                  "right, up, forward");
            player.Translate(new Vector3(1, 0, 0));
            player.Translate(1, 0, 0);
            player.Translate(new Vector3(-1, 0, 0), Space.World);
            player.Translate(-1, 0, 0, Space.Self);
            player.Translate(new Vector3(1, 0, 0), ground);
            player.Translate(-1, 0, 0, (Transform)null);
            Check(player.position == position, "Translate");
            player.Rotate(new Vector3(0, 90, 0));
            player.Rotate(0, -90, 0);
            player.Rotate(new Vector3(0, 90, 0), Space.World);
            player.Rotate(0, -90, 0, Space.World);
            player.Rotate(new Vector3(0, 1, 0), 90);
            player.Rotate(new Vector3(0, 1, 0), -90, Space.World);
            Check(player.rotation == rotation, "Rotate");
            player.RotateAround(Vector3.zero, Vector3.up, 0);
            Check(player.position == position, "RotateAround");
            player.LookAt(ground);
            player.LookAt(null);
            player.LookAt(ground, Vector3.up);
            player.rotation = rotation;
            Check(player.rotation == rotation, "LookAt");
            int children = 0;
            foreach (Transform child in player.parent)
                children++;
            IEnumerator e = player.parent.GetEnumerator();
            e.Reset();
            Check(children == 2 && e.MoveNext() && (Transform)e.Current == player, "GetEnumerator");
        }

        static void Records(Transform ground)
        {
            BoneWeight a = new BoneWeight();
            a.weight0 = 1;
            a.boneIndex0 = 2;
            a.weight1 = a.weight2 = a.weight3 = 0;
            a.boneIndex1 = a.boneIndex2 = a.boneIndex3 = 0;
            BoneWeight b = a;
            Check(a.Equals(b) && a.GetHashCode() == b.GetHashCode() && a.weight0 == 1 && a.boneIndex0 == 2 &&
                      a.weight1 + a.weight2 + a.weight3 == 0 && a.boneIndex1 + a.boneIndex2 + a.boneIndex3 == 0,
                  "BoneWeight");
            Collision collision = new Collision();
            Check(collision.rigidbody == null && collision.collider == null && collision.contacts == null,
                  "Collision");
            ContactPoint contact = new ContactPoint();
            Check(contact.point == Vector3.zero && contact.otherCollider == null, "ContactPoint");
        }
    }
}
