using System;
using System.Reflection;
using System.Runtime.InteropServices;
using VezudEngine;

namespace VezudTests
{
    [RequiredComponents(typeof(Camera))]
    public class RequirementBase : MonoBehaviour
    {
    }

    [RequiredComponents(typeof(Collider), null, typeof(Camera))]
    public class RequirementDerived : RequirementBase
    {
    }

    [EditModeScript]
    public class EditModeBase : MonoBehaviour
    {
    }

    public class EditModeDerived : EditModeBase
    {
    }

    // The records and attribute queries of the engine API, each answering what it saw.
    public static class RecordProbe
    {
        static string Names(Type[] types)
        {
            if (types == null)
                return "null";
            string names = "";
            foreach (Type type in types)
                names += (names.Length > 0 ? "," : "") + (type == null ? "null" : type.Name);
            return names;
        }

        static object Query(string method, Type klass)
        {
            Type helper = typeof(MonoBehaviour).Assembly.GetType("VezudEngine.AttributeHelperEngine");
            return helper.GetMethod(method).Invoke(null, new object[] { klass });
        }

        public static string Attributes()
        {
            string seen = "";
            foreach (Type klass in new Type[] { typeof(RequirementBase), typeof(RequirementDerived), typeof(Marked),
                                                typeof(EditModeDerived) })
                seen += Names((Type[])Query("GetRequiredComponents", klass)) + " " +
                        Query("CheckIsEditorScript", klass) + "; ";
            return seen;
        }

        static BoneWeight Weight(float w2, float w0)
        {
            BoneWeight weight = new BoneWeight();
            weight.weight0 = w0;
            weight.weight1 = 0.5F;
            weight.weight2 = w2;
            weight.weight3 = 0.25F;
            weight.boneIndex0 = 1;
            weight.boneIndex1 = 2;
            weight.boneIndex2 = -3;
            weight.boneIndex3 = 4;
            return weight;
        }

        // Pairs differing only in the sign of a zero weight (weight2, then weight0): equal, with hashes that differ
        // only through weight2; then a bone index, and an object of another type.
        public static string BoneWeights()
        {
            BoneWeight plus = Weight(0.0F, 0.75F);
            BoneWeight minus = Weight(-0.0F, 0.75F);
            BoneWeight plusFirst = Weight(0.5F, 0.0F);
            BoneWeight minusFirst = Weight(0.5F, -0.0F);
            BoneWeight otherBone = plus;
            otherBone.boneIndex3 = 5;
            return plus.Equals(minus) + " " + (plus.GetHashCode() == minus.GetHashCode()) + " " +
                   plusFirst.Equals(minusFirst) + " " + (plusFirst.GetHashCode() == minusFirst.GetHashCode()) + " " +
                   plus.Equals(otherBone) + " " + plus.Equals(new Vector4(0.75F, 0.5F, 0.0F, 0.25F));
        }

        static void Set(object record, string field, object value)
        {
            record.GetType().GetField(field, BindingFlags.Instance | BindingFlags.NonPublic).SetValue(record, value);
        }

        // A collision filled the way the engine fills it, with or without a rigid body.
        public static string Collisions(Collider collider, Rigidbody body)
        {
            Collision collision = new Collision();
            Set(collision, "m_Collider", collider);
            Set(collision, "m_Rigidbody", body);
            Set(collision, "m_Contacts", new ContactPoint[1]);
            return collision.transform.gameObject.name + " " + collision.gameObject.name + " " +
                   (collision.contacts == collision.contacts) + " " + collision.contacts.Length + " " +
                   (collision.collider == collider) + " " + (collision.rigidbody == body);
        }
    }
}
