#include "EmptyNamespaces.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Any directory that every system has will do as the mount point: in the
// new mount namespace the empty file system covers it for this process
// alone.
constexpr char kMountPoint[] = "/tmp";

// chroot rather than pivot_root: detaching the old root tree waits for an
// RCU grace period, milliseconds on a busy machine, and the old tree stays
// out of reach anyway once no directory of it is open and the system call
// filter forbids chroot.
bool changeRootToEmptyFileSystem()
{
    constexpr unsigned long kFlags = MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("corvane-empty", kMountPoint, "tmpfs", kFlags, "size=4k,nr_inodes=1,mode=0555") == 0
        && chroot(kMountPoint) == 0 && chdir("/") == 0;
}

} // namespace

bool enterEmptyNamespaces()
{
    return unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) == 0 && changeRootToEmptyFileSystem();
}
