// maptime PROGRAM [ARGS...]
// Starts PROGRAM and times it from exec to the moment its first top-level
// window is mapped, told by the X server's MapNotify rather than by polling.
// Prints "PID WINDOW MAP_MS CPU_MS PAINT_MS" on one line: the time to the
// map; the CPU time the program has used by then, all threads, which other
// load tilts less than the wall time; and the time until the centre of the
// window shows something other than black, its first paint, on a server whose
// root is black (Xvfb -br). It then stays until PROGRAM exits and exits as it
// did, so that a session wrapped around maptime lives as long as the program.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

pid_t Child = 0;

// Stopping maptime stops the program it times.
void PassOn(int signal) {
  if (Child > 0) kill(Child, signal);
}

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The pid a window names in _NET_WM_PID, or 0.
uint32_t WindowPid(xcb_connection_t* c, xcb_window_t window) {
  static const char Name[] = "_NET_WM_PID";
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof Name - 1, Name), nullptr), std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return 0;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
                             nullptr),
      std::free);
  if (!reply || xcb_get_property_value_length(reply.get()) != 4) return 0;
  uint32_t pid;
  std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
  return pid;
}

// CPU milliseconds of every thread of a process, from /proc/PID/task/*/schedstat.
double CpuMilliseconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double sum = 0;
  if (DIR* dir = opendir(tasks.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
      double ns = 0;
      if (stat >> ns) sum += ns;
    }
    closedir(dir);
  }
  return sum / 1e6;
}

// Milliseconds from start until the window's centre pixel is not black, or
// -1 if it stays black for 10 s. Asked every half millisecond: a one-pixel
// GetImage costs the server next to nothing.
double FirstPaint(xcb_connection_t* c, xcb_window_t window, double start) {
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), std::free);
  if (!geometry) return -1;
  const auto x = static_cast<int16_t>(geometry->width / 2);
  const auto y = static_cast<int16_t>(geometry->height / 2);
  const double until = Now() + 10000;
  while (Now() < until) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u),
                            nullptr),
        std::free);
    const double at = Now();
    if (!image) return -1;
    const uint8_t* pixel = xcb_get_image_data(image.get());
    for (int i = 0; i < xcb_get_image_data_length(image.get()); ++i)
      if (pixel[i] != 0) return at - start;
    usleep(500);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: maptime PROGRAM [ARGS...]\n");
    return 2;
  }
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "maptime: cannot connect to the X display\n");
    return 2;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  // With no window manager the program's top-level windows are the root's
  // children: their maps are reported to whoever selects this on the root.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_void_cookie_t selected =
      xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask);
  if (xcb_generic_error_t* error = xcb_request_check(c, selected)) {
    std::fprintf(stderr, "maptime: cannot watch the root window (error %d)\n", error->error_code);
    std::free(error);
    return 2;
  }

  struct sigaction passOn {};
  passOn.sa_handler = PassOn;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &passOn, nullptr);
  const double start = Now();
  const pid_t pid = fork();
  Child = pid;
  if (pid < 0) {
    std::perror("maptime: fork");
    return 2;
  }
  if (pid == 0) {
    passOn.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &passOn, nullptr);
    // Not xcb_disconnect: it would shut down the socket we share with the
    // parent. Close-on-exec lets it go.
    fcntl(xcb_get_file_descriptor(c), F_SETFD, FD_CLOEXEC);
    // Our stdout carries the one result line; the program's goes to stderr.
    dup2(2, 1);
    execvp(argv[1], argv + 1);
    std::perror("maptime: exec");
    _exit(127);
  }

  bool reported = false;
  while (!reported) {
    xcb_generic_event_t* event = xcb_wait_for_event(c);
    if (!event) {
      std::fprintf(stderr, "maptime: the X connection broke\n");
      kill(pid, SIGTERM);
      return 2;
    }
    const double at = Now();
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      // Menus and tooltips are override-redirect; the main window is not.
      if (!map->override_redirect && WindowPid(c, map->window) == static_cast<uint32_t>(pid)) {
        const double cpu = CpuMilliseconds(pid);
        const double paint = FirstPaint(c, map->window, start);
        std::printf("%d %u %.1f %.1f %.1f\n", static_cast<int>(pid), map->window, at - start, cpu,
                    paint);
        std::fflush(stdout);
        reported = true;
      }
    }
    std::free(event);
  }
  xcb_disconnect(c);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
