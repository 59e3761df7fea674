// Start-up benchmark of the programs users start: each named program is started as a process of
// its own (in its data folder, on the X display of DISPLAY) and timed from its exec to the first
// pixels of its first window on the screen, watched from outside through the X server's Damage
// extension; then its resident memory once idle. The programs take turns, run after run; the
// first program named is the reference the others are compared with.
//
// "First pixels": the first moment the window is mapped and its content on the screen is no
// longer one colour. The X server must have a plain black root (Xvfb -br), so that a window
// mapped but not yet painted (Qt leaves the background to the application) reads as one colour.
//   bench_first_pixels RUNS NAME=PROGRAM[@FOLDER]...
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/process_memory.h"
#include "bench/support/timing.h"

extern char** environ;

namespace {

using orvandel::bench::Clock;
using orvandel::bench::Median;
using orvandel::bench::Ms;

struct Program {
  std::string name;    // as printed
  std::string path;    // the executable
  std::string folder;  // the folder it starts in ("." when none was named)
};

struct Sample {
  double first_pixels_ms = -1;  // -1 when no window was painted in time
  long rss_kb = -1;
};

// A top-level window the started program made.
struct Window {
  xcb_damage_damage_t damage = 0;  // reports drawing into it
  uint16_t width = 0;
  uint16_t height = 0;
  bool mapped = false;
};

class Screen {
 public:
  Screen() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) {
      std::fprintf(stderr, "cannot reach the X display (DISPLAY)\n");
      std::exit(1);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || !damage->present) {
      std::fprintf(stderr, "the X server has no Damage extension\n");
      std::exit(1);
    }
    damage_event_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1),
                                        nullptr));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~Screen() { xcb_disconnect(connection_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Starts the program and returns the ms from its start to its first pixels, or -1 after
  // `limit` without them; *pid is the process, left running.
  double StartAndWatch(const Program& program, pid_t* pid, std::chrono::seconds limit) {
    windows_.clear();
    const auto start = Clock::now();
    *pid = Spawn(program);
    const auto deadline = start + limit;
    while (Clock::now() < deadline) {
      xcb_generic_event_t* event = NextEvent(deadline);
      if (event == nullptr)
        continue;
      const bool painted = Handle(event);
      free(event);
      if (painted)
        return Ms(Clock::now() - start);
    }
    return -1;
  }

  // Waits until every window of the last program is gone (the root is black again), at most
  // `limit`.
  void WaitForWindowsGone(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!windows_.empty() && Clock::now() < deadline) {
      xcb_generic_event_t* event = NextEvent(deadline);
      if (event == nullptr)
        continue;
      Handle(event);
      free(event);
    }
  }

 private:
  static pid_t Spawn(const Program& program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, program.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv, environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", program.path.c_str());
      std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  xcb_generic_event_t* NextEvent(Clock::time_point deadline) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
      return event;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fd = {xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(std::max<long>(0, left.count())));
    return xcb_poll_for_event(connection_);
  }

  // Follows the program's top-level windows; true when one of them shows its first pixels.
  bool Handle(const xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
      if (created->parent != root_ || created->override_redirect)
        return false;
      Window& window = windows_[created->window];
      window.width = created->width;
      window.height = created->height;
      // Watched from its making, so that no drawing is missed.
      window.damage = xcb_generate_id(connection_);
      xcb_damage_create(connection_, window.damage, created->window,
                        XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(connection_);
      return false;
    }
    if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      const auto found = windows_.find(configured->window);
      if (found != windows_.end()) {
        found->second.width = configured->width;
        found->second.height = configured->height;
      }
      return false;
    }
    if (type == XCB_MAP_NOTIFY) {
      const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      const auto found = windows_.find(mapped->window);
      if (found == windows_.end())
        return false;
      found->second.mapped = true;
      return ShowsPixels(mapped->window, found->second);
    }
    if (type == XCB_DESTROY_NOTIFY) {
      windows_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
      return false;
    }
    if (type == damage_event_) {
      const auto* damaged = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
      const auto found = windows_.find(damaged->drawable);
      if (found == windows_.end())
        return false;
      // Asks for the next report; the drawing so far is looked at below.
      xcb_damage_subtract(connection_, damaged->damage, XCB_NONE, XCB_NONE);
      xcb_flush(connection_);
      return found->second.mapped && ShowsPixels(damaged->drawable, found->second);
    }
    return false;
  }

  // Whether the window's content on the screen holds more than one colour.
  bool ShowsPixels(xcb_window_t id, const Window& window) {
    if (window.width == 0 || window.height == 0)
      return false;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0,
                                          window.width, window.height, ~0u),
                            nullptr);
    if (image == nullptr)
      return false;
    const uint8_t* bytes = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    bool varied = false;
    for (int i = 4; i + 4 <= length && !varied; i += 4)
      varied = std::memcmp(bytes + i, bytes, 3) != 0;
    free(image);
    return varied;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  uint8_t damage_event_ = 0;
  std::map<xcb_window_t, Window> windows_;  // the running program's top-level windows
};

Sample RunOnce(Screen& screen, const Program& program) {
  Sample sample;
  pid_t pid = 0;
  sample.first_pixels_ms = screen.StartAndWatch(program, &pid, std::chrono::seconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // idle
  sample.rss_kb = orvandel::bench::ResidentKb(pid);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  screen.WaitForWindowsGone(std::chrono::milliseconds(2000));
  return sample;
}

Program ParseProgram(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    std::fprintf(stderr, "not NAME=PROGRAM[@FOLDER]: %s\n", text.c_str());
    std::exit(2);
  }
  Program program{text.substr(0, equals), text.substr(equals + 1), "."};
  const size_t at = program.path.find('@');
  if (at != std::string::npos) {
    program.folder = program.path.substr(at + 1);
    program.path.resize(at);
  }
  return program;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS NAME=PROGRAM[@FOLDER]...\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  std::vector<Program> programs;
  for (int i = 2; i < argc; ++i)
    programs.push_back(ParseProgram(argv[i]));
  Screen screen;
  std::vector<std::vector<Sample>> samples(programs.size());
  for (const Program& program : programs)
    RunOnce(screen, program);  // warms the file cache; lets each make its data files
  for (int run = 0; run < runs; ++run) {
    for (size_t p = 0; p < programs.size(); ++p)
      samples[p].push_back(RunOnce(screen, programs[p]));
  }
  std::vector<double> ms(programs.size()), mb(programs.size());
  for (size_t p = 0; p < programs.size(); ++p) {
    std::vector<double> times, memory;
    for (const Sample& s : samples[p]) {
      if (s.first_pixels_ms < 0) {
        std::fprintf(stderr, "%s showed no pixels within 10 s\n", programs[p].name.c_str());
        return 1;
      }
      times.push_back(s.first_pixels_ms);
      memory.push_back(static_cast<double>(s.rss_kb) / 1024.0);
    }
    ms[p] = Median(times);
    mb[p] = Median(memory);
  }
  std::printf("exec to first pixels on the X display, resident when idle (median of %d runs):\n",
              runs);
  for (size_t p = 0; p < programs.size(); ++p) {
    std::printf("  %-34s %6.1f ms %6.1f MB", programs[p].name.c_str(), ms[p], mb[p]);
    if (p > 0) {
      std::printf("   ratio %.2f (goal <= 1.30), memory ratio %.2f", ms[p] / ms[0], mb[p] / mb[0]);
    }
    std::printf("\n");
  }
  return 0;
}
