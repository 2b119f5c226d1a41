/*
 * Converts between a daemon's XML configuration file and the JSON shapes its REST interface uses.
 * ReadConfigFile walks the root's children, building folder and device objects through ReadFolder
 * and ReadDevice, and takes the API key from gui. ConfigFileText writes a configuration object
 * back out as XML through WriteFolder and WriteDevice. Scalar and AttributeValue type values on
 * the way in and Text turns them back into text, so booleans, integers and strings keep apart
 * across a round trip. The attribute lists decide which keys become XML attributes and which
 * become child elements.
 */
#include "tests/support/standin/configfile.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace StandIn {

namespace {

// Attributes named here are read as typed values, and all other attributes stay strings.
const QStringList kIntegerAttributes = {QStringLiteral("rescanIntervalS")};
const QStringList kBooleanAttributes = {
    QStringLiteral("ignorePerms"), QStringLiteral("autoNormalize"), QStringLiteral("introducer"),
    QStringLiteral("skipIntroductionRemovals")};
// Folder keys written as attributes, in this order; every other scalar key becomes a child
// element.
const QStringList kFolderAttributes = {QStringLiteral("id"),
                                       QStringLiteral("label"),
                                       QStringLiteral("path"),
                                       QStringLiteral("type"),
                                       QStringLiteral("rescanIntervalS"),
                                       QStringLiteral("ignorePerms"),
                                       QStringLiteral("autoNormalize")};
// Device keys written as attributes after id; deviceID itself is written separately as id.
const QStringList kDeviceAttributes = {
    QStringLiteral("name"), QStringLiteral("compression"), QStringLiteral("introducer"),
    QStringLiteral("skipIntroductionRemovals"), QStringLiteral("introducedBy")};

// Element text as the REST document would carry it.
QJsonValue Scalar(const QString& text) {
    // Typing by look: "true" gives true, and "42" or "-7" give integers, while "4.5" stays a
    // string because the pattern allows digits only.
    if (text == u"true" || text == u"false") {
        return text == u"true";
    }
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    if (integer.match(text).hasMatch()) {
        // toLongLong gives 0 when the digits overflow 64 bits, so such text turns into 0.
        return text.toLongLong();
    }
    return text;
}

// Typing by name, not by look: a path reading "true" stays a string, and ignorePerms with any text
// other than "true" is false.
QJsonValue AttributeValue(const QString& name, const QString& text) {
    if (kIntegerAttributes.contains(name)) {
        return text.toLongLong();
    }
    if (kBooleanAttributes.contains(name)) {
        return text == u"true";
    }
    return text;
}

// Integral doubles print without a fraction, so 600.0 gives "600"; null, arrays and objects give
// an empty string through toString.
QString Text(const QJsonValue& value) {
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.isDouble()) {
        return QString::number(value.toInteger());
    }
    return value.toString();
}

