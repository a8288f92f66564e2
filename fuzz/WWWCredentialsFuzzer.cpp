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
    // Only the authority's credentials and their "@" leave the URL, each at most 255 characters.
    if (user.size() > 255 || password.size() > 255 || stripped.size() > url.size())
        __builtin_trap();
    if (stripped == url)
        return 0;
    size_t begin = url.find("://");
    if (begin == std::string::npos)
        __builtin_trap();
    begin += 3;
    std::string removed = url.substr(begin, url.size() - stripped.size());
    if (stripped != url.substr(0, begin) + url.substr(begin + removed.size()) || removed.back() != '@' ||
        removed.find_first_of("/?#") != std::string::npos)
        __builtin_trap();
    return 0;
}
