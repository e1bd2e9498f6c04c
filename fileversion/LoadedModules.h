#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fileversion {

/// A module (the program or a shared library) loaded in this process, known by the address of
/// its lowest loaded segment; a default one is the null handle.
struct ModuleHandle {
    std::uintptr_t Base = 0;

    explicit operator bool() const noexcept { return Base != 0; }
    bool operator==(const ModuleHandle&) const = default;
};

/// The module loaded from the file that `path` names, comparing real paths, so a symbolic link
/// or a relative path to a loaded module finds it; the null handle when none is loaded from it.
ModuleHandle moduleHandle(std::string_view path);

/// Writes the full path of a loaded module's file into `buffer`, zero-terminated. Returns its
/// length; when the buffer is too small the path is cut to fit and the result is the buffer's
/// size. Returns 0 for the null handle, a module that is no longer loaded or an empty buffer.
std::size_t moduleFileName(ModuleHandle module, std::span<char> buffer);

} // namespace fileversion
