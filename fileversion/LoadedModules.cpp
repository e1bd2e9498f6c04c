/*
 * Maps files to modules loaded in this process and back. Both lookups take a fresh list from the
 * dynamic loader on each call, so they see libraries loaded or unloaded since the last one. A
 * module is identified by the address of its lowest loaded segment, and files are compared by
 * their resolved paths.
 */
#include "LoadedModules.h"

#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fileversion {

namespace {

struct LoadedModule {
    ModuleHandle Handle;
    std::string File;
};

std::vector<LoadedModule> loadedModules() {
    std::vector<LoadedModule> modules;
    const auto collect = [](dl_phdr_info* info, std::size_t, void* data) -> int {
        // The maximum stands for "no loadable segment seen"; an entry that still has it after the
        // loop is skipped.
        std::uintptr_t lowest = std::numeric_limits<std::uintptr_t>::max();
        for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index)
            if (info->dlpi_phdr[index].p_type == PT_LOAD)
                lowest = std::min<std::uintptr_t>(lowest, info->dlpi_phdr[index].p_vaddr);
        if (lowest == std::numeric_limits<std::uintptr_t>::max())
            return 0;
        // The program itself is the entry without a name.
        const char* name = info->dlpi_name;
        try {
            // Segment addresses are relative to dlpi_addr: a program linked at a fixed 0x400000
            // has dlpi_addr 0 and yields 0x400000, while a library moved to 0x7f0000000000 with a
            // lowest segment of 0 yields that address.
            static_cast<std::vector<LoadedModule>*>(data)->push_back(
                {{info->dlpi_addr + lowest}, *name != '\0' ? name : "/proc/self/exe"});
        } catch (...) {
            // A nonzero result ends the iteration, so the modules collected so far are what the
            // caller gets.
            return 1; // no exception may cross the loader
        }
        return 0;
    };
    dl_iterate_phdr(collect, &modules);
    return modules;
}

std::optional<std::string> realPath(const std::string& path) {
    // With a null buffer realpath allocates the result with malloc, hence std::free as the
    // deleter.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

} // namespace

ModuleHandle moduleHandle(std::string_view path) {
    // An embedded zero would cut the path at c_str() and look up a different file.
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return {};
    const auto wanted = realPath(std::string(path));
    if (!wanted)
        return {};
    // A module whose own path no longer resolves gives an empty optional, which cannot equal the
    // resolved wanted path.
    for (const LoadedModule& module : loadedModules())
        if (realPath(module.File) == wanted)
            return module.Handle;
    return {};
}

std::size_t moduleFileName(ModuleHandle module, std::span<char> buffer) {
    if (!module || buffer.empty())
        return 0;
    const auto modules = loadedModules();
    const auto found = std::find_if(modules.begin(), modules.end(),
                                    [&](const LoadedModule& m) { return m.Handle == module; });
    if (found == modules.end())
        return 0;
    // A file deleted since it was loaded has no real path; its loaded name is still the best.
    const std::string file = realPath(found->File).value_or(found->File);
    // One byte is kept for the terminator: a 10-character path in a buffer of 8 is cut to 7 and
    // the result is 8, while a buffer of 11 takes it whole and the result is 10. A result equal to
    // the buffer's size therefore means the path was cut.
    const std::size_t copied = std::min(file.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), file.data(), copied);
    buffer[copied] = '\0';
    return file.size() < buffer.size() ? file.size() : buffer.size();
}

} // namespace fileversion
