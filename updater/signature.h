#pragma once

#include <QByteArray>
#include <QString>

namespace Zazi {

// The update packet's signature check: RSA-SHA256 with PKCS #1 v1.5 padding over the bytes.
// publicKeyHex is a DER SubjectPublicKeyInfo written in hexadecimal. A key that does not
// parse, is no RSA key or has fewer than 2048 bits, and a signature that fails, all answer
// false; nothing throws.
bool VerifySignature(const QByteArray& message, const QByteArray& signature,
                     const QString& publicKeyHex);

// Strict hexadecimal: an even count of digits 0-9, a-f, A-F and nothing else. False leaves
// bytes empty.
bool DecodeStrictHex(const QByteArray& text, QByteArray& bytes);

}  // namespace Zazi
