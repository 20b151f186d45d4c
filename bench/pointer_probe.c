/* Moves the pointer through the X server (XTest), as a mouse does, and reads what the screen shows,
 * beside Wine on the host. Two modes:
 *
 *   pointer_probe latency MOVES SEED
 *     MOVES moves between places far apart, each after a random pause of 0 to 40 ms so that the
 *     moves fall at every phase of a 25 ms tick; after each, pixels of both new lines (90 pixels
 *     above and left of the hot spot) are read until both show the line colour (0000ff). Prints one
 *     line a move: the ms from the move to both lines, or "miss" after a second.
 *   pointer_probe motion SECONDS RATE
 *     Moves the pointer without pause, RATE moves a second, for SECONDS, and counts the shape
 *     changes (ShapeNotify) of every window on the screen. Prints "moves N shapes M seconds S" with
 *     M the count of the window whose shape changed most.
 *
 * Exit code 0; 2 with a one-line reason on stderr when it cannot work. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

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

static int latency(Display* d, Window root, int moves, unsigned seed) {
  srand(seed);
  int x = 640, y = 400;
  for (int i = 0; i < moves; ++i) {
    /* Far from the last place, in the other half of the screen each way. */
    const int nx = (x < 640 ? 700 : 200) + rand() % 380, ny = (y < 400 ? 450 : 150) + rand() % 200;
    sleep_ms((rand() % 4000) / 100.0);
    move_to(d, nx, ny);
    const double t0 = now_ms();
    double got = -1;
    while (now_ms() - t0 < 1000) {
      if (pixel_at(d, root, nx, ny - 90) == 0x0000ff && pixel_at(d, root, nx - 90, ny) == 0x0000ff) {
        got = now_ms() - t0;
        break;
      }
    }
    if (got < 0) printf("miss\n");
    else printf("%.3f\n", got);
    x = nx;
    y = ny;
    sleep_ms(60); /* settled before the next */
  }
  return 0;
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

static int motion(Display* d, Window root, double seconds, double rate) {
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(d, &event_base, &error_base)) {
    fprintf(stderr, "pointer_probe: no SHAPE extension\n");
    return 2;
  }
  select_shapes(d, root);
  XSync(d, False);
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
  printf("moves %ld shapes %ld seconds %.3f\n", moves, most, (now_ms() - start) / 1000.0);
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
  else if (argc == 4 && strcmp(argv[1], "motion") == 0) rc = motion(d, root, atof(argv[2]), atof(argv[3]));
  else fprintf(stderr, "usage: pointer_probe latency MOVES SEED | motion SECONDS RATE\n");
  XCloseDisplay(d);
  return rc;
}
