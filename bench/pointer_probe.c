/* Moves the pointer through the X server (XTest), as a mouse does, and reads what the screen shows,
 * beside Wine on the host. Two modes:
 *
 *   pointer_probe latency MOVES SEED
 *     MOVES moves between places far apart, each after a random pause of 0 to 40 ms so that the
 *     moves fall at every phase of a 25 ms tick; after each, pixels of both new lines (90 pixels
 *     above and left of the hot spot) are read until both show the line colour (0000ff). Prints one
 *     line a move: the ms from the move to both lines, or "miss" after a second.
 *   pointer_probe flick FLICKS SEED
 *     FLICKS fast motions between places far apart, as a 1,000 Hz mouse sends them: 20 steps 1 ms
 *     apart along a straight line, each flick after a random pause of 0 to 40 ms. After the last
 *     step, pixels of both lines at the last place are read until both show the line colour; they
 *     lie 90 pixels past the hot spot in the direction of travel, where no line of the way there
 *     falls. Prints one line a flick: the ms from the last step to both lines, or "miss".
 *   pointer_probe motion SECONDS RATE PROGRAM
 *     Moves the pointer without pause, RATE moves a second, for SECONDS, and counts the shape
 *     changes (ShapeNotify) of every window on the screen. Prints "moves N shapes M seconds S
 *     program P wineserver W" with M the count of the window whose shape changed most, P the CPU
 *     time, in ms, of the Wine process named PROGRAM (such as Trevelyx.exe) of $WINEPREFIX over
 *     the motion and W that of the prefix's wineserver (-1 for one that cannot be found). Both are
 *     read from /proc: under Wine, GetProcessTimes of another process does not see all of it.
 *
 * Exit code 0; 2 with a one-line reason on stderr when it cannot work. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MAX_WINDOWS 4096

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
  struct timespec t;
  t.tv_sec = (time_t)(ms / 1000);
  t.tv_nsec = (long)((ms - t.tv_sec * 1000.0) * 1e6);
  nanosleep(&t, NULL);
}

static unsigned long pixel_at(Display* d, Window root, int x, int y) {
  XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0UL;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

static void move_to(Display* d, int x, int y) {
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XFlush(d);
}

/* Reads the pixel (vx, vy) of the vertical line and (hx, hy) of the horizontal one until both show
 * the line colour; prints the ms that took, or "miss" after a second. */
static void print_lines_arrival(Display* d, Window root, int vx, int vy, int hx, int hy) {
  const double t0 = now_ms();
  while (now_ms() - t0 < 1000) {
    if (pixel_at(d, root, vx, vy) == 0x0000ff && pixel_at(d, root, hx, hy) == 0x0000ff) {
      printf("%.3f\n", now_ms() - t0);
      return;
    }
  }
  printf("miss\n");
}

static int latency(Display* d, Window root, int moves, unsigned seed) {
  srand(seed);
  int x = 640, y = 400;
  for (int i = 0; i < moves; ++i) {
    /* Far from the last place, in the other half of the screen each way. */
    const int nx = (x < 640 ? 700 : 200) + rand() % 380, ny = (y < 400 ? 450 : 150) + rand() % 200;
    sleep_ms((rand() % 4000) / 100.0);
    move_to(d, nx, ny);
    print_lines_arrival(d, root, nx, ny - 90, nx - 90, ny);
    x = nx;
    y = ny;
    sleep_ms(60); /* settled before the next */
  }
  return 0;
}

static int flick(Display* d, Window root, int flicks, unsigned seed) {
  srand(seed);
  int x = 640, y = 400;
  for (int i = 0; i < flicks; ++i) {
    const int nx = (x < 640 ? 700 : 200) + rand() % 380, ny = (y < 400 ? 450 : 150) + rand() % 200;
    const int sx = nx > x ? 1 : -1, sy = ny > y ? 1 : -1;
    sleep_ms((rand() % 4000) / 100.0);
    const double start = now_ms();
    for (int step = 1; step <= 20; ++step) {
      const double due = start + (step - 1);
      if (due > now_ms()) sleep_ms(due - now_ms());
      move_to(d, x + (nx - x) * step / 20, y + (ny - y) * step / 20);
    }
    print_lines_arrival(d, root, nx, ny + 90 * sy, nx + 90 * sx, ny);
    x = nx;
    y = ny;
    sleep_ms(60);
  }
  return 0;
}

/* The process id of the wineserver of $WINEPREFIX: the one whose working directory is the
 * prefix's server directory, named server-DEV-INODE of the prefix (under /tmp/.wine-UID, or another
 * directory where the server was told to put it). 0 when there is none. */
