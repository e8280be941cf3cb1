// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptors of a forked child: the watcher keeps none of the lab's.
#pragma once

namespace toolkit::posix {

// Closes every descriptor from `first` up. Through the close_range system call itself: glibc wraps it only from
// 2.34 on, and the portable build runs on glibc 2.28. Kernels before 5.9 (Astra Linux SE 1.7's 5.4 among them)
// lack the call; there each descriptor up to the process's limit is closed in turn.
void CloseDescriptorsFrom(int first);

}  // namespace toolkit::posix
