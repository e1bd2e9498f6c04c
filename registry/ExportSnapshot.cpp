#include "ExportSnapshot.h"

namespace registry {

ExportSnapshot::ExportSnapshot() {
    FKeys.try_emplace(std::string());
}

const KeySnapshot* ExportSnapshot::Find(std::string_view path) const {
    if (const auto found = FKeys.find(path); found != FKeys.end())
        return &found->second;
    // A key that exists only as the parent of others holds no values.
    static const KeySnapshot NoValues;
    return HasKeysBelow(path) ? &NoValues : nullptr;
}

KeySnapshot& ExportSnapshot::Create(std::string_view path) {
    return FKeys.try_emplace(std::string(path)).first->second;
}

void ExportSnapshot::Remove(std::string_view path) {
    if (path.empty())
        return;
    const bool existed = Find(path) != nullptr;
    if (const auto found = FKeys.find(path); found != FKeys.end())
        FKeys.erase(found);
    const std::string below = std::string(path) + '\\';
    const auto first = FKeys.lower_bound(below);
    auto last = first;
    while (last != FKeys.end() && last->first.starts_with(below))
        ++last;
    FKeys.erase(first, last);
    // The keys above stay. The parent may have existed only through this key: it now needs an
    // entry of its own, which keeps the keys above it as well.
    const std::size_t slash = path.rfind('\\');
    if (existed && slash != std::string_view::npos)
        FKeys.try_emplace(std::string(path.substr(0, slash)));
}

bool ExportSnapshot::HasKeysBelow(std::string_view path) const {
    // The paths below sort together, from the first one that begins with `path\` on.
    const std::string below = std::string(path) + '\\';
    const auto next = FKeys.lower_bound(below);
    return next != FKeys.end() && next->first.starts_with(below);
}

} // namespace registry
