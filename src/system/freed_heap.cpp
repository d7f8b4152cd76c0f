#include "system/freed_heap.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quelvo {

void return_freed_heap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace quelvo
