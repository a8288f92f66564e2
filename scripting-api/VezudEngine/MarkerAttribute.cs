using System;

namespace VezudEngine
{
    public sealed class MarkerAttribute : Attribute
    {
        public MarkerAttribute()
        {
        }
    }
}
