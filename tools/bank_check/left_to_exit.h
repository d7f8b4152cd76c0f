#pragma once

// Objects that live until the process ends and are left for the operating system to take
// back: freeing a loaded bank text by text at exit is work for nobody. A leak checker is told
// so (the object and all it refers to), so that it still reports every other leak.

#if defined(__SANITIZE_ADDRESS__)
#define QUELVO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define QUELVO_LEAK_CHECKED 1
#endif
#endif

#ifdef QUELVO_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include <utility>

namespace quelvo::bank_check {

template <typename T, typename... Args>
T& left_to_exit(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
#ifdef QUELVO_LEAK_CHECKED
    __lsan_ignore_object(object);
#endif
    return *object;
}

}  // namespace quelvo::bank_check