// The reader must sit on a folder's start element. Attributes are taken first, then each child is
// consumed until readNextStartElement stops at the folder's end element.
QJsonObject ReadFolder(QXmlStreamReader& reader) {
    QJsonObject folder;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        const QString name = attribute.name().toString();
        folder.insert(name, AttributeValue(name, attribute.value().toString()));
    }
    QJsonArray devices;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        if (name == u"device") {
            // A device child keeps only id, renamed deviceID, and introducedBy; skipCurrentElement
            // moves past its content to the next sibling.
            devices.append(QJsonObject{
                {QStringLiteral("deviceID"),
                 reader.attributes().value(QStringLiteral("id")).toString()},
                {QStringLiteral("introducedBy"),
                 reader.attributes().value(QStringLiteral("introducedBy")).toString()}});
            reader.skipCurrentElement();
        } else if (name == u"minDiskFree") {
            const QString unit = reader.attributes().value(QStringLiteral("unit")).toString();
            // Becomes an object of unit and value; for example, unit "%" with text 1 gives value
            // 1.0.
            folder.insert(
                name, QJsonObject{{QStringLiteral("unit"), unit},
                                  {QStringLiteral("value"), reader.readElementText().toDouble()}});
        } else if (name == u"versioning") {
            // The type comes from the attribute, and each child's key and val attributes go into
            // params as strings, whatever the child is called.
            QJsonObject versioning{{QStringLiteral("type"),
                                    reader.attributes().value(QStringLiteral("type")).toString()}};
            QJsonObject params;
            while (reader.readNextStartElement()) {
                params.insert(reader.attributes().value(QStringLiteral("key")).toString(),
                              reader.attributes().value(QStringLiteral("val")).toString());
                reader.skipCurrentElement();
            }
            versioning.insert(QStringLiteral("params"), params);
            folder.insert(name, versioning);
        } else {
            // A child that holds elements of its own makes readElementText raise a reader error,
            // which ReadConfigFile turns into no file.
            folder.insert(name, Scalar(reader.readElementText()));
        }
    }
    // The devices array is always set, empty when the folder lists no device.
    folder.insert(QStringLiteral("devices"), devices);
    return folder;
}

QJsonObject ReadDevice(QXmlStreamReader& reader) {
    QJsonObject device;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        const QString name = attribute.name().toString();
        // The id attribute is stored as deviceID; every other attribute keeps its name.
        device.insert(name == u"id" ? QStringLiteral("deviceID") : name,
                      AttributeValue(name, attribute.value().toString()));
    }
    QJsonArray addresses;
    QJsonArray networks;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        const QString text = reader.readElementText();
        if (name == u"address") {
            addresses.append(text);
        } else if (name == u"allowedNetwork") {
            networks.append(text);
        } else {
            device.insert(name, Scalar(text));
        }
    }
    // Both arrays are always set, even when empty.
    device.insert(QStringLiteral("addresses"), addresses);
    device.insert(QStringLiteral("allowedNetworks"), networks);
    return device;
}

void WriteFolder(QXmlStreamWriter& writer, const QJsonObject& folder) {
    writer.writeStartElement(QStringLiteral("folder"));
    for (const QString& name : kFolderAttributes) {
        if (folder.contains(name)) {
            writer.writeAttribute(name, Text(folder.value(name)));
        }
    }
    for (const QJsonValue& share : folder.value(QStringLiteral("devices")).toArray()) {
        writer.writeEmptyElement(QStringLiteral("device"));
        writer.writeAttribute(QStringLiteral("id"), share[u"deviceID"].toString());
        writer.writeAttribute(QStringLiteral("introducedBy"), share[u"introducedBy"].toString());
    }
    // QJsonObject iterates in key order, so the remaining child elements come out alphabetically
    // after the attributes and device children.
    for (auto it = folder.begin(); it != folder.end(); ++it) {
        if (kFolderAttributes.contains(it.key()) || it.key() == u"devices") {
            continue;
        }
        if (it.key() == u"minDiskFree") {
            writer.writeStartElement(it.key());
            writer.writeAttribute(QStringLiteral("unit"), it.value()[u"unit"].toString());
            writer.writeCharacters(QString::number(it.value()[u"value"].toDouble()));
            writer.writeEndElement();
        } else if (it.key() == u"versioning") {
            writer.writeStartElement(it.key());
            writer.writeAttribute(QStringLiteral("type"), it.value()[u"type"].toString());
            const QJsonObject params = it.value()[u"params"].toObject();
            for (auto param = params.begin(); param != params.end(); ++param) {
                writer.writeEmptyElement(QStringLiteral("param"));
                writer.writeAttribute(QStringLiteral("key"), param.key());
                writer.writeAttribute(QStringLiteral("val"), Text(param.value()));
            }
            writer.writeEndElement();
        } else if (!it.value().isArray() && !it.value().isObject()) {
            writer.writeTextElement(it.key(), Text(it.value()));
        }
    }
    writer.writeEndElement();
}

