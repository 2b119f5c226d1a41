#pragma once

#include <QTimer>
#include <QWidget>

// A small wheel of spokes that turns to show that something is under way. It turns only
// while it is shown.
class ProgressWheel : public QWidget {
    Q_OBJECT

public:
    explicit ProgressWheel(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int kSpokes = 12;

    QTimer mTurn;
    int mLeadingSpoke = 0;
};
