#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Texture2D;
namespace Vezud
{
class Material;
}

// What the immediate-mode GUI draws with: the three built-in GUI materials and the 16 x 16 alpha texture that
// clips GUI content through eye-linear coordinates. Made on first use and kept for the process. Main thread.

// Backgrounds and images ("Internal-GUITextureClip.shader"); null without the built-in shader.
Vezud::Material* GetGUIClipMaterial();
// Images without their alpha ("Internal-GUITextureBlit.shader").
Vezud::Material* GetGUIBlitMaterial();
// Text ("Internal-GUITextureClipText.shader").
Vezud::Material* GetGUIClipTextMaterial();

// On the first call only: makes the clip texture and binds it in the global sheet as "_GUIClipTexture" with
// eye-linear coordinates through "_GUIClipTextureMatrix". Every GUI material runs it when it is made.
void InitializeGUIClipTexture();
Texture2D* GetGUIClipTexture();

// The matrix mapping positions inside the rectangle to the clip texture's opaque texels (0.0625 to 0.9375) and
// outside it to its transparent border. A rectangle without area maps every position to the border.
Matrix4x4f ComputeGUIClipTextureMatrix(const Rectf& rect);
// Stores the rectangle's matrix as the device's built-in "_GUIClipTextureMatrix".
void ApplyGUIClipTextureMatrix(const Rectf& rect);

// Forgets the materials and the clip texture (engine shutdown, tests that tear down their scene).
void CleanupGUIStyleResources();
