/*
 * Pins each placed child to a design rectangle and works out its geometry again whenever the
 * container is resized. Place stores or replaces the child's entry and applies it at once. The
 * event filter, installed on the container by the constructor, applies every entry again on each
 * resize. apply shifts or stretches the design rectangle by the difference between the current
 * size and the design size.
 */
#include "ui/main/anchors.h"

#include <QEvent>
#include <QWidget>

Anchors::Anchors(QWidget* container, QSize designSize)
    : QObject(container), mContainer(container), mDesignSize(designSize) {
    // Without this filter, resizes never reach eventFilter, and children stay at their design
    // geometry.
    container->installEventFilter(this);
}

void Anchors::Place(QWidget* child, QRect rect, int edges) {
    child->setParent(mContainer);
    const Entry entry{child, rect, edges};
    bool replaced = false;
    // The loop does not stop at the first match, so every entry for this child is overwritten.
    for (Entry& known : mEntries) {
        if (known.child == child) {
            known = entry;
            replaced = true;
        }
    }
    if (!replaced) {
        mEntries.append(entry);
    }
    apply(entry);
}

QRect Anchors::DesignRect(const QWidget* child) const {
    for (const Entry& entry : mEntries) {
        if (entry.child == child) {
            return entry.rect;
        }
    }
    return {};
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mContainer && event->type() == QEvent::Resize) {
        for (const Entry& entry : mEntries) {
            apply(entry);
        }
    }
    // Passing to the base filter lets the resize reach the container as usual.
    return QObject::eventFilter(watched, event);
}

void Anchors::apply(const Entry& entry) const {
    // Before the first resize a container may still report its default size: count from
    // the design size then.
    const QSize size = mContainer->testAttribute(Qt::WA_Resized) ? mContainer->size() : mDesignSize;
    const int dx = size.width() - mDesignSize.width();
    const int dy = size.height() - mDesignSize.height();
    QRect rect = entry.rect;
    // Example: design width 300, container 400, dx 100. A rect (124,2,176,22) anchored Left|Right
    // grows to width 276. The same rect anchored Right only moves to x 224.
    if (entry.edges & Right) {
        if (entry.edges & Left) {
            rect.setWidth(rect.width() + dx);
        } else {
            rect.translate(dx, 0);
        }
    }
    if (entry.edges & Bottom) {
        if (entry.edges & Top) {
            rect.setHeight(rect.height() + dy);
        } else {
            rect.translate(0, dy);
        }
    }
    entry.child->setGeometry(rect);
}
