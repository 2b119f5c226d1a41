/*
 * Computes and applies recursive patches between QVariantMaps, with an invalid QVariant marking a
 * removed key.
 */
#include "config/dictchanges.h"

namespace Corvel {

namespace {

bool isDict(const QVariant& value) {
    // Only an exact QVariantMap counts; any other type held in a QVariant is compared or set
    // whole.
    return value.metaType() == QMetaType::fromType<QVariantMap>();
}

}  // namespace

QVariantMap DictChanges(const QVariantMap& before, const QVariantMap& after) {
    QVariantMap changes;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend()) {
            changes.insert(it.key(), it.value());
        } else if (isDict(*old) && isDict(it.value())) {
            const QVariantMap inner = DictChanges(old->toMap(), it.value().toMap());
            if (!inner.isEmpty()) {
                changes.insert(it.key(), inner);
            }
        } else if (*old != it.value()) {
            changes.insert(it.key(), it.value());
        }
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key())) {
            // Keys present only in before are marked for removal here.
            changes.insert(it.key(), QVariant());
        }
    }
    return changes;
}

void ApplyDictChanges(QVariantMap& dict, const QVariantMap& changes) {
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (!it.value().isValid()) {
            dict.remove(it.key());
        } else if (isDict(it.value())) {
            QVariant& held = dict[it.key()];
            // A missing key, or one whose value is not a map, starts from an empty map, which the
            // patch fills.
            QVariantMap inner = isDict(held) ? held.toMap() : QVariantMap();
            ApplyDictChanges(inner, it.value().toMap());
            held = inner;
        } else {
            dict.insert(it.key(), it.value());
        }
    }
}

}  // namespace Corvel
