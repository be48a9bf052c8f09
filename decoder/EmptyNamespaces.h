#pragma once

// Moves the calling process, which must have a single thread, into a user
// namespace of its own with a mount namespace whose root is an empty,
// read-only file system and a network namespace with no interface up. Best
// effort: where the kernel refuses unprivileged user namespaces this returns
// false, and the process may be in some of them but has lost nothing it
// needs.
bool enterEmptyNamespaces();
