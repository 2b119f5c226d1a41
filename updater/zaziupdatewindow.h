#pragma once

#include <QList>
#include <QWidget>
#include <memory>

namespace Zazi {
class UpdateChecker;
class UpdateInformation;
}  // namespace Zazi

// The update window, one at a time. The checker hands it the updates it may offer through
// ChooseUpdate; from there the window is to show them, download the chosen archive, check
// and unpack it and prepare the installation. This is its bare form: ChooseUpdate keeps
// what it was given and shows nothing.
class ZaziUpdateWindow : public QWidget {
    Q_OBJECT

public:
    // The open window, or a new one (not shown).
    static ZaziUpdateWindow* Instance();
    // The window when there is one, without making one.
    static ZaziUpdateWindow* Existing();

    // Keeps the checker (which the window then holds alive) and the updates, in the order
    // given.
    void ChooseUpdate(std::shared_ptr<Zazi::UpdateChecker> checker,
                      QList<std::shared_ptr<Zazi::UpdateInformation>> updates);

    std::shared_ptr<Zazi::UpdateChecker> Checker;
    QList<std::shared_ptr<Zazi::UpdateInformation>> Updates;

signals:
    void UpdatesChosen();

private:
    ZaziUpdateWindow();
};
