#pragma once

#include <string>

// Hands a web address to the desktop's launcher (the device-service settings name it): only http and https
// addresses with a host and without control characters, started with the address as the launcher's one argument.
// Refused addresses, and every address while headless, are only logged. Nothing is reported back.
void OpenURL(const std::string& url);
