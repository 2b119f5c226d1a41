#pragma once

#include <QLatin1StringView>
#include <QVariantMap>
#include <array>
#include <cstddef>

// The values of a few keys of a dictionary, found in one walk through it: null for a key the
// dictionary lacks, else the dictionary's own value (valid while the dictionary is).
//
// Lists read their rows from dictionaries: thousands of them, spread through memory. A
// lookup per key descends through the dictionary's tree once per key and compares a key at
// every step; the walk visits each entry once, compares only keys of a fitting length and
// stops when it has found them all.
//
//     const auto [id, label] = DictionaryValues(folder, {QLatin1StringView("id"),
//                                                        QLatin1StringView("label")});
template <std::size_t N>
std::array<const QVariant*, N> DictionaryValues(const QVariantMap& dictionary,
                                                const QLatin1StringView (&keys)[N]) {
    std::array<const QVariant*, N> values{};
    std::size_t found = 0;
    for (auto it = dictionary.constBegin(); found < N && it != dictionary.constEnd(); ++it) {
        const QString& key = it.key();
        for (std::size_t index = 0; index < N; ++index) {
            if (!values[index] && key.size() == keys[index].size() && key == keys[index]) {
                values[index] = &*it;
                ++found;
                break;
            }
        }
    }
    return values;
}
