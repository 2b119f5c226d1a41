#pragma once

#include <QString>

class QUrl;

namespace Corvel {

// The service's web host is corvelhost() + "." + ServiceDomain(); the hosted sign-in pages
// and the web portal live there. Both values are fixed at build time. The environment
// variable CORVEL_WEB_BASE replaces the whole base address (tests and trial runs point it
// at the stand-in pages).

// The first label of the service's web host, the same in every build stage.
QString corvelhost();
// The domain every host of the service lies under.
QString ServiceDomain();

// "https://" + the web host, or CORVEL_WEB_BASE when it is set; never a trailing "/".
QString WebBase();

// The web portal: WebBase() and "/".
QString kAdminPortalUrl();

// Whether a page at this address is one of the service's own: HTTPS on the service's domain
// or any host under it, or the origin (scheme, host and port) of CORVEL_WEB_BASE.
bool IsServicePage(const QUrl& url);

}  // namespace Corvel
