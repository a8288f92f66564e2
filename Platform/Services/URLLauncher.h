#pragma once

#include <string>

// Opening a web address with the desktop's launcher program. Addresses come from outside (downloaded material,
// scripts), so only http and https addresses with a host and without control characters are accepted, and the
// launcher is started directly with the address as its one argument, never through a shell.

// Null for an acceptable address, else why it is refused.
const char* CheckURLForLaunch(const std::string& url);

// Starts launcher (a path, or a name looked up on PATH) with url as its only argument; the child is reaped in the
// background. False with the reason in error when it cannot be started. The address is not checked here.
bool SpawnURLLauncher(const std::string& launcher, const std::string& url, std::string& error);