static int wineserver_pid(void) {
  const char* prefix = getenv("WINEPREFIX");
  struct stat st;
  if (!prefix || stat(prefix, &st) != 0) return 0;
  char want[256];
  snprintf(want, sizeof want, "/server-%llx-%llx", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
  const size_t wanted = strlen(want);
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  int found = 0;
  for (struct dirent* e; !found && (e = readdir(proc));) {
    const int pid = atoi(e->d_name);
    if (pid <= 0) continue;
    char link[64], cwd[256];
    snprintf(link, sizeof link, "/proc/%d/cwd", pid);
    const ssize_t n = readlink(link, cwd, sizeof cwd - 1);
    if (n <= 0) continue;
    cwd[n] = 0;
    if ((size_t)n >= wanted && strcmp(cwd + n - wanted, want) == 0) found = pid;
  }
  closedir(proc);
  return found;
}

/* The process id of the Wine process `name` (as /proc has it: the exe's file name) run in
 * $WINEPREFIX; 0 when there is none. */
static int program_pid(const char* name) {
  const char* prefix = getenv("WINEPREFIX");
  if (!prefix) return 0;
  char want[1024];
  snprintf(want, sizeof want, "WINEPREFIX=%s", prefix);
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  int found = 0;
  for (struct dirent* e; !found && (e = readdir(proc));) {
    const int pid = atoi(e->d_name);
    if (pid <= 0) continue;
    char path[64], buf[16384];
    snprintf(path, sizeof path, "/proc/%d/comm", pid);
    FILE* f = fopen(path, "r");
    if (!f) continue;
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    if (n && buf[n - 1] == '\n') buf[n - 1] = 0;
    if (strncmp(buf, name, 15) != 0) continue;
    snprintf(path, sizeof path, "/proc/%d/environ", pid);
    if (!(f = fopen(path, "r"))) continue;
    const size_t m = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[m] = 0;
    for (size_t i = 0; i < m && !found; i += strlen(buf + i) + 1) {
      if (strcmp(buf + i, want) == 0) found = pid;
    }
  }
  closedir(proc);
  return found;
}

/* The CPU time, user and system, of process `pid` so far, in ms; -1 when it cannot be read. */
static double cpu_ms(int pid) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  const size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  const char* p = strrchr(buf, ')'); /* the name may hold spaces */
  unsigned long utime = 0, stime = 0;
  if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
  return (double)(utime + stime) * 1000.0 / (double)sysconf(_SC_CLK_TCK);
}

static Window windows[MAX_WINDOWS];
static long shapes[MAX_WINDOWS];
static int nwindows;

static void select_shapes(Display* d, Window w) {
  if (nwindows < MAX_WINDOWS) {
    windows[nwindows++] = w;
    XShapeSelectInput(d, w, ShapeNotifyMask);
  }
  Window r, parent, *children = NULL;
  unsigned n = 0;
  if (XQueryTree(d, w, &r, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; ++i) select_shapes(d, children[i]);
    if (children) XFree(children);
  }
}

static int motion(Display* d, Window root, double seconds, double rate, const char* name) {
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(d, &event_base, &error_base)) {
    fprintf(stderr, "pointer_probe: no SHAPE extension\n");
    return 2;
  }
  select_shapes(d, root);
  XSync(d, False);
  const int server = wineserver_pid(), program = program_pid(name);
  const double server0 = server ? cpu_ms(server) : -1, program0 = program ? cpu_ms(program) : -1;
  const double start = now_ms(), step = 1000.0 / rate;
  long moves = 0;
  while (now_ms() - start < seconds * 1000) {
    const double t = moves * step / 1000.0;
    move_to(d, 640 + (int)(500 * sin(t * 1.3)), 400 + (int)(300 * sin(t * 2.1)));
    ++moves;
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != event_base + ShapeNotify) continue;
      const Window w = ((XShapeEvent*)&e)->window;
      for (int i = 0; i < nwindows; ++i)
        if (windows[i] == w) ++shapes[i];
    }
    const double next = start + moves * step;
    if (next > now_ms()) sleep_ms(next - now_ms());
  }
  long most = 0;
  for (int i = 0; i < nwindows; ++i)
    if (shapes[i] > most) most = shapes[i];
  const double seconds_done = (now_ms() - start) / 1000.0;
  const double server1 = server ? cpu_ms(server) : -1, program1 = program ? cpu_ms(program) : -1;
  printf("moves %ld shapes %ld seconds %.3f program %.0f wineserver %.0f\n", moves, most, seconds_done,
         program0 >= 0 && program1 >= 0 ? program1 - program0 : -1.0, server0 >= 0 && server1 >= 0 ? server1 - server0 : -1.0);
  return 0;
}

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "pointer_probe: cannot open the display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(d);
  int rc = 2;
  if (argc == 4 && strcmp(argv[1], "latency") == 0) rc = latency(d, root, atoi(argv[2]), (unsigned)atoi(argv[3]));
  else if (argc == 4 && strcmp(argv[1], "flick") == 0) rc = flick(d, root, atoi(argv[2]), (unsigned)atoi(argv[3]));
  else if (argc == 5 && strcmp(argv[1], "motion") == 0) rc = motion(d, root, atof(argv[2]), atof(argv[3]), argv[4]);
  else fprintf(stderr, "usage: pointer_probe latency MOVES SEED | flick FLICKS SEED | motion SECONDS RATE PROGRAM\n");
  XCloseDisplay(d);
  return rc;
}
