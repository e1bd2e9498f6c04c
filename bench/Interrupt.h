#pragma once

#include <QStringList>

#include <sys/types.h>

namespace bench::interrupt {

/// On SIGINT, SIGTERM or SIGHUP the parent ends the running child process, runs the clean-up
/// commands that are in force, newest first, and exits. Destructors do not run then, so what
/// must not be left behind (the PostgreSQL server, temporary folders) goes through here as well.
void install();

/// The child process being waited for; 0 for none.
void setChild(pid_t child);

/// A command (an absolute program path and its arguments) that an interruption runs while this
/// object lives. The arguments are copied now: the signal handler may allocate nothing.
class CleanupCommand {
public:
    explicit CleanupCommand(const QStringList& command);
    ~CleanupCommand();
    CleanupCommand(const CleanupCommand&) = delete;
    CleanupCommand& operator=(const CleanupCommand&) = delete;

private:
    int FSlot;
};

} // namespace bench::interrupt
