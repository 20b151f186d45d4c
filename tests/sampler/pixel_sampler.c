/* Watches a few pixels of the X root window, several thousand times a second, and says for each how
 * often and from when it showed a given colour. A screenshot takes about 100 ms and shows a settled
 * screen; this sees what a single 25 ms frame puts there. It runs on the host, beside Wine.
 *
 *   pixel_sampler [--press KEYS] [--stop STOP_FILE] DURATION_MS READY_FILE X,Y,[!]RRGGBB[/RRGGBB...]...
 *
 * Coordinates are the root window's. A point counts the samples that show one of its colours (up to
 * four, joined by '/'); written with '!', those that show none of them. Sampling starts at once;
 * after the first pass over every point READY_FILE is created, so a caller can start sampling before it causes a change. With --press,
 * KEYS (X key names joined by '+', as "shift+BackSpace") are pressed and released through XTest
 * right after that first pass, and times count from the press. Without it, from the first pass.
 * It then samples for DURATION_MS, or until STOP_FILE exists, and prints one line a point:
 *   X Y COLOURS SAMPLES HITS FIRST_MS LAST_MS FIRST_COLOUR
 * (FIRST_MS and LAST_MS are -1 without a hit; FIRST_COLOUR is what the first hit showed), then
 * "passes N rate PER_SECOND elapsed MS".
 * Exit code 0; 2 with a one-line reason on stderr when it cannot work. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define MAX_POINTS 64
#define MAX_KEYS 8
#define MAX_COLORS 4

struct point {
  int x, y;
  char written[48];  /* the colours as given */
  unsigned long colors[MAX_COLORS];
  int ncolors;
  int other;  /* counts what is none of `colors` */
  long samples, hits;
  double first_ms, last_ms;
  unsigned long first_seen;  /* the colour of the first hit */
};

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int fail(const char* what) {
  fprintf(stderr, "pixel_sampler: %s\n", what);
  return 2;
}

static int press(Display* d, const char* keys) {
  KeyCode codes[MAX_KEYS];
  int n = 0;
  char buf[256];
  snprintf(buf, sizeof buf, "%s", keys);
  for (char* name = strtok(buf, "+"); name; name = strtok(NULL, "+")) {
    KeySym sym = XStringToKeysym(name);
    if (sym == NoSymbol) sym = XStringToKeysym(strcmp(name, "shift") == 0 ? "Shift_L" : name);
    if (sym == NoSymbol || n == MAX_KEYS) return 0;
    codes[n] = XKeysymToKeycode(d, sym);
    if (!codes[n]) return 0;
    ++n;
  }
  for (int i = 0; i < n; ++i) XTestFakeKeyEvent(d, codes[i], True, CurrentTime);
  for (int i = n - 1; i >= 0; --i) XTestFakeKeyEvent(d, codes[i], False, CurrentTime);
  XFlush(d);
  return 1;
}

static unsigned long pixel_at(Display* d, Window root, int x, int y) {
  XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0UL;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

int main(int argc, char** argv) {
  const char* keys = NULL;
  const char* stop = NULL;
  int a = 1;
  for (; a + 1 < argc && strncmp(argv[a], "--", 2) == 0; a += 2) {
    if (strcmp(argv[a], "--press") == 0) keys = argv[a + 1];
    else if (strcmp(argv[a], "--stop") == 0) stop = argv[a + 1];
    else return fail("unknown option");
  }
  if (argc - a < 3) return fail("usage: pixel_sampler [--press KEYS] DURATION_MS READY_FILE X,Y,RRGGBB...");
  const double duration = atof(argv[a]);
  const char* ready = argv[a + 1];
  struct point points[MAX_POINTS];
  int count = 0;
  for (int i = a + 2; i < argc && count < MAX_POINTS; ++i, ++count) {
    struct point* p = &points[count];
    memset(p, 0, sizeof *p);
    if (sscanf(argv[i], "%d,%d,%47s", &p->x, &p->y, p->written) != 3) return fail("a point is not X,Y,[!]RRGGBB[/RRGGBB...]");
    p->other = p->written[0] == '!';
    const char* c = p->written + p->other;
    for (;;) {
      char* end;
      if (p->ncolors == MAX_COLORS) return fail("a point has more than four colours");
      p->colors[p->ncolors++] = strtoul(c, &end, 16);
      if (end == c || (*end && *end != '/')) return fail("a colour is not RRGGBB");
      if (!*end) break;
      c = end + 1;
    }
    p->first_ms = p->last_ms = -1;
  }

  Display* d = XOpenDisplay(NULL);
  if (!d) return fail("cannot open the X display named by DISPLAY");
  const Window root = DefaultRootWindow(d);
  XWindowAttributes attrs;
  XGetWindowAttributes(d, root, &attrs);
  for (int i = 0; i < count; ++i)
    if (points[i].x < 0 || points[i].y < 0 || points[i].x >= attrs.width || points[i].y >= attrs.height)
      return fail("a point lies outside the root window");
  if (keys) {
    int event, error, major, minor;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) return fail("the X server has no XTEST extension");
  }

  double start = now_ms();
  long passes = 0;
  for (;;) {
    for (int i = 0; i < count; ++i) {
      struct point* p = &points[i];
      const unsigned long c = pixel_at(d, root, p->x, p->y);
      const double t = now_ms() - start;
      if (passes == 0) continue;  /* the first pass only proves the points can be read */
      ++p->samples;
      int listed = 0;
      for (int k = 0; k < p->ncolors; ++k) listed |= c == p->colors[k];
      if (listed != p->other) {
        ++p->hits;
        if (p->first_ms < 0) {
          p->first_ms = t;
          p->first_seen = c;
        }
        p->last_ms = t;
      }
    }
    if (passes == 0) {
      FILE* f = fopen(ready, "w");
      if (!f) return fail("cannot create the ready file");
      fclose(f);
      if (keys && !press(d, keys)) return fail("a key name is unknown to the X server");
      start = now_ms();
    }
    ++passes;
    if (now_ms() - start >= duration || (stop && access(stop, F_OK) == 0)) break;
  }
  const double elapsed = now_ms() - start;
  for (int i = 0; i < count; ++i) {
    const struct point* p = &points[i];
    printf("%d %d %s %ld %ld %.2f %.2f %06lx\n", p->x, p->y, p->written, p->samples, p->hits, p->first_ms, p->last_ms,
           p->first_seen);
  }
  printf("passes %ld rate %.0f elapsed %.2f\n", passes - 1, (passes - 1) * 1000.0 / (elapsed > 0 ? elapsed : 1), elapsed);
  if (stop) unlink(stop);
  XCloseDisplay(d);
  return 0;
}
