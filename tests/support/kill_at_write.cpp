// Ends the process with SIGKILL at the N-th write to a file once armed, as a power cut or a
// kill at that moment would: loaded with LD_PRELOAD into a test's child process, which arms it
// through quelvo_kill_after_writes(N) (found with dlsym) just before the step under test.
// Counted: write, pwrite, writev, fsync and fdatasync on regular files, and every rename. The
// call that is counted N-th does not happen.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<int> left{0};
}  // namespace

extern "C" {

void quelvo_kill_after_writes(int n) {
    left = n;
}

static void count() {
    if (left.load() > 0 && --left == 0)
        raise(SIGKILL);
}

static void count_file(int fd) {
    struct stat info;
    if (left.load() > 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        count();
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buf, size_t n) {
    count_file(fd);
    return NEXT(write)(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    count_file(fd);
    return NEXT(pwrite)(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
    count_file(fd);
    return NEXT(pwrite64)(fd, buf, n, at);
}

ssize_t writev(int fd, const struct iovec* iov, int count_of) {
    count_file(fd);
    return NEXT(writev)(fd, iov, count_of);
}

int fsync(int fd) {
    count_file(fd);
    return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
    count_file(fd);
    return NEXT(fdatasync)(fd);
}

int rename(const char* from, const char* to) {
    count();
    return NEXT(rename)(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    count();
    return NEXT(renameat)(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    count();
    return NEXT(renameat2)(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
