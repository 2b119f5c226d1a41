#pragma once

#include <QVariantMap>

namespace Corvel {

// What turns one dictionary into another, as a patch that can be applied to a third: a
// dictionary that has changed since a window showed it, where the patch changes only what
// the window changed.
//
// A patch holds the keys whose values differ. A value that is a dictionary on both sides
// becomes the patch of its keys; a key that went away holds an invalid QVariant; any other
// value, a list included, is set whole.

// The patch from `before` to `after`; empty when they are equal.
QVariantMap DictChanges(const QVariantMap& before, const QVariantMap& after);

// Sets, merges and removes the patch's keys in the dictionary. A patch of a key whose value
// is not a dictionary (any more) sets the dictionary it makes.
void ApplyDictChanges(QVariantMap& dict, const QVariantMap& changes);

}  // namespace Corvel
