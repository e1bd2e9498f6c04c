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
    std::string Path;
    std::shared_ptr<const KeySnapshot> Snapshot;
};

namespace {

Key RootKey;

/// Handles that openKey gave out and closeKey has not yet taken back.
class HandleTable {
public:
    HKEY Add(std::unique_ptr<Key> key) {
        const std::lock_guard lock(FMutex);
        Key* handle = key.get();
        FKeys.emplace(handle, std::move(key));
        return handle;
    }
    bool Remove(HKEY handle) {
        const std::lock_guard lock(FMutex);
        return FKeys.erase(handle) > 0;
    }
    bool Contains(HKEY handle) {
        const std::lock_guard lock(FMutex);
        return FKeys.count(handle) > 0;
    }
    std::size_t Size() {
        const std::lock_guard lock(FMutex);
        return FKeys.size();
    }

private:
    std::mutex FMutex;
    std::unordered_map<Key*, std::unique_ptr<Key>> FKeys;
};

HandleTable& handles() {
    static HandleTable Table;
    return Table;
}

std::string exportFilePath() {
    const char* path = std::getenv("REGISTRY_HKLM_FILE");
    return path != nullptr && *path != '\0' ? std::string(path) : "/etc/registry/hklm.reg";
}

ExportCache& exportCache() {
    static ExportCache Cache;
    return Cache;
}

/// The key as the file holds it now; null when it does not exist.
std::shared_ptr<const KeySnapshot> readKey(const std::string& path) {
    std::shared_ptr<const ExportSnapshot> file = exportCache().Current(exportFilePath());
    const KeySnapshot* key = file->Find(path);
    if (key == nullptr)
        return nullptr;
    return std::shared_ptr<const KeySnapshot>(std::move(file), key);
}

bool isValid(HKEY key) {
    return key == HKEY_LOCAL_MACHINE || handles().Contains(key);
}

} // namespace

const HKEY HKEY_LOCAL_MACHINE = &RootKey;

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
        key->Path = root->Path.empty() || sub.empty() ? root->Path + sub : root->Path + '\\' + sub;
        // Every open looks at the file afresh: an edit shows at the next open.
        key->Snapshot = readKey(key->Path);
        if (key->Snapshot == nullptr)
            return ERROR_FILE_NOT_FOUND;
        *result = handles().Add(std::move(key));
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
            key == HKEY_LOCAL_MACHINE ? readKey(std::string()) : key->Snapshot;
        if (snapshot == nullptr)
            return ERROR_FILE_NOT_FOUND;
        const auto found = snapshot->Values.find(foldCase(name != nullptr ? name : ""));
        if (found == snapshot->Values.end())
            return ERROR_FILE_NOT_FOUND;
        const StoredValue& value = found->second;
        const auto needed = static_cast<std::uint32_t>(value.Data.size());
        if (type != nullptr)
            *type = value.Type;
        if (data != nullptr && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (data != nullptr)
            std::memcpy(data, value.Data.data(), needed);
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
        return handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    } catch (...) {
        return ERROR_INVALID_HANDLE;
    }
}

std::size_t openHandleCount() noexcept {
    try {
        return handles().Size();
    } catch (...) {
        return 0;
    }
}

std::size_t parseCount() noexcept {
    try {
        return exportCache().ParseCount();
    } catch (...) {
        return 0;
    }
}

} // namespace registry
