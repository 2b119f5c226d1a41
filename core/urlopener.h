#pragma once

#include <QUrl>
#include <functional>

namespace Corvel {

// Hands an address to the user's browser or mail client.
class UrlOpener {
public:
    using Recorder = std::function<void(const QUrl& url)>;

    // False when the desktop found no program for the address.
    static bool Open(const QUrl& url);

    // Tests install a recorder so no browser or mail client is started; an empty recorder
    // restores the desktop's opener.
    static void SetRecorder(Recorder recorder);
};

}  // namespace Corvel
