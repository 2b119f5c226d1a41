#pragma once

#include <memory>

#include "core/app.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/widgetalertpresenter.h"

// The program's application object: the start-up sequence and the members only the
// application shell uses.
class CorvelApplication final : public App {
    Q_OBJECT

public:
    CorvelApplication(int& argc, char** argv);
    ~CorvelApplication() override;

    void Event_Open() override;
    void ShowLogin() override;
    void ShowLoginErrorAlert(const QString& message, bool showPortalButton) override;

private:
    WidgetAlertPresenter mAlertPresenter;
    // Made before start-up, for every window that shows the menu bar.
    std::unique_ptr<MainMenuBar> mMenuBar;
};
