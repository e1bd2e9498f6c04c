#pragma once

/// Makes every thread of the program allocate from the one main malloc arena. Call it first in
/// main(), before any thread starts: a thread takes its arena with its first allocation.
///
/// The worker thread runs the statements, and a driver builds the whole result of one there
/// (about 600 MB for a million rows with SQLite ODBC and psqlODBC). A thread arena of glibc grows
/// its heap a page or so at a time, each step an mprotect call (about 50,000 for a million rows);
/// the main arena grows by brk with its top pad, as in a program of one thread. The threads
/// seldom allocate at the same time: the worker runs one call at a time while the window waits.
void allocateFromMainArena();
