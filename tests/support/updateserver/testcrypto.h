#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "tests/support/updateserver/updateserver.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace UpdateServer {

// An RSA key pair made at test time.
class SigningKey {
public:
    explicit SigningKey(int bits = 2048);
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // The public key as updateconfig.txt carries it: hexadecimal DER SubjectPublicKeyInfo.
    QString publicKeyHex() const;
    // RSA-SHA256, PKCS #1 v1.5.
    QByteArray sign(const QByteArray& message) const;
    // "ZAZI " + the hexadecimal signature of signedBody + lineBreak + body.
    QByteArray packet(const QByteArray& body, const QByteArray& lineBreak = "\n") const;
    QByteArray packet(const QByteArray& body, const QByteArray& signedBody,
                      const QByteArray& lineBreak) const;

    EVP_PKEY* key() const { return mKey; }

private:
    EVP_PKEY* mKey;
};

// A self-signed certificate for 127.0.0.1 with its key, made at test time. Tests that want
// it trusted add the certificate to Qt's default TLS configuration.
TlsIdentity MakeTlsIdentity();

}  // namespace UpdateServer
