#pragma once

namespace zorvik {

/// Settles the time zone once for the whole run. With TZ unset, glibc looks
/// at /etc/localtime again (a stat under its zone lock) on every local-time
/// conversion, and libzip converts every member's date; naming the same file
/// in TZ gives the same zone read once. A TZ the user set is left as it is.
/// Call it first thing in main, before any thread starts: it changes the environment.
void settleTimeZone();

} // namespace zorvik
