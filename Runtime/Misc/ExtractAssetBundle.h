#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Utilities/Types.h"

class AssetBundle;
class VezudWebStream;
class WWW;
struct AssetBundleScriptInfo;

// The asset bundle of a finished download, made once from its web stream and answered again after; null (with
// the reason logged) while the download runs or when the stream holds no bundle the player can read.
AssetBundle* ExtractAssetBundleFromWWW(WWW& download);
// The bundle of a stream's files, named in messages by name: the files open as memory streams, the bundle is
// read and checked against the player's classes and scripts; a bundle that fails is unloaded again.
AssetBundle* ExtractAssetBundle(VezudWebStream* stream, const std::string& name);

// True when every class the bundle was built with has the player's serialization hash (or one the build does
// not list); each mismatch is logged.
bool CheckAssetBundleClassCompatibility(const std::vector<std::pair<SInt32, UInt32>>& classes);
// True when every script the bundle references that the player has carries the same properties hash; each
// mismatch is logged.
bool CheckAssetBundleScriptCompatibility(const std::vector<AssetBundleScriptInfo>& scripts);
