/*
 * Sends each address to the installed recorder when one is set, and otherwise to QDesktopServices.
 * The recorder lives in a single function-local static.
 */
#include "core/urlopener.h"

#include <QDesktopServices>

namespace Corvel {

namespace {
UrlOpener::Recorder& recorder() {
    static UrlOpener::Recorder instance;
    return instance;
}
}  // namespace

bool UrlOpener::Open(const QUrl& url) {
    if (recorder()) {
        recorder()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void UrlOpener::SetRecorder(Recorder recorder_) {
    recorder() = std::move(recorder_);
}

}  // namespace Corvel
