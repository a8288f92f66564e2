#pragma once

// Script filters for the audio side: a behaviour whose script defines OnAudioFilterRead gets a custom unit,
// and each block the mixer pulls through it is handed to the script as a float array. Installed with the
// script behaviours' class.
void InstallMonoAudioFilterHooks();
void RemoveMonoAudioFilterHooks();
