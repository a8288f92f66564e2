using System;

namespace VezudEngine
{
    internal static class AttributeHelperEngine
    {
        // The component types a script class and its bases require, the class's own first; null for none.
        public static Type[] GetRequiredComponents(Type klass)
        {
            System.Collections.Generic.List<Type> types = null;
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                foreach (RequireComponent attribute in klass.GetCustomAttributes(typeof(RequireComponent), false))
                {
                    if (types == null)
                        types = new System.Collections.Generic.List<Type>();
                    foreach (Type type in new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 })
                        if (type != null)
                            types.Add(type);
                }
            }
            return types != null ? types.ToArray() : null;
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }
    }
}
