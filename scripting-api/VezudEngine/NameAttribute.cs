using System;

namespace VezudEngine
{
    // Attaches a name to what it marks.
    public sealed class NameAttribute : Attribute
    {
        public string m_Name;

        public NameAttribute(string name)
        {
            m_Name = name;
        }
    }
}
