#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The stand-in's config.xml, kept as a daemon keeps its own: the folder and device entries
// of its configuration, its listener address and its API key. Written only from what a
// daemon's file looks like, never from the client's code.
namespace StandIn {

struct ConfigFile {
    // Entries in the shape of the REST configuration document ("deviceID", "addresses" …).
    QJsonArray folders;
    QJsonArray devices;
    // <gui><apikey>; empty when the file names none.
    QString apiKey;
};

// Reads the root's <folder> and <device> elements and <gui><apikey>; nullopt for text that
// is not well-formed XML.
std::optional<ConfigFile> ReadConfigFile(const QByteArray& xml);

// The whole file for the configuration document and key: folders, devices, then the GUI
// listener with the key.
QByteArray ConfigFileText(const QJsonObject& config, const QString& apiKey);

}  // namespace StandIn
