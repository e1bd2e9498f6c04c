#include "KeyLoader.h"

#include "CaseFold.h"
#include "RegLineReader.h"
#include "RegText.h"
#include "RegularFile.h"
#include "ValueLine.h"

namespace registry {

namespace {

constexpr std::string_view rootName = "hkey_local_machine";

/// `path` is `ancestor` or lies below it.
bool isAtOrBelow(std::string_view path, std::string_view ancestor) {
    if (ancestor.empty())
        return true;
    return path.substr(0, ancestor.size()) == ancestor &&
           (path.size() == ancestor.size() || path[ancestor.size()] == '\\');
}

} // namespace

KeyLoader::KeyLoader(std::string keyPath) : keyPath_(std::move(keyPath)) {}

void KeyLoader::reset() {
    snapshot_ = KeySnapshot();
    // The root is always there, even when the file says nothing.
    snapshot_.exists = keyPath_.empty();
    section_ = Section::None;
}

bool KeyLoader::isTargetOrBelow(std::string_view path) const {
    return isAtOrBelow(path, keyPath_);
}

KeySnapshot KeyLoader::load(const std::string& filePath) {
    reset();
    const regularfile::RegularFile file(filePath);
    if (!file.isOpen())
        return snapshot_;
    RegLineReader reader(file.descriptor());
    RegLine line;
    bool headerSeen = false;
    while (!headerSeen && reader.next(line)) {
        const std::string_view header = trim(line.text);
        if (line.overlong || !header.empty()) {
            // The editor writes 16-bit text into hex string data from version 5 on.
            wideStrings_ = header == "Windows Registry Editor Version 5.00";
            if (!wideStrings_ && header != "REGEDIT4")
                return snapshot_;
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
        reset();
    return std::move(snapshot_);
}

void KeyLoader::startSection(std::string_view line) {
    section_ = Section::None;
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
    if (remove) {
        // Deleting a key takes its subkeys with it; the root itself cannot be deleted.
        if (!key.empty() && isAtOrBelow(keyPath_, key))
            reset();
        return;
    }
    // A key below ours brings ours into being, as importing it would.
    if (isTargetOrBelow(key))
        snapshot_.exists = true;
    section_ = key == keyPath_ ? Section::Target : Section::Other;
}

void KeyLoader::readValue(std::string_view line, RegLineReader& reader, std::string& next,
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
    if (spoiled || section_ != Section::Target)
        return;
    auto value = parseValueData(data, wideStrings_);
    if (!value)
        return;
    const std::string name = foldCase(parts->name);
    if (value->remove)
        snapshot_.values.erase(name);
    else
        snapshot_.values[name] = std::move(value->value);
}

} // namespace registry
