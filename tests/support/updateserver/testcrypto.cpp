#include "tests/support/updateserver/testcrypto.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace UpdateServer {

namespace {

// Returns everything written to the memory BIO so far. QByteArray copies the bytes, so the result
// stays valid after the BIO is freed.
QByteArray ReadBio(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(length));
}

}  // namespace

// EVP_RSA_gen makes a fresh key pair of the given size on each construction; copying is deleted
// because the destructor frees mKey.
SigningKey::SigningKey(int bits) : mKey(EVP_RSA_gen(static_cast<unsigned int>(bits))) {}

SigningKey::~SigningKey() {
    EVP_PKEY_free(mKey);
}

// With der starting null, i2d_PUBKEY allocates the DER buffer itself. The bytes are copied into a
// QByteArray before OPENSSL_free releases that buffer, then hex-encoded in lower case.
QString SigningKey::publicKeyHex() const {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(mKey, &der);
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return QString::fromLatin1(bytes.toHex());
}

// Two-pass EVP_DigestSign: the first call, with a null buffer, only reports the largest possible
// signature length; the second fills the buffer and sets length to the real size, which the final
// resize applies. For a 2048-bit key both are 256 bytes.
QByteArray SigningKey::sign(const QByteArray& message) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 0;
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, mKey);
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.constData());
    EVP_DigestSign(context, nullptr, &length, bytes, static_cast<size_t>(message.size()));
    QByteArray signature(static_cast<qsizetype>(length), Qt::Uninitialized);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
                   static_cast<size_t>(message.size()));
    EVP_MD_CTX_free(context);
    signature.resize(static_cast<qsizetype>(length));
    return signature;
}

// Signs exactly the bytes it carries.
QByteArray SigningKey::packet(const QByteArray& body, const QByteArray& lineBreak) const {
    return packet(body, body, lineBreak);
}

// Signing one body and sending another gives a packet whose signature does not match its content.
// For a 2048-bit key and body "abc" the result is "ZAZI ", 512 hex digits, the line break, then
// "abc".
QByteArray SigningKey::packet(const QByteArray& body, const QByteArray& signedBody,
                              const QByteArray& lineBreak) const {
    return "ZAZI " + sign(signedBody).toHex() + lineBreak + body;
}

// The version value 2 stands for X.509 v3, which the extensions below need. Validity runs from an
// hour in the past to a day ahead, so a clock a little behind still accepts the certificate.
TlsIdentity MakeTlsIdentity() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(certificate, key, EVP_sha256());

    // The certificate and the private key go to memory as PEM and are parsed by Qt. The null
    // cipher and passphrase arguments leave the key unencrypted.
    BIO* certificateBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certificateBio, certificate);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    TlsIdentity identity{QSslCertificate(ReadBio(certificateBio), QSsl::Pem),
                         QSslKey(ReadBio(keyBio), QSsl::Rsa, QSsl::Pem)};
    BIO_free(certificateBio);
    BIO_free(keyBio);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return identity;
}

}  // namespace UpdateServer
