#include "updater/signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace Zazi {

namespace {

constexpr int kMinimumKeyBits = 2048;

// A refused key or signature leaves reasons in the thread's error queue; the answer says
// enough, and the next caller of the library must not find them.
struct ClearErrorsOnExit {
    ~ClearErrorsOnExit() { ERR_clear_error(); }
};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool DecodeStrictHex(const QByteArray& text, QByteArray& bytes) {
    bytes.clear();
    if (text.size() % 2 != 0) {
        return false;
    }
    for (const char c : text) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    bytes = QByteArray::fromHex(text);
    return true;
}

bool VerifySignature(const QByteArray& message, const QByteArray& signature,
                     const QString& publicKeyHex) {
    const ClearErrorsOnExit clearErrors;
    QByteArray der;
    if (!DecodeStrictHex(publicKeyHex.trimmed().toLatin1(), der) || der.isEmpty() ||
        signature.isEmpty()) {
        return false;
    }
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())), &EVP_PKEY_free);
    // Trailing bytes after the key mean the text is not the key it claims to be.
    if (!key || cursor != reinterpret_cast<const unsigned char*>(der.constData()) + der.size() ||
        EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA ||
        EVP_PKEY_get_bits(key.get()) < kMinimumKeyBits) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size())) == 1;
}

}  // namespace Zazi
