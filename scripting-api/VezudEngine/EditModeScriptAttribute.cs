using System;

namespace VezudEngine
{
    // Marks a script class (and the classes derived from it) as one that runs in edit mode.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class EditModeScriptAttribute : Attribute
    {
        public EditModeScriptAttribute()
        {
        }
    }
}
