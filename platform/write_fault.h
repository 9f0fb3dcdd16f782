#pragma once
// A test hook in the file layer. Every call of safe_file, bin_file and mapped_file that changes
// what lies on the disk (write, pwrite, a write into a mapping, ftruncate, fsync, syncfs, rename,
// unlink, the truncating open of bin_file's create) calls before_disk_change first.
//
// With TALIX_KILL_AT_WRITE=N in the environment the process kills itself with SIGKILL just before
// its N-th such call, so a test can stop a program at every write position in turn and check
// what it leaves behind: no destructor, no handler and no buffered output runs, as when the
// power goes. Unset, empty, or not a whole number above 0, the hook does nothing; the variable
// is read once per process.
namespace talix {

void before_disk_change();

} // namespace talix
