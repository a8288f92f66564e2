#pragma once

// Deletes every object that nothing reachable from the live scene, the game managers, objects kept by
// their hide flags or asset bundles refers to. No destroy messages are sent: file objects are read
// again on their next use through a reference. Main thread only.
void GarbageCollectSharedAssets(bool markScriptReferences);
