#include "config/device.h"

#include "config/jsonreaders.h"
#include "config/recordtext.h"
#include "core/extensions.h"

namespace Corvel {

Device::Device(QString deviceID, QString name)
    : deviceID(std::move(deviceID)), name(std::move(name)) {}

Device::Device(const QVariantMap& dict) {
    DictReader reader(dict);
    read(reader);
}

Device::Device(const QJsonObject& object) {
    DictReader reader(object);
    read(reader);
}

void Device::read(DictReader& reader) {
    deviceID = reader.Text(QStringLiteral("deviceID"));
    name = reader.Text(QStringLiteral("name"));
    addresses = reader.TextList(QStringLiteral("addresses"));
    compression = reader.Text(QStringLiteral("compression"));
    certName = reader.Text(QStringLiteral("certName"));
    introducer = reader.Boolean(QStringLiteral("introducer"), false);
    skipIntroductionRemovals = reader.Boolean(QStringLiteral("skipIntroductionRemovals"), false);
    introducedBy = reader.Text(QStringLiteral("introducedBy"));
    paused = reader.Boolean(QStringLiteral("paused"), false);
    allowedNetworks = reader.TextList(QStringLiteral("allowedNetworks"));
    unknownKeys = reader.Unread();
}

QVariantMap Device::GetDict() const {
    QVariantMap dict = unknownKeys;
    dict.insert(QStringLiteral("deviceID"), deviceID);
    dict.insert(QStringLiteral("name"), name);
    dict.insert(QStringLiteral("addresses"), Json::ToArray(addresses));
    dict.insert(QStringLiteral("compression"), compression);
    dict.insert(QStringLiteral("certName"), certName);
    dict.insert(QStringLiteral("introducer"), introducer);
    dict.insert(QStringLiteral("skipIntroductionRemovals"), skipIntroductionRemovals);
    dict.insert(QStringLiteral("introducedBy"), introducedBy);
    dict.insert(QStringLiteral("paused"), paused);
    dict.insert(QStringLiteral("allowedNetworks"), Json::ToArray(allowedNetworks));
    return dict;
}

QString Device::GetText() const {
    const auto indented = [](const QStringList& entries) {
        QStringList lines;
        for (const QString& entry : entries) {
            lines << u'\t' + entry;
        }
        return lines;
    };
    const QStringList lines =
        QStringList{SettingText("deviceID", deviceID), SettingText("name", name),
                    QStringLiteral("addresses: ")} +
        indented(addresses) +
        QStringList{SettingText("compression", compression),
                    SettingText("certName", certName),
                    SettingText("introducer", BooleanText(introducer)),
                    SettingText("skipIntroductionRemovals", BooleanText(skipIntroductionRemovals)),
                    SettingText("introducedBy", introducedBy),
                    SettingText("paused", BooleanText(paused)),
                    QStringLiteral("allowedNetworks: ")} +
        indented(allowedNetworks) + QStringList{QString()};
    return lines.join(CR()) + CR();
}

}  // namespace Corvel
