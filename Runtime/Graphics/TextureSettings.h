#pragma once

// The global texture switches the quality level sets; kept here until textures exist, which read them.
void SetGlobalAnisoMode(int mode);
int GetGlobalAnisoMode();
void SetGlobalTextureMipLimit(int limit);
int GetGlobalTextureMipLimit();