void WriteDevice(QXmlStreamWriter& writer, const QJsonObject& device) {
    writer.writeStartElement(QStringLiteral("device"));
    // The id attribute is always written, empty when deviceID is missing.
    writer.writeAttribute(QStringLiteral("id"), device.value(u"deviceID").toString());
    for (const QString& name : kDeviceAttributes) {
        if (device.contains(name)) {
            writer.writeAttribute(name, Text(device.value(name)));
        }
    }
    for (const QJsonValue& address : device.value(u"addresses").toArray()) {
        writer.writeTextElement(QStringLiteral("address"), address.toString());
    }
    for (const QJsonValue& network : device.value(u"allowedNetworks").toArray()) {
        writer.writeTextElement(QStringLiteral("allowedNetwork"), network.toString());
    }
    // Only scalar keys outside the attribute list reach this point; the address arrays were
    // written above.
    for (auto it = device.begin(); it != device.end(); ++it) {
        if (it.key() != u"deviceID" && !kDeviceAttributes.contains(it.key()) &&
            !it.value().isArray() && !it.value().isObject()) {
            writer.writeTextElement(it.key(), Text(it.value()));
        }
    }
    writer.writeEndElement();
}

}  // namespace

// Returns nothing when there is no root element or the XML is malformed anywhere; the root's name
// is not checked.
std::optional<ConfigFile> ReadConfigFile(const QByteArray& xml) {
    ConfigFile file;
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement()) {
        return std::nullopt;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() == u"folder") {
            file.folders.append(ReadFolder(reader));
        } else if (reader.name() == u"device") {
            file.devices.append(ReadDevice(reader));
        } else if (reader.name() == u"gui") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"apikey") {
                    // Surrounding whitespace is trimmed, and a later apikey element replaces an
                    // earlier one.
                    file.apiKey = reader.readElementText().trimmed();
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else {
            // Unknown top-level elements are skipped whole.
            reader.skipCurrentElement();
        }
    }
    // Reading to the end lets errors after the last child, such as a missing root end tag, set
    // hasError.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    if (reader.hasError()) {
        return std::nullopt;
    }
    return file;
}

// Only the apiKey passed in is written, not any key in config. Version falls back to 37 when
// config has no version.
QByteArray ConfigFileText(const QJsonObject& config, const QString& apiKey) {
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartElement(QStringLiteral("configuration"));
    writer.writeAttribute(QStringLiteral("version"),
                          QString::number(config.value(u"version").toInteger(37)));
    for (const QJsonValue& folder : config.value(u"folders").toArray()) {
        WriteFolder(writer, folder.toObject());
    }
    for (const QJsonValue& device : config.value(u"devices").toArray()) {
        WriteDevice(writer, device.toObject());
    }
    const QJsonObject gui = config.value(u"gui").toObject();
    writer.writeStartElement(QStringLiteral("gui"));
    // The defaults are enabled true, tls false and debugging false; the JSON key useTLS is written
    // as the attribute tls.
    writer.writeAttribute(QStringLiteral("enabled"), Text(gui.value(u"enabled").toBool(true)));
    writer.writeAttribute(QStringLiteral("tls"), Text(gui.value(u"useTLS").toBool(false)));
    writer.writeAttribute(QStringLiteral("debugging"), Text(gui.value(u"debugging").toBool(false)));
    writer.writeTextElement(QStringLiteral("address"), gui.value(u"address").toString());
    writer.writeTextElement(QStringLiteral("apikey"), apiKey);
    writer.writeEndElement();
    writer.writeEndElement();
    // A newline after the root ends the document text with a line end.
    writer.writeCharacters(QStringLiteral("\n"));
    // The writer's formatting starts with a line end; a client takes the root for the first node.
    return text.startsWith('\n') ? text.mid(1) : text;
}

}  // namespace StandIn
