using System;
using System.Reflection;
using VezudEngine;

namespace VezudTests
{
    // Script calls into the physics world, bodies and colliders.
    public static class PhysicsProbe
    {
        static string Name(Collider collider)
        {
            return collider != null ? collider.gameObject.name : "null";
        }

        // hidden: a box on layer 2 at z 5; far: a box at z 1000; body: a rigidbody box at x 10.
        public static string Raycasts(GameObject hidden, GameObject far, GameObject body)
        {
            string result = "";
            RaycastHit hit;
            Ray forward = new Ray(Vector3.zero, new Vector3(0, 0, 1));
            if (!Physics.Raycast(forward, out hit) || Name(hit.collider) != "far")
                result += "default mask and distance hit " + Name(hit.collider) + "; ";
            else if (Math.Abs(hit.distance - 999.5f) > 0.01f || Math.Abs(hit.normal.z + 1) > 0.001f)
                result += "far hit at " + hit.distance + " normal " + hit.normal + "; ";
            if (hit.rigidbody != null || hit.transform != far.transform)
                result += "static hit names a body or another transform; ";
            if (!Physics.Raycast(forward, out hit, 100, -1) || Name(hit.collider) != "hidden")
                result += "every layer hit " + Name(hit.collider) + "; ";
            if (Physics.Raycast(forward, out hit, 4.0f) || hit.collider != null)
                result += "short ray hit " + Name(hit.collider) + "; ";
            if (Physics.Raycast(Vector3.zero, Vector3.zero, out hit, float.PositiveInfinity, -1) ||
                hit.collider != null)
                result += "zero direction hit; ";
            if (Physics.Linecast(new Vector3(0, 0, 5), new Vector3(0, 0, 5), out hit, -1))
                result += "empty line hit; ";
            if (!Physics.Linecast(new Vector3(0, 0, 2), new Vector3(0, 0, 6), out hit, -1) ||
                Math.Abs(hit.distance - 2.5f) > 0.01f)
                result += "line hit at " + hit.distance + "; ";
            RaycastHit[] all = Physics.RaycastAll(forward, float.PositiveInfinity, -1);
            if (all.Length != 2 || Name(all[0].collider) != "hidden" || Name(all[1].collider) != "far")
                result += "all hits " + all.Length + "; ";
            if (Physics.RaycastAll(forward).Length != 1)
                result += "all hits of the default mask; ";
            if (Physics.RaycastAll(new Ray(Vector3.zero, new Vector3(0, 1, 0))).Length != 0)
                result += "hits above; ";
            if (Physics.RaycastAll(Vector3.zero, new Vector3(0, 0, 1e-6f), 100, -1).Length != 0)
                result += "hits along a tiny direction; ";
            Ray right = new Ray(Vector3.zero, new Vector3(1, 0, 0));
            if (!Physics.Raycast(right, out hit) || hit.rigidbody == null ||
                hit.transform != body.transform || hit.rigidbody.gameObject != body)
                result += "body hit " + Name(hit.collider) + "; ";
            // A collider's own cast hands back the collider it was called on.
            Collider farCollider = far.GetComponent<Collider>();
            if (!farCollider.Raycast(forward, out hit, float.PositiveInfinity) || hit.collider != farCollider)
                result += "collider cast; ";
            if (body.GetComponent<Collider>().Raycast(forward, out hit, 100) || hit.collider != null)
                result += "collider cast beside the ray; ";
            if (new RaycastHit().textureCoord != Vector2.zero || new RaycastHit().transform != null)
                result += "empty hit; ";
            Vector3 gravity = Physics.gravity;
            Physics.gravity = new Vector3(0, -3, 0);
            if (Physics.gravity.y != -3)
                result += "gravity " + Physics.gravity + "; ";
            Physics.gravity = gravity;
            return result;
        }

