#pragma once

#include <QByteArray>

#include <elf.h>

#include <cstdint>

/// A minimal ELF file in this machine's byte order: the header, one area of note records, and
/// on request a section table naming that area and a program header table with one note
/// segment over it. For feeding the version note reader files that no linker here writes.
struct ElfImage {
    bool Is64 = true;
    QByteArray Notes;
    bool WithSections = true;
    QByteArray SectionName = ".note.fileversion";
    std::uint32_t SectionType = SHT_NOTE;
    bool WithSegment = true;
    std::uint32_t Alignment = 4; // of the note section and the note segment

    QByteArray bytes() const;

    /// One note record, name and description padded to 4 bytes.
    static QByteArray note(const QByteArray& owner, std::uint32_t type, const QByteArray& desc);
    /// The version note as the build stamps it.
    static QByteArray versionNote(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                                  std::uint16_t build);
};
