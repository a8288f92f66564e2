// A text asset's text as scripts read it.

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// Each case stores bytes with SetScript and compares them with the text the probe reads back.
TEST(TextAssetBindings, TextEndsAtAZeroByteAndIsEmptyWhenNotUTF8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {std::string("before\0after", 12), "before"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad \xff\xfe bytes", ""},
        {"", ""},
    };
    for (const auto& [stored, read] : cases)
    {
        TextAsset* asset = ProduceObject<TextAsset>();
        asset->SetScript(stored, true);
        void* arguments[1] = {GetOrCreateScriptingWrapper(asset)};
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("TextAssetProbe", "TextOf", arguments), read) << stored;
        // Each case's asset is destroyed before the next one is produced.
        Object::DestroyLocked(asset);
    }
}
} // namespace
