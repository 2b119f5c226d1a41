#include "ui/main/devicescontainer.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/searchicons.h"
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
    auto* places = new Anchors(this, kDesignSize);
    using E = Anchors::Edge;
    places->Place(DevicesListBox, QRect(0, 32, 300, 262), E::Left | E::Top | E::Right | E::Bottom);
    places->Place(DevicesAddButton, QRect(0, 2, 80, 20), E::Left | E::Top);
    places->Place(DevicesSearchCanvas, QRect(92, 2, 20, 20), E::Left | E::Top);
    places->Place(DevicesSearchField, QRect(124, 2, 176, 22), E::Left | E::Top | E::Right);
    setTabOrder(DevicesListBox, DevicesAddButton);
    setTabOrder(DevicesAddButton, DevicesSearchField);
}
