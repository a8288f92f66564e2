using System;

namespace VezudEngine
{
    // A text tag on a member; its text form is the tag.
    public sealed class TextTagAttribute : Attribute
    {
        string m_Text;

        public TextTagAttribute(TextTagKind kind)
        {
            m_Text = kind.ToString();
        }

        public TextTagAttribute(string text)
        {
            m_Text = text;
        }

        public override string ToString()
        {
            return m_Text;
        }
    }
}
