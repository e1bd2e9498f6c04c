#include "ExportLoader.h"

#include "CaseFold.h"
#include "RegLineReader.h"
#include "RegText.h"
#include "ValueLine.h"

namespace registry {

namespace {

constexpr std::string_view RootName = "hkey_local_machine";

} // namespace

std::optional<ExportSnapshot> ExportLoader::Load(RegLineReader& reader) {
    RegLine line;
    bool headerSeen = false;
    while (!headerSeen && reader.Next(line)) {
        const std::string_view header = trim(line.Text);
        if (line.Overlong || !header.empty()) {
            // The editor writes 16-bit text into hex string data from version 5 on.
            FWideStrings = header == "Windows Registry Editor Version 5.00";
            if (!FWideStrings && header != "REGEDIT4")
                return ExportSnapshot();
            headerSeen = true;
        }
    }
    bool pending = false;
    while (pending || reader.Next(line)) {
        pending = false;
        if (line.Overlong)
            continue;
        const std::string_view text = trim(line.Text);
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[')
            StartSection(text);
        else if (text.front() == '"' || text.front() == '@')
            ReadValue(text, reader, line.Text, pending);
    }
    if (reader.Failed())
        return std::nullopt;
    return std::move(FSnapshot);
}

void ExportLoader::StartSection(std::string_view line) {
    FSection = nullptr;
    if (line.size() < 2 || line.back() != ']')
        return; // values after a broken section line belong to no key we can name
    std::string_view path = line.substr(1, line.size() - 2);
    const bool remove = !path.empty() && path.front() == '-';
    if (remove)
        path.remove_prefix(1);
    const std::size_t slash = path.find('\\');
    if (foldCase(path.substr(0, slash)) != RootName)
        return;
    const std::string key =
        slash == std::string_view::npos ? std::string() : foldCase(path.substr(slash + 1));
    // Deleting a key takes its subkeys with it; the values after it belong to no key.
    if (remove)
        FSnapshot.Remove(key);
    else
        FSection = &FSnapshot.Create(key);
}

void ExportLoader::ReadValue(std::string_view line, RegLineReader& reader, std::string& next,
                             bool& pending) {
    const auto parts = splitValueLine(line);
    if (!parts)
        return;
    std::string data(parts->Data);
    bool more = continuesHexData(data);
    bool spoiled = false;
    if (more)
        data.pop_back();
    while (more) {
        RegLine piece;
        if (!reader.Next(piece) || piece.Overlong)
            return; // the list ends in the middle or runs beyond any sensible size
        const std::string_view text = trim(piece.Text);
        if (text.empty() || hexDigit(text.front()) < 0) {
            // A truncated list: the line after it starts something of its own.
            next = std::move(piece.Text);
            pending = true;
            return;
        }
        more = text.back() == '\\';
        const std::string_view bytes = more ? text.substr(0, text.size() - 1) : text;
        spoiled = spoiled || data.size() + bytes.size() > RegLineReader::MaxLineBytes;
        if (!spoiled)
            data += bytes;
    }
    if (spoiled || FSection == nullptr)
        return;
    auto value = parseValueData(data, FWideStrings);
    if (!value)
        return;
    const std::string name = foldCase(parts->Name);
    if (value->Remove)
        FSection->Values.erase(name);
    else
        FSection->Values[name] = std::move(value->Value);
}

} // namespace registry
