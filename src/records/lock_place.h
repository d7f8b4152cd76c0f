#pragma once

// A look at a lock file's place before QLockFile is let near it. QLockFile waits forever to
// open a pipe put there, never gets a folder or a link out of the way, and takes an empty file
// (what a power cut between its creation and its first write leaves) for a live lock until the
// stale age has passed, since such a file names no process to check.

#include <QString>

namespace quelvo {

enum class LockPlace {
    Free,        // nothing there, or an empty lock that no live process held (removed)
    Regular,     // a lock file for QLockFile to judge
    NotRegular,  // a pipe, a folder, a device, a socket or a link: unusable as a lock
};

struct LockPlaceCheck {
    LockPlace place = LockPlace::Free;
    QString reason;  // NotRegular: what is there
};

// An empty lock file (or one without a process number in it) is removed when it is older than
// a moment (a live QLockFile writes its details right after creating the file) and no process
// holds it: on POSIX nobody holds its flock() (every live QLockFile does), on Windows it can be
// deleted (a live QLockFile keeps it open without delete sharing).
LockPlaceCheck check_lock_place(const QString& lock_path);

}  // namespace quelvo
