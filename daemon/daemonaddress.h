#pragma once

#include <QString>

namespace Corvel {

// Where every daemon request goes and how it is authorised. Start-up sets the host, the
// port and the scheme once; the sign-in sets the key.
extern QString mHost;
extern qint64 mPort;
extern bool mSSL;
// Sent with every daemon request but the sign-in's own. Set it through SetAPIKey, which
// also keeps it out of every log.
extern QString mAPIKey;

void SetAPIKey(const QString& key);

// The port the daemon uses when its config.xml names none.
constexpr qint64 kDefaultApiPort = 8384;

// The daemon's folder, $XDG_DATA_HOME/corveld; empty when it does not exist. The client
// never creates it.
QString GetCorveldFolder();

// The whole of the daemon's config.xml, read as UTF-8; "" when it is missing or unreadable.
QString ReadConfigXML();

// The port text of the daemon's GUI listener address (<gui>…<address>host:port<…), or "".
QString ExtractPortFromConfigXML(const QString& document);

// Sets mPort from the daemon's config.xml: its leading decimal digits, or the default port
// when there are none, they read as 0 or the file cannot be had.
void SetApiPort();

// The base address of every daemon request, e.g. "http://127.0.0.1:8384": no trailing
// slash and never the key.
QString GetConnectionString();

}  // namespace Corvel
