/*
 * Ends the process in order when a signal interrupts it. One handler reads the child's id and a
 * fixed array of command slots, atomics that normal code updates as it goes. It ends the child,
 * runs each command to its end and leaves with _exit. Commands are prepared in full beforehand, so
 * the handler only reads pointers.
 */
#include "Interrupt.h"

#include <QFile>

#include <array>
#include <atomic>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bench::interrupt {

namespace {

struct Command {
    std::vector<std::string> Arguments;
    std::vector<char*> Argv;
};

std::atomic<pid_t> RunningChild{0};
std::array<std::atomic<const Command*>, 8> CommandsInForce{};

/// Every command ever made, kept to the end: the handler may be reading one just withdrawn.
std::vector<std::unique_ptr<Command>>& keptCommands() {
    static std::vector<std::unique_ptr<Command>> Commands;
    return Commands;
}

void onSignal(int signal) {
    if (const pid_t child = RunningChild.load(); child > 0) {
        // SIGKILL cannot be caught, and the wait makes sure the child is gone before the clean-up
        // commands start.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // fork, execv and waitpid are safe in a signal handler.
    for (auto slot = CommandsInForce.rbegin(); slot != CommandsInForce.rend(); ++slot) {
        const Command* command = slot->load();
        if (command == nullptr)
            continue;
        const pid_t pid = fork();
        if (pid == 0) {
            execv(command->Argv[0], command->Argv.data());
            _exit(127);
        }
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
    _exit(128 + signal);
}

} // namespace

void install() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    // All three signals stay blocked while the handler runs, so a second Ctrl+C does not start the
    // clean-up again.
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void setChild(pid_t child) {
    RunningChild = child;
}

CleanupCommand::CleanupCommand(const QStringList& command) : FSlot(-1) {
    auto& kept = keptCommands().emplace_back(std::make_unique<Command>());
    for (const QString& argument : command)
        kept->Arguments.push_back(QFile::encodeName(argument).toStdString());
    // The pointers are taken only once every string is in place, as a growing vector may move its
    // strings.
    for (std::string& argument : kept->Arguments)
        kept->Argv.push_back(argument.data());
    kept->Argv.push_back(nullptr);
    // Later commands take later slots, so that they run first.
    for (int slot = int(CommandsInForce.size()) - 1; slot >= 0 && FSlot < 0; --slot)
        if (CommandsInForce[std::size_t(slot)].load() != nullptr)
            FSlot = slot + 1;
    if (FSlot < 0)
        FSlot = 0;
    // The slot is one above the highest in use, not the first gap: with 0 and 2 taken it is 3.
    if (FSlot >= int(CommandsInForce.size()))
        throw std::logic_error("too many clean-up commands");
    // Published last, so that the handler sees the command only when complete.
    CommandsInForce[std::size_t(FSlot)] = kept.get();
}

CleanupCommand::~CleanupCommand() {
    CommandsInForce[std::size_t(FSlot)] = nullptr;
}

} // namespace bench::interrupt
