/*
 * Reads, writes and prints the options section from one table of keys, each paired with the kind
 * of value it holds and, for plain kinds, the Options member and its default. read, PutFields and
 * GetText each walk the table in its order and visit the kind with a matching lambda, so a key
 * added to the table reaches all three. Two kinds are handled apart: the relay servers are merged
 * into listenAddresses on read and never written, and minHomeDiskFree is a nested record. read
 * runs the whole table before taking unknownKeys, so only keys outside the table are kept as
 * unknown.
 */
#include "config/options.h"

#include <array>
#include <variant>

#include "config/jsonreaders.h"
#include "config/recordfields.h"
#include "config/recordtext.h"
#include "core/extensions.h"

namespace Corvel {

namespace {

// A number held in a qint64 member; a missing key gives `fallback`.
struct IntegerOption {
    qint64 Options::*field;
    qint64 fallback;
};
// A flag; a missing key gives `fallback`.
struct BooleanOption {
    bool Options::*field;
    bool fallback;
};
// A text whose default is made by calling `fallback` at every read; read calls it without a check,
// so each row gives one, `empty` where there is no other.
struct TextOption {
    QString Options::*field;
    QString (*fallback)();
};
// A list of texts; read turns a non-null fallback into a one-entry default, so a missing
// "stunServers" reads as {"default"}.
struct ListOption {
    QStringList Options::*field;
    QString (*fallback)();  // the one entry of a missing list; none: empty
};
// Kinds with no member pointer: their lambdas reach their members directly, the relays by merging
// into listenAddresses and the minimum as a nested object.
struct RelayServersOption {};
struct MinimumOption {};

using OptionKind = std::variant<IntegerOption, BooleanOption, TextOption, ListOption,
                                RelayServersOption, MinimumOption>;
// One table row: the key as the daemon spells it, ASCII so QLatin1String converts it, and how its
// value is handled.
struct OptionKey {
    const char* key;
    OptionKind kind;
};

// Merges the lambdas given to std::visit into one callable, so overload resolution picks the
// lambda whose parameter matches the alternative the variant holds; a kind with no lambda fails to
// compile.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// C++20 deduces this by itself; clang 14 does not yet.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Fallback makers for text and list rows that have no static default in Options.
QString empty() {
    return {};
}
QString defaultStunServer() {
    return QStringLiteral("default");
}
QString defaultFolder() {
    return QStringLiteral("~");
}
QString autoMethod() {
    return QStringLiteral("auto");
}

using O = Options;
// In the order in which they are read, written and shown.
const std::array<OptionKey, 47> kOptionKeys{{
    {"listenAddresses", ListOption{&O::listenAddresses, nullptr}},
    {"relayServers", RelayServersOption{}},
    {"globalAnnounceServers", ListOption{&O::globalAnnounceServers, &O::DefaultAnnounceServer}},
    {"globalAnnounceEnabled", BooleanOption{&O::globalAnnounceEnabled, true}},
    {"localAnnounceEnabled", BooleanOption{&O::localAnnounceEnabled, true}},
    {"localAnnouncePort", IntegerOption{&O::localAnnouncePort, 21027}},
    {"localAnnounceMCAddr", TextOption{&O::localAnnounceMCAddr, empty}},
    {"maxSendKbps", IntegerOption{&O::maxSendKbps, 0}},
    {"maxRecvKbps", IntegerOption{&O::maxRecvKbps, 0}},
    {"reconnectionIntervalS", IntegerOption{&O::reconnectionIntervalS, 60}},
    {"relaysEnabled", BooleanOption{&O::relaysEnabled, true}},
    {"relayReconnectIntervalM", IntegerOption{&O::relayReconnectIntervalM, 10}},
    {"startBrowser", BooleanOption{&O::startBrowser, false}},
    {"natEnabled", BooleanOption{&O::natEnabled, true}},
    {"natLeaseMinutes", IntegerOption{&O::natLeaseMinutes, 60}},
    {"natRenewalMinutes", IntegerOption{&O::natRenewalMinutes, 30}},
    {"natTimeoutSeconds", IntegerOption{&O::natTimeoutSeconds, 10}},
    {"urAccepted", IntegerOption{&O::urAccepted, -1}},
    {"urUniqueId", TextOption{&O::urUniqueId, empty}},
    {"urURL", TextOption{&O::urURL, &O::DefaultUsageReportURL}},
    {"urPostInsecurely", BooleanOption{&O::urPostInsecurely, false}},
    {"urInitialDelayS", IntegerOption{&O::urInitialDelayS, 1800}},
    {"restartOnWakeup", BooleanOption{&O::restartOnWakeup, true}},
    {"autoUpgradeIntervalH", IntegerOption{&O::autoUpgradeIntervalH, 12}},
    {"upgradeToPreReleases", BooleanOption{&O::upgradeToPreReleases, false}},
    {"keepTemporariesH", IntegerOption{&O::keepTemporariesH, 24}},
    {"cacheIgnoredFiles", BooleanOption{&O::cacheIgnoredFiles, false}},
    {"progressUpdateIntervalS", IntegerOption{&O::progressUpdateIntervalS, 5}},
    {"limitBandwidthInLan", BooleanOption{&O::limitBandwidthInLan, false}},
    {"minHomeDiskFree", MinimumOption{}},
    {"releasesURL", TextOption{&O::releasesURL, &O::DefaultReleasesURL}},
    {"alwaysLocalNets", ListOption{&O::alwaysLocalNets, nullptr}},
    {"overwriteRemoteDeviceNamesOnConnect",
     BooleanOption{&O::overwriteRemoteDeviceNamesOnConnect, false}},
    {"tempIndexMinBlocks", IntegerOption{&O::tempIndexMinBlocks, 10}},
    {"unackedNotificationIDs", ListOption{&O::unackedNotificationIDs, nullptr}},
    {"trafficClass", IntegerOption{&O::trafficClass, 0}},
    {"weakHashSelectionMethod", TextOption{&O::weakHashSelectionMethod, autoMethod}},
    {"stunServers", ListOption{&O::stunServers, defaultStunServer}},
    {"stunKeepaliveSeconds", IntegerOption{&O::stunKeepaliveSeconds, 24}},
    {"defaultKCPEnabled", BooleanOption{&O::defaultKCPEnabled, false}},
    {"kcpNoDelay", BooleanOption{&O::kcpNoDelay, false}},
    {"kcpUpdateIntervalMs", IntegerOption{&O::kcpUpdateIntervalMs, 25}},
    {"kcpFastResend", BooleanOption{&O::kcpFastResend, false}},
    {"kcpCongestionControl", BooleanOption{&O::kcpCongestionControl, true}},
    {"kcpSendWindowSize", IntegerOption{&O::kcpSendWindowSize, 128}},
    {"kcpReceiveWindowSize", IntegerOption{&O::kcpReceiveWindowSize, 128}},
    {"defaultFolderPath", TextOption{&O::defaultFolderPath, defaultFolder}},
}};

}  // namespace

// Fallback of "relayServers": when that key is absent this single address is merged into
// listenAddresses.
QString Options::DefaultRelayAddress() {
    return QStringLiteral(
        "relay://relay.corvel.example:443/"
        "?id=K7QXW2M-4HDNB6R-TZ3PLVA-9CJEU5Y-GSR8MKD-WN2FQH7-XB4TLZP-6VAEYC3");
}

// One-entry default of "globalAnnounceServers".
QString Options::DefaultAnnounceServer() {
    return QStringLiteral("discovery.corvel.example");
}

// Default of "urURL".
QString Options::DefaultUsageReportURL() {
    return QStringLiteral("https://data.corvel.example/fernbridge/newdata");
}

// Default of "releasesURL".
QString Options::DefaultReleasesURL() {
    return QStringLiteral("https://upgrades.corvel.example/fernbridge/meta.json");
}

// Both constructors wrap their input in a DictReader and share read, so the two forms fill the
// members alike.
Options::Options(const QVariantMap& dict) {
    DictReader reader(dict);
    read(reader);
}

Options::Options(const QJsonObject& object) {
    DictReader reader(object);
    read(reader);
}

// Assigns every member from its row in table order; the order matters because the "relayServers"
// row appends to listenAddresses, which the first row has already set.
void Options::read(DictReader& reader) {
    for (const OptionKey& option : kOptionKeys) {
        const QString key = QLatin1String(option.key);
        std::visit(
            Overloaded{
                [&](const IntegerOption& o) { this->*o.field = reader.Integer(key, o.fallback); },
                [&](const BooleanOption& o) { this->*o.field = reader.Boolean(key, o.fallback); },
                [&](const TextOption& o) { this->*o.field = reader.Text(key, o.fallback()); },
                [&](const ListOption& o) {
                    this->*o.field = reader.TextList(
                        key, o.fallback ? QStringList{o.fallback()} : QStringList());
                },
                [&](RelayServersOption) {
                    // Posted back inside the listen addresses and read again next time:
                    // only an address not yet there is added, so copies never pile up.
                    const QStringList relays = reader.TextList(key, {DefaultRelayAddress()});
                    for (const QString& relay : relays) {
                        if (!listenAddresses.contains(relay)) {
                            listenAddresses << relay;
                        }
                    }
                },
                [&](MinimumOption) {
                    // When Object gives nothing, minHomeDiskFree keeps its declared default, unit
                    // "%" and value 1.
                    if (auto object = reader.Object(key)) {
                        minHomeDiskFree.Read(std::move(*object));
                    }
                },
            },
            option.kind);
    }
    // Taken only after the loop, so every table key has been asked for before the leftover keys
    // are kept.
    unknownKeys = reader.Unread();
}

// Starts from the unknown keys and lets PutFields insert every table field over them, so a field
// wins over an unknown key of the same name.
QVariantMap Options::GetDict() const {
    DictFields fields(unknownKeys);
    PutFields(fields);
    return fields.Take();
}

template <class Fields>
void Options::PutFields(Fields& fields) const {
    // Writes in table order, which is not key order ("listenAddresses" precedes
    // "globalAnnounceServers"), so a JsonFields writer takes its one reordering at Finish and
    // DictFields' end-of-map hints do not help.
    for (const OptionKey& option : kOptionKeys) {
        const QString key = QLatin1String(option.key);
        std::visit(Overloaded{
                       [&](const IntegerOption& o) { fields.Integer(key, this->*o.field); },
                       [&](const BooleanOption& o) { fields.Boolean(key, this->*o.field); },
                       [&](const TextOption& o) { fields.Text(key, this->*o.field); },
                       [&](const ListOption& o) { fields.TextList(key, this->*o.field); },
                       [&](RelayServersOption) {},
                       [&](MinimumOption) { fields.Object(key, minHomeDiskFree); },
                   },
                   option.kind);
    }
}

// PutFields is defined only in this file, so these two instantiations are the only Fields types
// other files can use it with.
template void Options::PutFields(DictFields&) const;
template void Options::PutFields(JsonFields&) const;

// Prints one line per plain option through SettingText, each list as a header line with one
// tab-indented line per entry, and minHomeDiskFree as a header with tab-indented unit and value
// lines; the relays print nothing, as they appear among listenAddresses.
QString Options::GetText() const {
    const QString end = CR();
    QString text;
    for (const OptionKey& option : kOptionKeys) {
        const char* key = option.key;
        std::visit(Overloaded{
                       [&](const IntegerOption& o) {
                           text += SettingText(key, QString::number(this->*o.field)) + end;
                       },
                       [&](const BooleanOption& o) {
                           text += SettingText(key, BooleanText(this->*o.field)) + end;
                       },
                       [&](const TextOption& o) { text += SettingText(key, this->*o.field) + end; },
                       [&](const ListOption& o) {
                           // An empty list prints its header line alone.
                           text += QLatin1String(key) + u':' + end;
                           for (const QString& entry : this->*o.field) {
                               text += u'\t' + entry + end;
                           }
                       },
                       [&](RelayServersOption) {},
                       [&](MinimumOption) {
                           text += QLatin1String(key) + QStringLiteral(": ") + end + u'\t' +
                                   QStringLiteral("unit: ") + minHomeDiskFree.unit + end + u'\t' +
                                   QStringLiteral("value: ") + minHomeDiskFree.ValueText() + end;
                       },
                   },
                   option.kind);
    }
    return text;
}

}  // namespace Corvel
