#include "daemon/daemonaddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/secrets.h"
#include "platform/paths.h"

namespace Corvel {

QString mHost;
qint64 mPort = 0;
bool mSSL = false;
QString mAPIKey;

void SetAPIKey(const QString& key) {
    RegisterSecret(key);
    mAPIKey = key;
}

QString GetCorveldFolder() {
    const QString folder = Platform::DaemonFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return {};
    }
    return folder;
}

QString ReadConfigXML() {
    const QString folder = GetCorveldFolder();
    if (folder.isEmpty()) {
        return {};
    }
    QFile file(QDir(folder).filePath(QStringLiteral("config.xml")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

namespace {

// The n-th field (from 1) of the text cut at every separator; "" past the last one.
QString field(const QString& text, const QString& separator, qsizetype n) {
    return text.split(separator).value(n - 1);
}

// The number the leading decimal digits of the text spell; 0 when it starts with anything
// else (a sign, a blank, a prefix) or the digits do not fit in 64 bits.
qint64 leadingNumber(const QString& text) {
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits) >= u'0' && text.at(digits) <= u'9') {
        ++digits;
    }
    bool ok = false;
    const qint64 value = text.left(digits).toLongLong(&ok);
    return ok ? value : 0;
}

}  // namespace

QString ExtractPortFromConfigXML(const QString& document) {
    const QString gui = field(document, QStringLiteral("<gui"), 2);
    const QString address = field(gui, QStringLiteral("<address>"), 2);
    const QString afterColon = field(address, QStringLiteral(":"), 2);
    return field(afterColon, QStringLiteral("<"), 1);
}

void SetApiPort() {
    const qint64 value = leadingNumber(ExtractPortFromConfigXML(ReadConfigXML()));
    mPort = value == 0 ? kDefaultApiPort : value;
}

QString GetConnectionString() {
    return (mSSL ? QStringLiteral("https://") : QStringLiteral("http://")) + mHost + u':' +
           QString::number(mPort);
}

}  // namespace Corvel
