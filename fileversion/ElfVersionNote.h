#pragma once

#include "VersionNote.h"

#include <optional>
#include <string_view>

namespace fileversion {

/// The version note of an ELF file (32 or 64 bit, in this machine's byte order): looked up in
/// the section FILEVERSION_NOTE_SECTION, else in the note segments. Nothing when the file holds
/// none or is not such a file; a damaged or truncated file is never read past its end.
std::optional<VersionNote> readElfVersionNote(std::string_view fileName);

} // namespace fileversion
