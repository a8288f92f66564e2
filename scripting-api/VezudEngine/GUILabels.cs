namespace VezudEngine
{
    // The passive controls: labels (content and a tooltip), boxes and textured quads.
    public partial class GUI
    {
        public static void Label(Rect position, string text)
        {
            Label(position, GUIContent.Temp(text), skin.label);
        }

        public static void Label(Rect position, Texture image)
        {
            Label(position, GUIContent.Temp(image), skin.label);
        }

        public static void Label(Rect position, GUIContent content)
        {
            Label(position, content, skin.label);
        }

        public static void Label(Rect position, string text, GUIStyle style)
        {
            Label(position, GUIContent.Temp(text), style);
        }

        public static void Label(Rect position, Texture image, GUIStyle style)
        {
            Label(position, GUIContent.Temp(image), style);
        }

        // Drawn, and its tooltip recorded when the mouse is over it and inside the visible clip, on Repaint only.
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            Event evt = Event.current;
            if (evt.type != EventType.Repaint)
                return;
            style.Draw(position, content, false, false, false, false);
            string tip = content.tooltip;
            if (tip != null && tip != "" && position.Contains(evt.mousePosition) &&
                GUIClip.visibleRect.Contains(evt.mousePosition))
            {
                Vector2 p = GUIUtility.GUIToScreenPoint(new Vector2(position.x, position.y));
                SetMouseTooltip(tip, new Rect(p.x, p.y, position.width, position.height));
            }
        }

        public static void Box(Rect position, string text)
        {
            Box(position, GUIContent.Temp(text), skin.box);
        }

        public static void Box(Rect position, Texture image)
        {
            Box(position, GUIContent.Temp(image), skin.box);
        }

        public static void Box(Rect position, GUIContent content)
        {
            Box(position, content, skin.box);
        }

        public static void Box(Rect position, string text, GUIStyle style)
        {
            Box(position, GUIContent.Temp(text), style);
        }

        public static void Box(Rect position, Texture image, GUIStyle style)
        {
            Box(position, GUIContent.Temp(image), style);
        }

        // A passive control ID, drawn on Repaint; it consumes nothing.
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHash, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static void DrawTexture(Rect position, Texture image)
        {
            DrawTexture(position, image, ScaleMode.StretchToFill, true, 0F);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true, 0F);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0F);
        }

        // Stretched, cropped or fitted by the image's aspect (its own when 0); on Repaint only, no pass needed.
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend,
                                       float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            InternalDrawTextureArguments arguments;
            if (CalculateDrawTexture(position, image, scaleMode, alphaBlend, imageAspect, out arguments))
                Graphics.DrawTexture(ref arguments);
        }

        // The record of a DrawTexture; false for a scale mode that draws nothing.
        internal static bool CalculateDrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend,
                                                  float imageAspect, out InternalDrawTextureArguments arguments)
        {
            if (imageAspect == 0F)
                imageAspect = (float)image.width / (float)image.height;
            Material material = alphaBlend ? blendMaterial : blitMaterial;
            float rectAspect = position.width / position.height;
            arguments = new InternalDrawTextureArguments();
            arguments.texture = image;
            arguments.color = (Color32)s_Color;
            arguments.mat = material;
            switch (scaleMode)
            {
            case ScaleMode.StretchToFill:
                arguments.screenRect = position;
                arguments.sourceRect = new Rect(0F, 0F, 1F, 1F);
                return true;
            case ScaleMode.ScaleAndCrop:
                arguments.screenRect = position;
                if (imageAspect < rectAspect)
                {
                    float k = imageAspect / rectAspect;
                    arguments.sourceRect = new Rect(0F, (1F - k) * 0.5F, 1F, k);
                }
                else
                {
                    float k = rectAspect / imageAspect;
                    arguments.sourceRect = new Rect(0.5F - k * 0.5F, 0F, k, 1F);
                }
                return true;
            case ScaleMode.ScaleToFit:
                arguments.sourceRect = new Rect(0F, 0F, 1F, 1F);
                if (imageAspect < rectAspect)
                {
                    float k = imageAspect / rectAspect;
                    arguments.screenRect = new Rect(position.x + position.width * (1F - k) * 0.5F, position.y,
                                                    k * position.width, position.height);
                }
                else
                {
                    float k = rectAspect / imageAspect;
                    arguments.screenRect = new Rect(position.x, position.y + position.height * (1F - k) * 0.5F,
                                                    position.width, k * position.height);
                }
                return true;
            default:
                return false;
            }
        }

        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords)
        {
            DrawTextureWithTexCoords(position, image, texCoords, true);
        }

        // The part of the image the texture coordinates give, stretched into the rectangle.
        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.screenRect = position;
            arguments.texture = image;
            arguments.sourceRect = texCoords;
            arguments.color = (Color32)s_Color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            Graphics.DrawTexture(ref arguments);
        }
    }
}
