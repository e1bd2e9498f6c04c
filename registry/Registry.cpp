#include "Registry.h"

#include "CaseFold.h"
#include "ExportCache.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace registry {

/// What a handle stands for: a key's case-folded path and its values as read at opening. The
/// values keep the version of the file they come from alive, however the file changes meanwhile.
struct Key {
    std::string path;
    std::shared_ptr<const KeySnapshot> snapshot;
};

namespace {

Key rootKey;

/// Handles that openKey gave out and closeKey has not yet taken back.
class HandleTable {
public:
    HKEY add(std::unique_ptr<Key> key) {
        const std::lock_guard lock(mutex_);
        Key* handle = key.get();
        keys_.emplace(handle, std::move(key));
        return handle;
    }
    bool remove(HKEY handle) {
        const std::lock_guard lock(mutex_);
        return keys_.erase(handle) > 0;
    }
    bool contains(HKEY handle) {
        const std::lock_guard lock(mutex_);
        return keys_.count(handle) > 0;
    }
    std::size_t size() {
        const std::lock_guard lock(mutex_);
        return keys_.size();
    }

private:
    std::mutex mutex_;
    std::unordered_map<Key*, std::unique_ptr<Key>> keys_;
};

HandleTable& handles() {
    static HandleTable table;
    return table;
}

std::string exportFilePath() {
    const char* path = std::getenv("REGISTRY_HKLM_FILE");
    return path != nullptr && *path != '\0' ? std::string(path) : "/etc/registry/hklm.reg";
}

ExportCache& exportCache() {
    static ExportCache cache;
    return cache;
}

/// The key as the file holds it now; null when it does not exist.
std::shared_ptr<const KeySnapshot> readKey(const std::string& path) {
    std::shared_ptr<const ExportSnapshot> file = exportCache().current(exportFilePath());
    const KeySnapshot* key = file->find(path);
    if (key == nullptr)
        return nullptr;
    return std::shared_ptr<const KeySnapshot>(std::move(file), key);
}

bool isValid(HKEY key) {
    return key == HKEY_LOCAL_MACHINE || handles().contains(key);
}

} // namespace

const HKEY HKEY_LOCAL_MACHINE = &rootKey;

Status openKey(HKEY root, const char* subKey, std::uint32_t /*options*/,
               std::uint32_t /*samDesired*/, HKEY* result) noexcept {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    try {
        if (!isValid(root))
            return ERROR_INVALID_HANDLE;
        auto key = std::make_unique<Key>();
        const std::string sub = foldCase(subKey != nullptr ? subKey : "");
        key->path = root->path.empty() || sub.empty() ? root->path + sub : root->path + '\\' + sub;
        // Every open looks at the file afresh: an edit shows at the next open.
        key->snapshot = readKey(key->path);
        if (key->snapshot == nullptr)
            return ERROR_FILE_NOT_FOUND;
        *result = handles().add(std::move(key));
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_FILE_NOT_FOUND; // what cannot be read counts as missing
    }
}

Status queryValue(HKEY key, const char* name, std::uint32_t* type, unsigned char* data,
                  std::uint32_t* size) noexcept {
    if (data != nullptr && size == nullptr)
        return ERROR_INVALID_PARAMETER;
    try {
        if (!isValid(key))
            return ERROR_INVALID_HANDLE;
        // The predefined root has no snapshot of its own; it is looked up at each query.
        const std::shared_ptr<const KeySnapshot> snapshot =
            key == HKEY_LOCAL_MACHINE ? readKey(std::string()) : key->snapshot;
        if (snapshot == nullptr)
            return ERROR_FILE_NOT_FOUND;
        const auto found = snapshot->values.find(foldCase(name != nullptr ? name : ""));
        if (found == snapshot->values.end())
            return ERROR_FILE_NOT_FOUND;
        const StoredValue& value = found->second;
        const auto needed = static_cast<std::uint32_t>(value.data.size());
        if (type != nullptr)
            *type = value.type;
        if (data != nullptr && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (data != nullptr)
            std::memcpy(data, value.data.data(), needed);
        if (size != nullptr)
            *size = needed;
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_FILE_NOT_FOUND;
    }
}

Status closeKey(HKEY key) noexcept {
    try {
        if (key == HKEY_LOCAL_MACHINE)
            return ERROR_SUCCESS;
        return handles().remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    } catch (...) {
        return ERROR_INVALID_HANDLE;
    }
}

std::size_t openHandleCount() noexcept {
    try {
        return handles().size();
    } catch (...) {
        return 0;
    }
}

std::size_t parseCount() noexcept {
    try {
        return exportCache().parseCount();
    } catch (...) {
        return 0;
    }
}

} // namespace registry
