// The exit statuses of orvandel-cli, one meaning each, as its manual page lists them.
#pragma once

namespace orvandel::cli {

enum ExitStatus : int {
  kDone = 0,                // the command did what it was asked
  kFileFailed = 1,          // a file could not be read or written (standard output included)
  kUsage = 2,               // the command line is wrong; the message names the option
  kNothingAnswered = 3,     // no server answered (scan, newgroups) or no page came (harvest)
  kInterruptedTwice = 130,  // a second Ctrl-C ended the program at once
};

}  // namespace orvandel::cli
