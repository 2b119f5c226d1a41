#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Places a container's children at fixed design rectangles and keeps them there as the
// container is resized: each anchored edge keeps its distance to the container's same edge,
// so a child anchored left and right widens with the container, one anchored right only
// moves with it. Children are not owned; the object lives as a child of the container.
class Anchors : public QObject {
    Q_OBJECT

public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // designSize: the container size the rectangles are given for.
    Anchors(QWidget* container, QSize designSize);

    // Makes child a child of the container at rect (container coordinates at the design
    // size), anchored on edges (Edge values or-ed). Placing a child again replaces its entry.
    void Place(QWidget* child, QRect rect, int edges);
    // The design rectangle of a placed child; empty for another widget.
    QRect DesignRect(const QWidget* child) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* child;
        QRect rect;
        int edges;
    };
    void apply(const Entry& entry) const;

    QWidget* mContainer;
    QSize mDesignSize;
    QList<Entry> mEntries;
};
