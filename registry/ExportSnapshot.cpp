#include "ExportSnapshot.h"

namespace registry {

ExportSnapshot::ExportSnapshot() {
    keys_.try_emplace(std::string());
}

const KeySnapshot* ExportSnapshot::find(std::string_view path) const {
    if (const auto found = keys_.find(path); found != keys_.end())
        return &found->second;
    // A key that exists only as the parent of others holds no values.
    static const KeySnapshot noValues;
    return hasKeysBelow(path) ? &noValues : nullptr;
}

KeySnapshot& ExportSnapshot::create(std::string_view path) {
    return keys_.try_emplace(std::string(path)).first->second;
}

void ExportSnapshot::remove(std::string_view path) {
    if (path.empty())
        return;
    const bool existed = find(path) != nullptr;
    if (const auto found = keys_.find(path); found != keys_.end())
        keys_.erase(found);
    const std::string below = std::string(path) + '\\';
    const auto first = keys_.lower_bound(below);
    auto last = first;
    while (last != keys_.end() && last->first.starts_with(below))
        ++last;
    keys_.erase(first, last);
    // The keys above stay. The parent may have existed only through this key: it now needs an
    // entry of its own, which keeps the keys above it as well.
    const std::size_t slash = path.rfind('\\');
    if (existed && slash != std::string_view::npos)
        keys_.try_emplace(std::string(path.substr(0, slash)));
}

bool ExportSnapshot::hasKeysBelow(std::string_view path) const {
    // The paths below sort together, from the first one that begins with `path\` on.
    const std::string below = std::string(path) + '\\';
    const auto next = keys_.lower_bound(below);
    return next != keys_.end() && next->first.starts_with(below);
}

} // namespace registry
