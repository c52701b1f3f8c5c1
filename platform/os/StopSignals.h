#pragma once
// Ctrl-C (SIGINT) and SIGTERM as a request to quit: the app ends the way a normal quit does (its
// components see the quit, files are finished, the deep-link socket is removed) and only then
// dies of the signal, so the shell still sees "killed by SIGINT".
//
// The handler records the signal; the frame loop looks at Received once a frame. A reader of
// stdin (the automation driver waiting for its next line) must stop too: with `endInput` the
// handler puts /dev/null on stdin, so a read not yet begun sees end of input, and the handlers are
// installed without SA_RESTART, so a read under way returns EINTR. A signal that lands on another
// thread (HTTP workers) is passed on to the thread that installed the handlers. Install before SDL
// starts: SDL leaves handlers it finds in place.
#include <csignal>

namespace Platform {

class StopSignals {
 public:
  // Installs the handlers for SIGINT and SIGTERM; the calling thread is the one woken.
  static void Install(bool endInput);
  // The signal received since Install, or 0.
  static int Received();
  // Puts the default handlers back and, when a signal was received, raises it again so the process
  // ends of it. Call after the app has finished quitting.
  static void Finish();
};

}  // namespace Platform
