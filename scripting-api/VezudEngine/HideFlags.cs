namespace VezudEngine
{
    // Bits of an object's hide flags; DontSave keeps it out of saved data and of the scene object queries.
    public enum HideFlags
    {
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSave = 4,
        NotEditable = 8,
    }
}
