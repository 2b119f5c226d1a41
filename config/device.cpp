/*
 * Converts one remote device between the daemon's configuration objects and this value type. Both
 * constructors, from a map and from a JSON object, go through read. It takes each known key
 * through a DictReader and keeps whatever was not read in unknownKeys. GetDict starts from those
 * unknown keys and lets PutFields write the known ones, so keys this code does not know go back to
 * the daemon. GetText formats the same settings as lines for people to read.
 */
#include "config/device.h"

#include "config/jsonreaders.h"
#include "config/recordfields.h"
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
    // Missing booleans read as false, as for a new device.
    introducer = reader.Boolean(QStringLiteral("introducer"), false);
    skipIntroductionRemovals = reader.Boolean(QStringLiteral("skipIntroductionRemovals"), false);
    introducedBy = reader.Text(QStringLiteral("introducedBy"));
    paused = reader.Boolean(QStringLiteral("paused"), false);
    allowedNetworks = reader.TextList(QStringLiteral("allowedNetworks"));
    // Taken after every known key has been read, so that it holds only the rest.
    unknownKeys = reader.Unread();
}

QVariantMap Device::GetDict() const {
    // The unknown keys are the starting fields, so they are written back along with the known
    // ones.
    DictFields fields(unknownKeys);
    PutFields(fields);
    return fields.Take();
}

template <class Fields>
void Device::PutFields(Fields& fields) const {
    // In key order, which writes the JSON of a post straight through.
    fields.TextList(QStringLiteral("addresses"), addresses);
    fields.TextList(QStringLiteral("allowedNetworks"), allowedNetworks);
    fields.Text(QStringLiteral("certName"), certName);
    fields.Text(QStringLiteral("compression"), compression);
    fields.Text(QStringLiteral("deviceID"), deviceID);
    fields.Text(QStringLiteral("introducedBy"), introducedBy);
    fields.Boolean(QStringLiteral("introducer"), introducer);
    fields.Text(QStringLiteral("name"), name);
    fields.Boolean(QStringLiteral("paused"), paused);
    fields.Boolean(QStringLiteral("skipIntroductionRemovals"), skipIntroductionRemovals);
}

// The template body lives only in this file, so these two field kinds are the only ones other
// files can use.
template void Device::PutFields(DictFields&) const;
template void Device::PutFields(JsonFields&) const;

QString Device::GetText() const {
    // Prefixes each entry with a tab, so list items sit under their heading.
    const auto indented = [](const QStringList& entries) {
        QStringList lines;
        for (const QString& entry : entries) {
            lines << u'\t' + entry;
        }
        return lines;
    };
    // With addresses {"a", "b"} the lines run "addresses: ", "\ta", "\tb", then compression. The
    // closing empty string makes the result end in two CRs. state and unknownKeys are not printed.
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
