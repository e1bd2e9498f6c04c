/*
 * Limits glibc's malloc to a single arena for all threads.
 */
#include "MallocArena.h"

#include <malloc.h>

void allocateFromMainArena() {
    mallopt(M_ARENA_MAX, 1);
}
