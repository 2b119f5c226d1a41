#pragma once

#include <QString>
#include <algorithm>

namespace Corvel {

// Folder and device IDs as edits name them. The daemon keeps an ID as it was written, so two
// records may differ only in letter case, and a peer or an older document may write an ID in
// another case than the one the client holds.

inline bool SameID(const QString& first, const QString& second) {
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

// The record an edit that names `id` acts on: the first with exactly that ID, else the first
// whose ID is `id` in another letter case; `last` when there is none.
template <class Iterator, class IDOf>
Iterator FindByID(Iterator first, Iterator last, const QString& id, IDOf idOf) {
    const Iterator exact =
        std::find_if(first, last, [&](const auto& record) { return idOf(record) == id; });
    if (exact != last) {
        return exact;
    }
    return std::find_if(first, last, [&](const auto& record) { return SameID(idOf(record), id); });
}

}  // namespace Corvel
