#pragma once

#include <string>

// Certificates made for one test: an authority and, in PEM files in the folder, a server certificate for
// 127.0.0.1 it signed (good.pem, good.key), one it signed for another host (wronghost.pem, wronghost.key) and
// one that signs itself (self.pem, self.key). The authority is in authority.pem. False when OpenSSL failed.
bool WriteTestCertificates(const std::string& folder);
