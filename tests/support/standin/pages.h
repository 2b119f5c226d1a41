#pragma once

#include <QByteArray>
#include <QString>

namespace StandIn {

// The stand-in hosted pages (HTML of our own), served by the daemon stand-in.
QByteArray LogoutPage();
// Fills its first <input> with the address, blurs it, then hands over the token in its title.
QByteArray SignInPage(const QString& email, const QString& token);

}  // namespace StandIn
