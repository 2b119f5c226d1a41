/*
 * Builds the service's web addresses from fixed host parts or the CORVEL_WEB_BASE override. It
 * also decides whether an address belongs to the service, either by HTTPS on its domain or by the
 * override's origin.
 */
#include "core/webaddresses.h"

#include <QUrl>

namespace Corvel {

QString corvelhost() {
    return QStringLiteral("app");
}

QString ServiceDomain() {
    return QStringLiteral("corvel.example");
}

namespace {

QString overriddenBase() {
    QString base = qEnvironmentVariable("CORVEL_WEB_BASE").trimmed();
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    return base;
}

}  // namespace

QString WebBase() {
    const QString base = overriddenBase();
    if (!base.isEmpty()) {
        return base;
    }
    return QStringLiteral("https://") + corvelhost() + u'.' + ServiceDomain();
}

QString kAdminPortalUrl() {
    return WebBase() + u'/';
}

bool IsServicePage(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    // QUrl keeps host names in lower case, so the comparison holds in any letter case.
    const QString host = url.host();
    const QString domain = ServiceDomain();
    if (url.scheme() == u"https" && (host == domain || host.endsWith(u'.' + domain))) {
        return true;
    }
    const QString base = overriddenBase();
    if (base.isEmpty()) {
        return false;
    }
    const QUrl origin(base);
    const int defaultPort = url.scheme() == u"https" ? 443 : 80;
    return origin.isValid() && !origin.host().isEmpty() && url.scheme() == origin.scheme() &&
           host == origin.host() && url.port(defaultPort) == origin.port(defaultPort);
}

}  // namespace Corvel
