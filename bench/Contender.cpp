/*
 * Keeps the one list of contenders, which registration objects fill and lookups by key scan.
 * Entries are inserted in report order, so readers need not sort.
 */
#include "Contender.h"

#include <algorithm>
#include <stdexcept>

namespace bench {

namespace {

// Built on first use, so the registrations of all files find it whatever their order.
std::vector<ContenderEntry>& registry() {
    static std::vector<ContenderEntry> Entries;
    return Entries;
}

} // namespace

Checksum Contender::FindLast() {
    throw std::logic_error("this contender does not find rows");
}

ContenderRegistration::ContenderRegistration(int order, const char* key, ContenderFactory create,
                                             const char* floor, bool takesViews) {
    auto& entries = registry();
    const QString name = QString::fromLatin1(key);
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const ContenderEntry& entry) { return entry.Key == name; }))
        throw std::logic_error("two contenders registered under one key");
    // The search gives the place after entries of equal order, so ties keep their registration
    // order: a new 12 among 12 and 14 goes between them.
    const auto place = std::upper_bound(
        entries.begin(), entries.end(), order,
        [](int value, const ContenderEntry& entry) { return value < entry.Order; });
    entries.insert(place, {order, name, std::move(create), QString::fromLatin1(floor), takesViews});
}

const std::vector<ContenderEntry>& contenders() {
    return registry();
}

// The pointer leads into the list itself, so it holds only until another registration, which may
// move the entries.
const ContenderEntry* findContender(const QString& key) {
    for (const auto& entry : registry())
        if (entry.Key == key)
            return &entry;
    return nullptr;
}

} // namespace bench
