/*
 * Builds the devices page: a list of devices with a status column, an Add button, a search picture
 * and a search field, all laid out by an Anchors helper against a 300 × 296 design size. Each
 * row's device state is mapped to a dot picture name by DeviceDotName, and the list's status
 * column paints that picture. The Add button runs the add-device hook, if one is set, and then
 * makes the configuration notify its observers.
 */
#include "ui/main/devicescontainer.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "config/configuration.h"
#include "core/app.h"
#include "ui/common/columnpictures.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/searchicons.h"
#include "ui/common/statusdots.h"
#include "ui/common/windowhooks.h"
#include "ui/lists/devicelistitem.h"
#include "ui/main/anchors.h"
#include "ui/main/pagecontrols.h"

DevicesContainerControl::DevicesContainerControl(QWidget* parent)
    : QWidget(parent),
      DevicesListBox(MakePageList("DevicesListBox", QStringLiteral("Connected Devices"),
                                  QStringLiteral("Status"), QStringLiteral("*,45"))),
      DevicesAddButton(MakeAddButton("DevicesAddButton")),
      DevicesSearchCanvas(MakeSearchCanvas("DevicesSearchCanvas")),
      DevicesSearchField(MakeSearchField("DevicesSearchField")) {
    setObjectName(QStringLiteral("DevicesContainer"));
    // The helper is parented to this page, so it lives exactly as long as the page does. The list
    // stretches on all four edges, the search field only sideways, and the button and picture stay
    // fixed.
    auto* places = new Anchors(this, kDesignSize);
    using E = Anchors::Edge;
    places->Place(DevicesListBox, QRect(0, 32, 300, 262), E::Left | E::Top | E::Right | E::Bottom);
    places->Place(DevicesAddButton, QRect(0, 2, 80, 20), E::Left | E::Top);
    places->Place(DevicesSearchCanvas, QRect(92, 2, 20, 20), E::Left | E::Top);
    places->Place(DevicesSearchField, QRect(124, 2, 176, 22), E::Left | E::Top | E::Right);
    // Tab order runs from the list to the Add button to the search field. The search picture is
    // left out.
    setTabOrder(DevicesListBox, DevicesAddButton);
    setTabOrder(DevicesAddButton, DevicesSearchField);

    PaintColumnPictures(
        DevicesListBox,
        [this](int row) {
            const auto device = DevicesListBox->RowItemAs<DeviceListItem>(row);
            // A row without a device item gets an empty name.
            return device ? DeviceDotName(device->State) : QString();
        },
        StatusDotPicture, QSize(20, 20));
    connect(DevicesAddButton, &QPushButton::clicked, this,
            &DevicesContainerControl::DevicesAddButton_Action);
}

QString DevicesContainerControl::DeviceDotName(const QString& state) {
    // Comparisons ignore case, so "ONLINE" still gives green.
    if (state.compare(DeviceStates::Online, Qt::CaseInsensitive) == 0) {
        return QStringLiteral("circle20green");
    }
    if (state.compare(DeviceStates::Offline, Qt::CaseInsensitive) == 0) {
        return QStringLiteral("circle20red");
    }
    if (state.compare(DeviceStates::Paused, Qt::CaseInsensitive) == 0) {
        return QStringLiteral("circle20orange");
    }
    return QStringLiteral("circle20gray");
}

void DevicesContainerControl::DevicesAddButton_Action() {
    // With no hook set, the button only triggers the notification below.
    if (const auto& open = WindowHooks::GetInstance().addDevice) {
        open();
    }
    // Saved or cancelled: the lists are drawn again from the configuration.
    if (App* app = corvelApp; app && app->config) {
        app->config->ForceNotifyObservers();
    }
}
