#pragma once

#include <QPixmap>
#include <QString>
#include <QToolBar>
#include <functional>

class QAction;

// A window's page toolbar: checkable items, each a picture over its caption; it cannot be
// moved or hidden. An item keeps its picture's name in the property "pictureName", so tests
// compare names, not pixels.
class PictureToolbar : public QToolBar {
    Q_OBJECT

public:
    // Where the pictures come from, by name.
    using Pictures = std::function<QPixmap(const QString& name)>;
    explicit PictureToolbar(Pictures pictures, QWidget* parent = nullptr);

    // The items on the bar, left to right.
    QList<QAction*> Items() const { return actions(); }

protected:
    // A new item at the end of the bar, named for tests and handlers, owned by the toolbar
    // (so it outlives its removal from the bar).
    QAction* AddItem(const char* name, const QString& caption, const QString& picture);
    void SetPicture(QAction* item, const QString& picture);

private:
    Pictures mPictures;
};
