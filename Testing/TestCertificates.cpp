/*
 * Generates TLS test certificates with OpenSSL from four P-256 keys: an authority that signs
 * itself, two server certificates it signs and one server certificate that signs itself. Each is
 * written as a PEM file, and each server certificate's private key is written beside it. Every
 * certificate is valid from an hour ago for one day. After writing, the certificates and keys are
 * freed whatever the outcome of the writes.
 */
#include "Testing/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace
{
EVP_PKEY* NewKey()
{
    return EVP_EC_gen("P-256");
}

// A certificate for the common name, with its alternative names, signed by the issuer (itself when null).
X509* NewCertificate(EVP_PKEY* key, const char* commonName, const char* altNames, bool authority, X509* issuer,
                     EVP_PKEY* issuerKey, long serial)
{
    X509* certificate = X509_new();
    // Version field 2 means X.509 v3, which the extensions below require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Starts one hour in the past so that a clock running slightly behind still accepts the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer the issuer name is the certificate's own subject, making it self-signed.
    X509_set_issuer_name(certificate, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The extension context uses the certificate itself as issuer when none is given.
    X509V3_set_ctx(&context, issuer != nullptr ? issuer : certificate, certificate, nullptr, nullptr, 0);
    // Only the authority is marked as a certificate authority, and that constraint is critical.
    const char* constraints = authority ? "critical,CA:TRUE" : "CA:FALSE";
    if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, constraints))
    {
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    if (altNames != nullptr)
        if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, altNames))
        {
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
    // Signs with the issuer's key, or with the certificate's own key when there is no issuer.
    X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    return certificate;
}

bool WritePair(const std::string& folder, const std::string& name, X509* certificate, EVP_PKEY* key)
{
    // PEM writers return 1 on success; a failed write makes the result false, but the file is
    // still closed.
    bool written = true;
    if (FILE* file = std::fopen((folder + "/" + name + ".pem").c_str(), "wb"))
    {
        written = PEM_write_X509(file, certificate) == 1 && written;
        std::fclose(file);
    }
    else
        return false;
    // The authority's private key is not written, only its certificate.
    if (key == nullptr)
        return written;
    if (FILE* file = std::fopen((folder + "/" + name + ".key").c_str(), "wb"))
    {
        written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1 && written;
        std::fclose(file);
    }
    else
        return false;
    return written;
}
} // namespace

bool WriteTestCertificates(const std::string& folder)
{
    EVP_PKEY* authorityKey = NewKey();
    EVP_PKEY* goodKey = NewKey();
    EVP_PKEY* wrongKey = NewKey();
    EVP_PKEY* selfKey = NewKey();
    if (authorityKey == nullptr || goodKey == nullptr || wrongKey == nullptr || selfKey == nullptr)
        return false;
    X509* authority = NewCertificate(authorityKey, "Test Authority", nullptr, true, nullptr, nullptr, 1);
    X509* good = NewCertificate(goodKey, "127.0.0.1", "IP:127.0.0.1", false, authority, authorityKey, 2);
    X509* wrong = NewCertificate(wrongKey, "other.example", "DNS:other.example", false, authority, authorityKey, 3);
    X509* self = NewCertificate(selfKey, "127.0.0.1", "IP:127.0.0.1", false, nullptr, nullptr, 4);
    // The && chain stops at the first failed write, so later files are not written then.
    bool written = WritePair(folder, "authority", authority, nullptr) && WritePair(folder, "good", good, goodKey) &&
                   WritePair(folder, "wronghost", wrong, wrongKey) && WritePair(folder, "self", self, selfKey);
    X509_free(authority);
    X509_free(good);
    X509_free(wrong);
    X509_free(self);
    EVP_PKEY_free(authorityKey);
    EVP_PKEY_free(goodKey);
    EVP_PKEY_free(wrongKey);
    EVP_PKEY_free(selfKey);
    return written;
}
