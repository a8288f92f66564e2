namespace VezudEngine
{
    // What Graphics.DrawTexture draws: a rectangle of a texture with borders kept at their pixel size.
    public struct InternalDrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }
}
