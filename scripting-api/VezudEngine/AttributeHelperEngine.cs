using System;
using System.Collections.Generic;

namespace VezudEngine
{
    // The attribute queries the engine makes of script classes. Both walk from the class to its bases, stopping
    // before MonoBehaviour, and read each class's own attributes.
    internal static class AttributeHelperEngine
    {
        // The component types the class and its bases require, the class's own first; null for none. A direct
        // MonoBehaviour subclass with one attribute answers that attribute's three types as they are, nulls kept.
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> types = null;
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
                foreach (RequiredComponentsAttribute attribute in attributes)
                {
                    if (types == null && attributes.Length == 1 && klass.BaseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 };
                    if (types == null)
                        types = new List<Type>();
                    if (attribute.m_Type0 != null)
                        types.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        types.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        types.Add(attribute.m_Type2);
                }
            }
            return types != null ? types.ToArray() : null;
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
                if (klass.GetCustomAttributes(typeof(EditModeScriptAttribute), false).Length > 0)
                    return true;
            return false;
        }
    }
}