        // body: a rigidbody box; kinematic: a kinematic one.
        public static string Bodies(GameObject bodyObject, GameObject kinematicObject)
        {
            string result = "";
            Rigidbody body = bodyObject.rigidbody;
            Rigidbody kinematic = kinematicObject.rigidbody;
            if (!kinematic.isKinematic || body.isKinematic)
                result += "kinematic flags; ";
            kinematic.AddForce(new Vector3(0, 0, 5), ForceMode.VelocityChange);
            kinematic.AddExplosionForce(50, kinematicObject.transform.position + new Vector3(0, -1, 0), 10);
            if (kinematic.velocity != Vector3.zero)
                result += "kinematic body moved by a force: " + kinematic.velocity + "; ";
            body.AddForce(new Vector3(0, 0, 5), ForceMode.VelocityChange);
            if (Math.Abs(body.velocity.z - 5) > 1e-4f)
                result += "velocity change " + body.velocity + "; ";
            body.velocity = new Vector3(1, 2, 3);
            body.angularVelocity = new Vector3(0, 1, 0);
            if (body.velocity != new Vector3(1, 2, 3) || body.angularVelocity != new Vector3(0, 1, 0))
                result += "velocities " + body.velocity + " " + body.angularVelocity + "; ";
            body.drag = 0.5f;
            body.angularDrag = 0.25f;
            if (body.drag != 0.5f || body.angularDrag != 0.25f || Math.Abs(body.mass - 1) > 1e-6f)
                result += "drag " + body.drag + " " + body.angularDrag + " mass " + body.mass + "; ";
            body.position = new Vector3(3, 4, 5);
            if (body.position != new Vector3(3, 4, 5))
                result += "position " + body.position + "; ";
            body.centerOfMass = new Vector3(0, 0.25f, 0);
            if (body.centerOfMass != new Vector3(0, 0.25f, 0))
                result += "centre of mass " + body.centerOfMass + "; ";
            body.angularVelocity = Vector3.zero;
            body.velocity = new Vector3(0, 0, 2);
            if (body.GetPointVelocity(new Vector3(0, 10, 0)) != new Vector3(0, 0, 2))
                result += "point velocity " + body.GetPointVelocity(new Vector3(0, 10, 0)) + "; ";
            body.freezeRotation = true;
            body.useGravity = false;
            body.WakeUp();
            DestroyedBodyRaises(ref result, bodyObject);
            return result;
        }

        static void DestroyedBodyRaises(ref string result, GameObject bodyObject)
        {
            Rigidbody body = bodyObject.rigidbody;
            GameObject.DestroyImmediate(body);
            result += ProbeChecks.Raises<NullReferenceException>(() => { float mass = body.mass; });
            result += ProbeChecks.Raises<NullReferenceException>(() => body.AddForce(Vector3.one));
        }

        // box: a box collider with a shared material named "Rubber"; sphere, capsule: their colliders.
        public static string Colliders(GameObject boxObject, GameObject sphereObject, GameObject capsuleObject)
        {
            string result = "";
            BoxCollider box = (BoxCollider)boxObject.collider;
            PhysicMaterial first = box.material;
            PhysicMaterial second = box.material;
            if (first != second || first.name != "Rubber (Instance)")
                result += "material " + first.name + " then " + second.name + "; ";
            first.bounciness = 0.5f;
            first.dynamicFriction = 0.1f;
            first.staticFriction = 0.2f;
            box.size = new Vector3(2, 4, 6);
            box.center = new Vector3(0, 1, 0);
            if (box.size != new Vector3(2, 4, 6) || box.center != new Vector3(0, 1, 0))
                result += "box " + box.size + " " + box.center + "; ";
            Bounds bounds = box.bounds;
            if (bounds.extents != new Vector3(1, 2, 3) || bounds.center != boxObject.transform.position + new Vector3(0, 1, 0))
                result += "bounds " + bounds.center + " " + bounds.extents + "; ";
            box.isTrigger = true;
            if (!box.isTrigger)
                result += "trigger; ";
            box.enabled = false;
            RaycastHit unused;
            if (box.enabled || box.Raycast(new Ray(boxObject.transform.position - new Vector3(0, 0, 10), new Vector3(0, 0, 1)), out unused, 100))
                result += "disabled collider; ";
            box.sharedMaterial = null;
            SphereCollider sphere = (SphereCollider)sphereObject.collider;
            sphere.radius = 2;
            sphere.center = new Vector3(1, 0, 0);
            if (sphere.radius != 2 || sphere.center != new Vector3(1, 0, 0))
                result += "sphere " + sphere.radius + "; ";
            if (sphere.attachedRigidbody != null)
                result += "static sphere has a body; ";
            CapsuleCollider capsule = (CapsuleCollider)capsuleObject.collider;
            capsule.radius = 0.25f;
            capsule.height = 3;
            capsule.direction = 2;
            capsule.center = new Vector3(0, 0, 1);
            if (capsule.radius != 0.25f || capsule.height != 3 || capsule.direction != 2 || capsule.center.z != 1)
                result += "capsule; ";
            if (capsule.attachedRigidbody == null)
                result += "capsule without its body; ";
            return result;
        }

        // mesh: a game object with a mesh collider of a mesh.
        public static string MeshColliders(GameObject meshObject)
        {
            string result = "";
            MeshCollider collider = (MeshCollider)meshObject.collider;
            if (collider.sharedMesh == null)
                result += "no mesh; ";
            collider.convex = true;
            collider.smoothSphereCollisions = true;
            if (!collider.convex || !collider.smoothSphereCollisions)
                result += "flags; ";
            collider.sharedMesh = null;
            if (collider.sharedMesh != null)
                result += "mesh after null; ";
            return result;
        }
    }

