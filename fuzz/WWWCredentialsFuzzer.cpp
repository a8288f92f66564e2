// The split of a download URL into the URL without credentials, the user name and the password.

#include <cstddef>
#include <cstdint>
#include <string>

#include "PlatformDependent/dAvodaVovoru/iPhoneWWW.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string url(reinterpret_cast<const char*>(bytes), size);
    std::string user;
    std::string password;
    std::string stripped = iPhoneWWW::SplitCredentials(url, &user, &password);
    // Only the credentials and their "@" leave the URL, each at most 255 characters.
    if (user.size() > 255 || password.size() > 255 || stripped.size() > url.size())
        __builtin_trap();
    if (user.empty() && password.empty() && stripped != url && stripped.size() + 1 != url.size())
        __builtin_trap();
    return 0;
}
