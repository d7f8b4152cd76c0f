#pragma once

namespace quelvo {

// Hands the heap memory that is free but still mapped back to the system (malloc_trim on
// glibc, whose allocator otherwise keeps the freed pages of a big build-up, such as a loaded
// bank's buffers or a replaced screen's widgets, in the process). Does nothing elsewhere.
void return_freed_heap();

}  // namespace quelvo
