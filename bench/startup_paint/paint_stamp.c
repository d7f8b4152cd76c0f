/* paint_stamp: an LD_PRELOAD library that writes a line for every image the process puts on
 * the X server, the moment it is sent: "<monotonic ns> paint <drawable> <width>x<height>".
 * Loaded, it also writes "<ns> start" (the program's start, before main) into the file named
 * by QUELVO_PAINT_LOG. The programs of the benchmark append their own "<ns> mark <name>" lines
 * to the same file. Only the two xcb calls that Qt's backing store uses are wrapped. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    unsigned int sequence;
} cookie_t;
typedef struct xcb_connection_t xcb_connection_t;

static int log_fd = -1;

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void write_line(const char* line) {
    if (log_fd >= 0 && write(log_fd, line, strlen(line)) < 0) {
        /* nothing to do: a lost stamp shows as a missing figure */
    }
}

__attribute__((constructor)) static void open_log(void) {
    const char* path = getenv("QUELVO_PAINT_LOG");
    if (!path || !*path)
        return;
    log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    char line[64];
    snprintf(line, sizeof line, "%lld start\n", now_ns());
    write_line(line);
}

/* The real function: the next definition after this library, or the one in `library`, which
 * Qt's platform plugin loads with its own symbols kept local (RTLD_NEXT does not see them). */
static void* real_function(const char* name, const char* library) {
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) {
        void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            handle = dlopen(library, RTLD_LAZY);
        if (handle)
            found = dlsym(handle, name);
    }
    if (!found) {
        write_line("paint_stamp: no real function\n");
        abort();
    }
    return found;
}

static void stamp(uint32_t drawable, unsigned width, unsigned height) {
    char line[96];
    snprintf(line, sizeof line, "%lld paint %u %ux%u\n", now_ns(), drawable, width, height);
    write_line(line);
}

typedef cookie_t (*shm_put_image_fn)(xcb_connection_t*, uint32_t, uint32_t, uint16_t, uint16_t,
                                     uint16_t, uint16_t, uint16_t, uint16_t, int16_t, int16_t,
                                     uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);

cookie_t xcb_shm_put_image(xcb_connection_t* c, uint32_t drawable, uint32_t gc,
                           uint16_t total_width, uint16_t total_height, uint16_t src_x,
                           uint16_t src_y, uint16_t src_width, uint16_t src_height, int16_t dst_x,
                           int16_t dst_y, uint8_t depth, uint8_t format, uint8_t send_event,
                           uint32_t shmseg, uint32_t offset) {
    static shm_put_image_fn real = NULL;
    if (!real)
        real = (shm_put_image_fn)real_function("xcb_shm_put_image", "libxcb-shm.so.0");
    stamp(drawable, src_width, src_height);
    return real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height,
                dst_x, dst_y, depth, format, send_event, shmseg, offset);
}

typedef cookie_t (*put_image_fn)(xcb_connection_t*, uint8_t, uint32_t, uint32_t, uint16_t,
                                 uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint32_t,
                                 const uint8_t*);

cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, uint32_t drawable, uint32_t gc,
                       uint16_t width, uint16_t height, int16_t dst_x, int16_t dst_y,
                       uint8_t left_pad, uint8_t depth, uint32_t data_len, const uint8_t* data) {
    static put_image_fn real = NULL;
    if (!real)
        real = (put_image_fn)real_function("xcb_put_image", "libxcb.so.1");
    stamp(drawable, width, height);
    return real(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len,
                data);
}
