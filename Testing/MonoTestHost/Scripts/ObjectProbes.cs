using System;
using VezudEngine;

namespace VezudTests
{
    // Script calls of VezudEngine.Object, Component and GameObject, each answering what the script saw.
    public static class ObjectProbe
    {
        static string Flag(bool value)
        {
            return value ? "1" : "0";
        }

        public static string Describe(VezudEngine.Object obj)
        {
            return obj.ToString();
        }

        public static string Rename(VezudEngine.Object obj, string name)
        {
            obj.name = name;
            obj.hideFlags = HideFlags.DontSave;
            return obj.name;
        }

        public static object Clone(VezudEngine.Object original)
        {
            return VezudEngine.Object.Instantiate(original);
        }

        public static string CloneFails(VezudEngine.Object original)
        {
            try
            {
                VezudEngine.Object.Instantiate(original);
                return "no exception";
            }
            catch (NullReferenceException exception)
            {
                return exception.GetType().Name;
            }
        }

        // Placed at (1, 2, 3), turned 90 degrees about y.
        public static object InstantiateAt(VezudEngine.Object original)
        {
            Quaternion turn = new Quaternion();
            turn.y = 0.70710677F;
            turn.w = 0.70710677F;
            return VezudEngine.Object.Instantiate(original, new Vector3(1, 2, 3), turn);
        }

        public static string InstantiateNothing()
        {
            try
            {
                VezudEngine.Object.Instantiate(null);
                return "no exception";
            }
            catch (ArgumentException exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
        }

        // The destroyed object against null, then the live object against its twin.
        public static string Compare(VezudEngine.Object destroyed, VezudEngine.Object live, VezudEngine.Object twin)
        {
            return Flag(destroyed == null) + Flag(ReferenceEquals(destroyed, null)) + Flag(destroyed) +
                   Flag(destroyed.Equals(null)) + " " + Flag(live == twin) + Flag(live != twin) +
                   Flag(live.Equals(twin)) + Flag(live.GetHashCode() == twin.GetHashCode()) +
                   Flag(live.GetHashCode() == live.GetInstanceID()) + Flag(live == destroyed);
        }

        public static string KeepAcrossLevels(VezudEngine.Object obj)
        {
            VezudEngine.Object.DontDestroyOnLoad(obj);
            VezudEngine.Object.DontDestroyOnLoad(null);
            return "";
        }
    }

    public static class GameObjectProbe
    {
        public static object Find(string name)
        {
            return GameObject.Find(name);
        }

        public static string CompareTag(GameObject gameObject, string tag)
        {
            try
            {
                return gameObject.CompareTag(tag) ? "true" : "false";
            }
            catch (Exception exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
        }

        // Every member of an unattached component but gameObject raises.
        public static string Unattached(Component component)
        {
            string seen = component.gameObject == null ? "no game object;" : "game object;";
            try
            {
                seen += component.transform == null ? " null" : " transform";
            }
            catch (VezudException exception)
            {
                seen += " " + exception.Message;
            }
            return seen;
        }

        public static object Shortcut(GameObject gameObject, string name)
        {
            switch (name)
            {
                case "transform": return gameObject.transform;
                case "light": return gameObject.light;
                case "camera": return gameObject.camera;
                case "renderer": return gameObject.renderer;
                case "rigidbody": return gameObject.rigidbody;
                case "collider": return gameObject.collider;
                case "hingeJoint": return gameObject.hingeJoint;
                case "audio": return gameObject.audio;
                case "particleEmitter": return gameObject.particleEmitter;
                case "animation": return gameObject.animation;
                case "guiTexture": return gameObject.guiTexture;
                case "guiText": return gameObject.guiText;
                case "constantForce": return gameObject.constantForce;
                case "networkView": return gameObject.networkView;
                case "guiElement": return gameObject.guiElement;
            }
            return "unknown";
        }

        public static object ComponentShortcut(Component component, string name)
        {
            switch (name)
            {
                case "transform": return component.transform;
                case "light": return component.light;
                case "camera": return component.camera;
                case "renderer": return component.renderer;
                case "rigidbody": return component.rigidbody;
                case "collider": return component.collider;
                case "hingeJoint": return component.hingeJoint;
                case "audio": return component.audio;
                case "particleEmitter": return component.particleEmitter;
                case "animation": return component.animation;
                case "guiTexture": return component.guiTexture;
                case "guiText": return component.guiText;
            }
            return "unknown";
        }

        // The collider found in the hierarchy through each form: game object, its generic twin, the component's.
        public static string ColliderInChildren(GameObject root)
        {
            Component found = root.GetComponentInChildren(typeof(Collider));
            Collider typed = root.GetComponentInChildren<Collider>();
            Collider fromComponent = root.transform.GetComponentInChildren<Collider>();
            if (found == null)
                return (typed == null && fromComponent == null) ? "none" : "forms differ";
            return found == typed && found == fromComponent ? found.gameObject.name : "forms differ";
        }

        // The typed single forms answer null for nothing found, the array forms an empty array.
        public static string TypedForms(GameObject gameObject)
        {
            Component transform = gameObject.transform;
            return (gameObject.GetComponent<Camera>() == null) + " " + (transform.GetComponent<Camera>() == null) + " " +
                   (gameObject.GetComponentInChildren<Camera>() == null) + " " +
                   gameObject.GetComponents<Camera>().Length + " " + transform.GetComponents<Camera>().Length + " " +
                   gameObject.GetComponentsInChildren<Camera>().Length + " " +
                   (gameObject.GetComponents(typeof(Transform))[0] == transform) + " " +
                   (transform.GetComponent<Transform>() == transform);
        }

        public static object Create(string name)
        {
            return name == "(none)" ? new GameObject() : new GameObject(name, typeof(Camera));
        }

        public static object CreateCube()
        {
            return GameObject.CreatePrimitive(PrimitiveType.Cube);
        }

        // The state members: active, layer (and an out-of-range layer), static flags and the animation calls.
        public static string State(GameObject gameObject)
        {
            string seen = gameObject.active + " ";
            gameObject.active = false;
            seen += gameObject.active + " ";
            gameObject.SetActiveRecursively(true);
            seen += gameObject.active + " ";
            gameObject.layer = 8;
            gameObject.layer = 32;
            seen += gameObject.layer + " ";
            gameObject.isStatic = true;
            seen += gameObject.isStatic + " " + gameObject.isStaticBatchable;
            gameObject.StopAnimation();
            gameObject.PlayAnimation(null);
            try
            {
                gameObject.SampleAnimation(null, 0.5F);
                seen += " sampled";
            }
            catch (NullReferenceException)
            {
                seen += " NullReferenceException";
            }
            return seen;
        }
    }
}
