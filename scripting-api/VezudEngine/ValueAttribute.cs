using System;

namespace VezudEngine
{
    // Attaches one value to what it marks.
    public sealed class ValueAttribute : Attribute
    {
        public object m_Value;

        public ValueAttribute(object value)
        {
            m_Value = value;
        }
    }
}
