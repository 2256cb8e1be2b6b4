/*
 * Tunes glibc malloc for the whole process.
 */
#include "allocator.h"

#include <malloc.h>

namespace platform {

void KeepFreedMemoryForReuse()
{
    // Setting this also stops glibc's dynamic threshold adjustment.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

} // namespace platform
