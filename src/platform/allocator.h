// How the C library's allocator keeps freed memory for the program.
#pragma once

namespace platform {

// Long lists allocate and free a few megabytes each time they are read or
// printed. By default the allocator gives such blocks back to the system at
// once and the next read faults them in again page by page; this keeps up to
// 64 MB of freed memory for reuse and serves blocks under 32 MB from the heap.
// Called first thing in main.
void KeepFreedMemoryForReuse();

} // namespace platform
