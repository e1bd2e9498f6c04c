#include "ExportLoader.h"

#include "CaseFold.h"
#include "RegLineReader.h"
#include "RegText.h"
#include "ValueLine.h"

namespace registry {

namespace {

constexpr std::string_view rootName = "hkey_local_machine";

} // namespace

std::optional<ExportSnapshot> ExportLoader::load(RegLineReader& reader) {
    RegLine line;
    bool headerSeen = false;
    while (!headerSeen && reader.next(line)) {
        const std::string_view header = trim(line.text);
        if (line.overlong || !header.empty()) {
            // The editor writes 16-bit text into hex string data from version 5 on.
            wideStrings_ = header == "Windows Registry Editor Version 5.00";
            if (!wideStrings_ && header != "REGEDIT4")
                return ExportSnapshot();
            headerSeen = true;
        }
    }
    bool pending = false;
    while (pending || reader.next(line)) {
        pending = false;
        if (line.overlong)
            continue;
        const std::string_view text = trim(line.text);
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[')
            startSection(text);
        else if (text.front() == '"' || text.front() == '@')
            readValue(text, reader, line.text, pending);
    }
    if (reader.failed())
        return std::nullopt;
    return std::move(snapshot_);
}

void ExportLoader::startSection(std::string_view line) {
    section_ = nullptr;
    if (line.size() < 2 || line.back() != ']')
        return; // values after a broken section line belong to no key we can name
    std::string_view path = line.substr(1, line.size() - 2);
    const bool remove = !path.empty() && path.front() == '-';
    if (remove)
        path.remove_prefix(1);
    const std::size_t slash = path.find('\\');
    if (foldCase(path.substr(0, slash)) != rootName)
        return;
    const std::string key =
        slash == std::string_view::npos ? std::string() : foldCase(path.substr(slash + 1));
    // Deleting a key takes its subkeys with it; the values after it belong to no key.
    if (remove)
        snapshot_.remove(key);
    else
        section_ = &snapshot_.create(key);
}

void ExportLoader::readValue(std::string_view line, RegLineReader& reader, std::string& next,
                             bool& pending) {
    const auto parts = splitValueLine(line);
    if (!parts)
        return;
    std::string data(parts->data);
    bool more = continuesHexData(data);
    bool spoiled = false;
    if (more)
        data.pop_back();
    while (more) {
        RegLine piece;
        if (!reader.next(piece) || piece.overlong)
            return; // the list ends in the middle or runs beyond any sensible size
        const std::string_view text = trim(piece.text);
        if (text.empty() || hexDigit(text.front()) < 0) {
            // A truncated list: the line after it starts something of its own.
            next = std::move(piece.text);
            pending = true;
            return;
        }
        more = text.back() == '\\';
        const std::string_view bytes = more ? text.substr(0, text.size() - 1) : text;
        spoiled = spoiled || data.size() + bytes.size() > RegLineReader::maxLineBytes;
        if (!spoiled)
            data += bytes;
    }
    if (spoiled || section_ == nullptr)
        return;
    auto value = parseValueData(data, wideStrings_);
    if (!value)
        return;
    const std::string name = foldCase(parts->name);
    if (value->remove)
        section_->values.erase(name);
    else
        section_->values[name] = std::move(value->value);
}

} // namespace registry