    // Script calls into joints: hinged carries a hinge joint, sprung a spring joint, other a rigidbody.
    public static class JointProbe
    {
        public static string Joints(GameObject hinged, GameObject sprung, GameObject other)
        {
            string result = "";
            HingeJoint hinge = hinged.hingeJoint;
            if (hinge == null || hinge.connectedBody != null)
                result += "hinge or its body; ";
            hinge.connectedBody = other.rigidbody;
            if (hinge.connectedBody != other.rigidbody)
                result += "connected body; ";
            hinge.anchor = new Vector3(0, 0.5f, 0);
            if (hinge.anchor != new Vector3(0, 0.5f, 0))
                result += "anchor " + hinge.anchor + "; ";
            hinge.connectedBody = null;
            SpringJoint spring = (SpringJoint)sprung.GetComponent(typeof(SpringJoint));
            spring.spring = 10;
            spring.damper = 1;
            spring.maxDistance = 2;
            GameObject.DestroyImmediate(spring);
            result += ProbeChecks.Raises<NullReferenceException>(() => spring.spring = 1);
            result += ProbeChecks.Raises<NullReferenceException>(() => { Vector3 a = spring.anchor; });
            return result;
        }
    }

    // Writes down the joint breaks its game object receives.
    public class JointBreakRecorder : MonoBehaviour
    {
        public static string log = "";

        void OnJointBreak(float impulse)
        {
            log += name + (impulse > 0 ? " broke;" : " broke without an impulse;");
        }

        public static string Take()
        {
            string taken = log;
            log = "";
            return taken;
        }
    }

    // Writes down the collisions its game object receives: "receiver<other rigidbody|collider, contacts, velocity
    // z, normal y, this collider".
    public class CollisionRecorder : MonoBehaviour
    {
        public static string log = "";

        static object Field(object target, string name)
        {
            return target.GetType().GetField(name, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(target);
        }

        void OnCollisionEnter(Collision collision)
        {
            ContactPoint contact = collision.contacts[0];
            Vector3 velocity = (Vector3)Field(collision, "m_RelativeVelocity");
            Vector3 normal = (Vector3)Field(contact, "m_Normal");
            Collider own = (Collider)Field(contact, "m_ThisCollider");
            log += name + "<" + (collision.rigidbody != null ? collision.rigidbody.name : "null") + "|" +
                   collision.collider.name + "," + collision.contacts.Length + "," +
                   (velocity.y > 0 ? "+" : "-") + "," + (normal.y > 0 ? "+" : "-") + "," + own.name + "," +
                   contact.otherCollider.name + ";";
        }

        public static string Take()
        {
            string taken = log;
            log = "";
            return taken;
        }
    }

    // Moves a controller from a script: the flags and grounded state of each move, its velocity, and the managed
    // exception of a destroyed controller.
    public static class ControllerProbe
    {
        public static string Controllers(GameObject walker)
        {
            CharacterController controller = (CharacterController)walker.GetComponent(typeof(CharacterController));
            string result = "";
            CollisionFlags flags = controller.Move(new Vector3(0.5f, -0.5f, 0));
            result += flags + " " + controller.isGrounded + " " + controller.velocity.x.ToString("0.00") + ";";
            flags = controller.Move(new Vector3(0, 0.25f, 0));
            result += flags + " " + controller.isGrounded + " " + controller.velocity.y.ToString("0.00") + ";";
            GameObject.DestroyImmediate(controller);
            result += ProbeChecks.Raises<NullReferenceException>(() => controller.Move(Vector3.zero));
            result += ProbeChecks.Raises<NullReferenceException>(() => { bool grounded = controller.isGrounded; });
            return result;
        }
    }

    // Writes down the controller hits its game object receives: "controller>collider body, point y, normal y,
    // direction x, length".
    public class ControllerHitRecorder : MonoBehaviour
    {
        public static string log = "";

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            log += hit.controller.name + ">" + hit.collider.name + " " + hit.gameObject.name + " " +
                   (hit.rigidbody != null ? hit.rigidbody.name : "null") + " " + hit.transform.name + "," +
                   hit.point.y.ToString("0.00") + "," + hit.normal.y.ToString("0.00") + "," +
                   hit.moveDirection.x.ToString("0.00") + "," + hit.moveLength.ToString("0.00") + ";";
        }

        public static string Take()
        {
            string taken = log;
            log = "";
            return taken;
        }
    }
}
