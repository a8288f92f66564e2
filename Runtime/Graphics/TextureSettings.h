#pragma once

// The global texture switches the quality level sets, and the level-of-detail settings; kept here until
// textures and level-of-detail groups exist, which read them.
void SetGlobalAnisoMode(int mode);
int GetGlobalAnisoMode();
void SetGlobalTextureMipLimit(int limit);
int GetGlobalTextureMipLimit();
void SetLODSettings(float bias, int maximumLevel);
float GetLODBias();
int GetLODMaximumLevel();
