#include "updater/zaziupdatewindow.h"

#include <QPointer>

#include "updater/updatechecker.h"
#include "updater/updateinformation.h"

namespace {
QPointer<ZaziUpdateWindow> gWindow;
}  // namespace

ZaziUpdateWindow::ZaziUpdateWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
}

ZaziUpdateWindow* ZaziUpdateWindow::Instance() {
    if (!gWindow) {
        gWindow = new ZaziUpdateWindow();
    }
    return gWindow;
}

ZaziUpdateWindow* ZaziUpdateWindow::Existing() {
    return gWindow;
}

void ZaziUpdateWindow::ChooseUpdate(std::shared_ptr<Zazi::UpdateChecker> checker,
                                    QList<std::shared_ptr<Zazi::UpdateInformation>> updates) {
    Checker = std::move(checker);
    Updates = std::move(updates);
    emit UpdatesChosen();
}
