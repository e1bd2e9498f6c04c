/*
 * Keeps up to eight clean-up commands in fixed atomic slots, where the signal handler finds them
 * without allocating or locking. A CleanupCommand builds its whole argument list first, then
 * publishes it in a slot, and clears the slot when destroyed. The handler kills and reaps the
 * running child, runs the filled slots from the highest down, and leaves through _exit.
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
    std::vector<std::string> arguments;
    std::vector<char*> argv;
};

std::atomic<pid_t> runningChild{0};
std::array<std::atomic<const Command*>, 8> commandsInForce{};

/// Every command ever made, kept to the end: the handler may be reading one just withdrawn.
std::vector<std::unique_ptr<Command>>& keptCommands() {
    static std::vector<std::unique_ptr<Command>> commands;
    return commands;
}

void onSignal(int signal) {
    if (const pid_t child = runningChild.load(); child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // fork, execv and waitpid are safe in a signal handler.
    for (auto slot = commandsInForce.rbegin(); slot != commandsInForce.rend(); ++slot) {
        const Command* command = slot->load();
        if (command == nullptr)
            continue;
        const pid_t pid = fork();
        if (pid == 0) {
            execv(command->argv[0], command->argv.data());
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
    sigemptyset(&action.sa_mask);
    // All three signals are blocked while the handler runs, so a second Ctrl+C cannot break into
    // the clean-up.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void setChild(pid_t child) {
    runningChild = child;
}

// The new slot is one past the highest filled one, even if a lower one is free: with 0 and 2
// taken, it is 3.
CleanupCommand::CleanupCommand(const QStringList& command) : slot_(-1) {
    auto& kept = keptCommands().emplace_back(std::make_unique<Command>());
    for (const QString& argument : command)
        kept->arguments.push_back(QFile::encodeName(argument).toStdString());
    // Pointers are taken only when all strings are in place: a growing vector moves its strings,
    // and short ones hold their characters inside themselves.
    for (std::string& argument : kept->arguments)
        kept->argv.push_back(argument.data());
    kept->argv.push_back(nullptr);
    // Later commands take later slots, so that they run first.
    for (int slot = int(commandsInForce.size()) - 1; slot >= 0 && slot_ < 0; --slot)
        if (commandsInForce[std::size_t(slot)].load() != nullptr)
            slot_ = slot + 1;
    if (slot_ < 0)
        slot_ = 0;
    if (slot_ >= int(commandsInForce.size()))
        throw std::logic_error("too many clean-up commands");
    commandsInForce[std::size_t(slot_)] = kept.get();
}

CleanupCommand::~CleanupCommand() {
    commandsInForce[std::size_t(slot_)] = nullptr;
}

} // namespace bench::interrupt
