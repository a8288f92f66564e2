/*
 * Vets a web address as raw text and starts a launcher program with it. CheckURLForLaunch requires
 * no control characters, an http or https prefix in any letter case, and a non-empty host once
 * user info and port are cut off. SpawnURLLauncher does no checking of its own and leaves the
 * child to a background waiter.
 */
#include "Platform/Services/URLLauncher.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
// The prefix must be given in lower case, because only capitals in text are folded.
bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}
} // namespace

const char* CheckURLForLaunch(const std::string& url)
{
    if (url.empty())
        return "the address is empty";
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F)
            return "the address holds a control character";
    size_t authority = 0;
    if (StartsWithIgnoringCase(url, "http://"))
        authority = 7;
    else if (StartsWithIgnoringCase(url, "https://"))
        authority = 8;
    else
        return "only http and https addresses are opened";
    size_t end = url.find_first_of("/?#", authority);
    if (end == std::string::npos)
        end = url.size();
    std::string host = url.substr(authority, end - authority);
    const size_t at = host.rfind('@');
    if (at != std::string::npos)
        host.erase(0, at + 1);
    // A bracketed IPv6 host keeps its colons.
    if (!host.empty() && host[0] != '[')
    {
        const size_t colon = host.find(':');
        if (colon != std::string::npos)
            host.erase(colon);
    }
    if (host.empty())
        return "the address has no host";
    return nullptr;
}

bool SpawnURLLauncher(const std::string& launcher, const std::string& url, std::string& error)
{
    if (launcher.empty())
    {
        error = "no launcher program is set";
        return false;
    }
    std::string program = launcher;
    std::string argument = url;
    // posix_spawnp takes writable strings, so local copies are passed. The launcher is argv[0] and
    // the address is the only argument.
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int result = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (result != 0)
    {
        // posix_spawnp returns the error number rather than setting errno.
        error = std::string("cannot start ") + launcher + ": " + std::strerror(result);
        return false;
    }
    // A detached thread waits for the child so it does not remain a zombie. Waits interrupted by a
    // signal are retried.
    std::thread(
        [child]
        {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return true;
}
