using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // A texture showing a device camera's picture.
    public sealed class WebCamTexture : Texture
    {
        // The default camera, asked for frames of about this width, height and rate.
        public WebCamTexture(int requestedWidth, int requestedHeight, int requestedFPS)
        {
            Internal_CreateWebCamTexture(this, "", requestedWidth, requestedHeight, requestedFPS);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateWebCamTexture(WebCamTexture self, string device, int requestedWidth,
                                                                 int requestedHeight, float requestedFPS);

        public void Play()
        {
            INTERNAL_CALL_Play(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Play(WebCamTexture self);

        // The current frame's pixel; a zero colour while the camera is not running.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixel(int x, int y);
    }
}
