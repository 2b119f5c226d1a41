#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>

namespace Corvel {

class Device;

// Folder and device IDs as edits name them. The daemon keeps an ID as it was written, so two
// records may differ only in letter case, and a peer or an older document may write an ID in
// another case than the one the client holds.

// The IDs in any letter case, as Qt compares them with Qt::CaseInsensitive.
bool SameID(const QString& first, const QString& second);

// The form two IDs share exactly when SameID holds for them: a key for lookups.
inline QString FoldedID(const QString& id) {
    return id.toCaseFolded();
}

// The record an edit that names `id` acts on: the first with exactly that ID, else the first
// whose ID `same` holds for (by default `id` in another letter case); `last` when there is
// none.
template <class Iterator, class IDOf, class Same>
Iterator FindByID(Iterator first, Iterator last, const QString& id, IDOf idOf, Same same) {
    const Iterator exact =
        std::find_if(first, last, [&](const auto& record) { return idOf(record) == id; });
    if (exact != last) {
        return exact;
    }
    return std::find_if(first, last, [&](const auto& record) { return same(idOf(record)); });
}

template <class Iterator, class IDOf>
Iterator FindByID(Iterator first, Iterator last, const QString& id, IDOf idOf) {
    return FindByID(first, last, id, idOf,
                    [&id](const QString& other) { return SameID(other, id); });
}

// What an edit names by ID. It resolves the ID once, by FindByID, on the first model it is made
// on that holds such a record or that was read from the daemon, and from then on names exactly
// that record: a model without it gets nothing from the edit, whatever other record's ID differs
// from it in letter case alone. An ID that named no record keeps naming none, so it is acted on
// only where nothing else is named by it. Copies share the resolution.
//
// An edit that adds something to the record (a share with a device) has nothing to act on
// without it, and the record may be one the daemon has and the model has not read yet: such an
// edit awaits it, resolving on each model until one holds it.
class NamedRecord {
public:
    enum class Unlisted {
        // Resolved on a model read from the daemon that lacks it: names nothing from then on.
        NamesNothing,
        // Names nothing while no model holds it, and the record a later model holds.
        Awaited,
    };
    explicit NamedRecord(const QString& id, Unlisted unlisted = Unlisted::NamesNothing);

    // The ID to act with in a model, or nothing. `find` gives the ID of the record FindByID
    // finds for an ID in that model, nothing when none; `read`: the model was read from the
    // daemon, so a record it lacks is not there to be named.
    template <class Find>
    std::optional<QString> In(Find find, bool read) const {
        State& state = *mState;
        if (state.kind == Kind::Open) {
            if (const std::optional<QString> found = find(state.id)) {
                state.id = *found;
                state.kind = Kind::Record;
                return found;
            }
            if (!read || state.unlisted == Unlisted::Awaited) {
                return std::nullopt;
            }
            state.kind = Kind::None;
        }
        const std::optional<QString> found = find(state.id);
        const bool acts = state.kind == Kind::Record ? found == state.id : !found;
        return acts ? std::optional<QString>(state.id) : std::nullopt;
    }

private:
    enum class Kind { Open, Record, None };
    struct State {
        QString id;
        Unlisted unlisted;
        Kind kind = Kind::Open;
    };
    std::shared_ptr<State> mState;
};

// A device ID held anywhere (an edit, a folder's share, an invite) names the listed device
// FindByID finds for it. A folder's share belongs to the device an edit names when both IDs
// name the same listed device, so "DEV-Q" and "dev-q" stay apart while both are listed, and a
// share written "laptop" is the share of the only listed "LAPTOP". Where no listed device has
// the ID in any letter case, IDs are told apart by letter case alone.
using DeviceList = QList<std::shared_ptr<Device>>;

// Null when no listed device has the ID in any letter case.
std::shared_ptr<Device> DeviceNamedBy(const DeviceList& devices, const QString& deviceID);

// The same rule for many IDs at once, at a cost that does not grow with the devices listed:
// after the first few IDs, which are found by walking the list, the devices are looked up by
// exact and by folded ID. Built once for a window or an edit.
class DeviceIndex {
public:
    explicit DeviceIndex(const DeviceList& devices);

    std::shared_ptr<Device> NamedBy(const QString& deviceID) const;
    // Two IDs name one device exactly when their keys are equal: the ID of the listed device
    // each names, else the ID folded to one letter case.
    QString Key(const QString& deviceID) const;
    // Keys are asked for only for IDs that differ in letter case alone: any other two name two
    // devices, or none.
    bool Same(const QString& first, const QString& second) const;

    // Hashing every device costs about as much as walking the list this many times.
    static constexpr int kWalksBeforeLookups = 8;

private:
    using Lookup = QHash<QString, std::shared_ptr<Device>>;

    // The list as it was (shared, not copied).
    DeviceList mDevices;
    mutable int mWalks = 0;
    // The first device with each ID, and with each folded ID, made once they pay: folding costs
    // far more than hashing, and most IDs name a device exactly, so the folded IDs wait for
    // an ID that is not found as it stands.
    mutable std::optional<Lookup> mExact;
    mutable std::optional<Lookup> mFolded;
};

// Whether an ID names the device `deviceID` names (see DeviceIndex::Same), for one ID matched
// against many.
class SameDevice {
public:
    SameDevice(const DeviceList& devices, const QString& deviceID);
    bool operator()(const QString& otherID) const;

private:
    DeviceIndex mDevices;
    QString mID;
};

}  // namespace Corvel
