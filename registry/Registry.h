#pragma once

#include <cstddef>
#include <cstdint>

/// Read-only stand-in for the registry's HKEY_LOCAL_MACHINE, served from a registry editor export
/// file: the path in REGISTRY_HKLM_FILE, else /etc/registry/hklm.reg. The calls behave as the 8-bit
/// (ANSI) registry calls: string data comes back as 8-bit text (UTF-8 here) with the zero it was
/// stored with, and every other type as its raw bytes. There is no call that writes.
///
/// The file is parsed once for each version of it and kept while its name, device, inode, size and
/// modification time stay the same; an open handle keeps the version it was opened on. A rewrite
/// in place that keeps both the size and the modification time is not seen until the file changes
/// again.
namespace registry {

struct Key;
/// A key handle: HKEY_LOCAL_MACHINE or a handle that openKey returned.
using HKEY = Key*;
using Status = std::int32_t;

inline constexpr Status ERROR_SUCCESS = 0;
inline constexpr Status ERROR_FILE_NOT_FOUND = 2;
inline constexpr Status ERROR_ACCESS_DENIED = 5;
inline constexpr Status ERROR_INVALID_HANDLE = 6;
inline constexpr Status ERROR_OUTOFMEMORY = 14;
inline constexpr Status ERROR_INVALID_PARAMETER = 87;
inline constexpr Status ERROR_MORE_DATA = 234;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr std::uint32_t REG_LINK = 6;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_RESOURCE_LIST = 8;
inline constexpr std::uint32_t REG_FULL_RESOURCE_DESCRIPTOR = 9;
inline constexpr std::uint32_t REG_RESOURCE_REQUIREMENTS_LIST = 10;
inline constexpr std::uint32_t REG_QWORD = 11;

inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

/// The one root; it always exists, even without an export file.
extern const HKEY HKEY_LOCAL_MACHINE;

/// Opens an existing key below `root` (subKey null or empty: the root itself again) without
/// creating it. Key names compare without regard to case. Any access mask is granted when the
/// export file can be read, since nothing can be written through this layer anyway.
Status openKey(HKEY root, const char* subKey, std::uint32_t options, std::uint32_t samDesired,
               HKEY* result) noexcept;

/// Reads a value of an open key (name null or empty: the key's default value). With data null,
/// only the type and the size are reported. A buffer smaller than the data gives ERROR_MORE_DATA
/// and the size needed; a missing value gives ERROR_FILE_NOT_FOUND.
Status queryValue(HKEY key, const char* name, std::uint32_t* type, unsigned char* data,
                  std::uint32_t* size) noexcept;

/// Releases a handle from openKey; closing HKEY_LOCAL_MACHINE does nothing.
Status closeKey(HKEY key) noexcept;

/// Handles opened and not yet closed in this process, to check that callers release them.
std::size_t openHandleCount() noexcept;

/// Times the export file has been parsed in this process, to check that reading values one after
/// another does not parse an unchanged file again.
std::size_t parseCount() noexcept;

} // namespace registry
